#pragma once

// The row splitter is declared in the public header; the library's own code includes it here.
#include "kivo/imaging/Parallel.h"
