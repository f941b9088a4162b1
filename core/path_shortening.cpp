// (to be written)
#include "core/path_shortening.h"
