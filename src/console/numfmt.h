#pragma once
// The number formats and the joining of a line's pieces live in format/, which
// the engine shares with the screens.
#include "format/numfmt.h"
