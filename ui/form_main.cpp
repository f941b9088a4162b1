// (to be written)
#include "ui/form_main.h"
