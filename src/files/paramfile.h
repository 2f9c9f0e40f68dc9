#pragma once
// The parameter files' text and their recall live in format/, which every
// front end shares.
#include "format/paramfile.h"
