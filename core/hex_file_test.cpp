// (to be written)
#include "core/hex_file_test.h"
