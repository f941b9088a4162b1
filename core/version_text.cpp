// (to be written)
#include "core/version_text.h"
