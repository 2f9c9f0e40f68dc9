#include "design/screens.h"

namespace torva {

void enterParameters(Screen&, Design&) {}

}  // namespace torva
