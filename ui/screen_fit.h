// Where a window goes so that all of it can be seen: its place kept within the screen's work area.
#pragma once

#include <optional>

namespace flintwise {

// A rectangle in screen pixels: its top-left corner and its size.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The part of a monitor that windows may use: the monitor less what the desktop's panels take
// (the desktop's work area, when the window manager tells one). A work area that misses the
// monitor altogether counts as none, and leaves the whole monitor.
ScreenRect monitor_work_area(const ScreenRect& monitor, const std::optional<ScreenRect>& desktop_area);

// The window moved by as little as possible so that it lies whole within the work area; a
// window that fits where it stands keeps its place. On each axis where the window is larger
// than the work area, it starts at the work area's left or top edge. The size never changes.
ScreenRect fit_within(const ScreenRect& window, const ScreenRect& work_area);

}  // namespace flintwise
