// The work area of a monitor as the X desktop tells it, for keeping the window on the screen.
#pragma once

#include <gtk/gtk.h>

#include "ui/screen_fit.h"

namespace flintwise {

// The work area of the monitor that holds the point (or lies nearest to it): the window
// manager's _NET_WORKAREA for the current desktop, within that monitor, where one is set;
// else the monitor's whole geometry. GTK2 has no call of its own for a monitor's work area.
ScreenRect work_area_at(GdkScreen* screen, int x, int y);

}  // namespace flintwise
