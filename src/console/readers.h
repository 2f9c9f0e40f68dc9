#pragma once
// The readers of typed numbers and texts live in format/, which every front
// end shares.
#include "format/readers.h"
