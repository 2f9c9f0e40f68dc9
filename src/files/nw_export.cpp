#include "files/screens.h"

namespace torva {

void exportNw(Screen&, Design&) {}

}  // namespace torva
