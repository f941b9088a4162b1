// The program icon compiled into flintwise-gtk, and its 48-pixel image as a pixbuf.
#pragma once

#include <cstddef>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace flintwise {

// The bytes of the icon file; empty when the program was built without one.
extern const unsigned char* const program_icon_data;
extern const std::size_t program_icon_size;

// The image of the given size from an icon file's bytes (the one with the most colours of that
// size, else whatever the loader picks); nullptr when the bytes hold no readable icon. The
// caller owns the reference.
GdkPixbuf* icon_image(const unsigned char* data, std::size_t size, int pixels);

}  // namespace flintwise
