// The main window's widget makers, which need no window state, and the fitting of button captions.
#pragma once

#include <vector>

#include <gtk/gtk.h>

#include "platform/gtk/arrow_glyph.h"

namespace flintwise {

// A label of the toolkit's face, its text at its top-left corner.
GtkWidget* label(const char* text);

// A numeral or caption of a step: bold serif, red, the face the given pixels high; a caption
// that wraps breaks its lines within the width it is given.
GtkWidget* step_label(const char* text, int pixels, bool wrap);

// A drop-down list of the items in their order, with none chosen.
GtkWidget* combo(const std::vector<const char*>& items);

// A button that shows the arrow glyph and the hint as its tooltip.
GtkWidget* glyph_button(ArrowDirection direction, const char* hint);

// A caption wider than its button's one line ("Waiting... Disconnect") is shown whole: wrapped to
// the button's width, centred, and in a smaller face where two lines of the button's own are too
// tall. Any other caption keeps the toolkit's own one-line label. The button keeps its size.
// Call it after every new caption: the toolkit makes a new label for each one. A button without
// a fixed size, or whose child is no label, is left as it is.
void fit_caption(GtkWidget* button);

}  // namespace flintwise
