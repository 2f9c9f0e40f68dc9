#include "design/screens.h"

namespace torva {

void reviewParameters(Screen&, Design&) {}

}  // namespace torva
