#include "files/screens.h"

namespace torva {

void exportAo(Screen&, Design&) {}

}  // namespace torva
