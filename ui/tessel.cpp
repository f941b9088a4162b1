// (to be written)
#include "ui/tessel.h"
