// (to be written)
#include "ui/bootloader_window.h"
