#include "files/screens.h"

namespace torva {

void saveMenu(Screen&, Design&) {}

}  // namespace torva
