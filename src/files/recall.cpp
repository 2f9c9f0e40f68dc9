#include "files/screens.h"

namespace torva {

void recallMenu(Screen&, Design&) {}

}  // namespace torva
