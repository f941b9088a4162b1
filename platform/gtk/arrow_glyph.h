// The 32 x 32 arrow glyphs of the Show Details and Hide Details buttons.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace flintwise {

enum class ArrowDirection { right, left };

// A new 32 x 32 pixbuf with alpha: a dark-green arrow with a lighter face on a transparent
// ground. The caller owns the reference.
GdkPixbuf* make_arrow_glyph(ArrowDirection direction);

}  // namespace flintwise
