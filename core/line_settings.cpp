// (to be written)
#include "core/line_settings.h"
