#include "calc/screens.h"

namespace torva {

void calculateDesign(Screen&, Design&) {}

}  // namespace torva
