// (to be written)
#include "core/intel_hex_loader.h"
