#include "report/screens.h"

namespace torva {

void printViewMenu(Screen&, Design&) {}

}  // namespace torva
