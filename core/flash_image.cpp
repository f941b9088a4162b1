// (to be written)
#include "core/flash_image.h"
