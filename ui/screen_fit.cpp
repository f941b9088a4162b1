// Keeping a window within the screen's work area.
#include "ui/screen_fit.h"

#include <algorithm>
#include <climits>

namespace flintwise {

namespace {

// Wide arithmetic: a work area or a place far out must not overflow an int on the way.
int fit_axis(int place, int size, int area_start, int area_size) {
    const long long start = area_start;
    // last is the furthest place that keeps the window's far edge inside the area. For an area at
    // 0 of size 1920 and a window 800 wide, last is 1120.
    const long long last = start + area_size - static_cast<long long>(size);
    // A window as large as or larger than the area gets last <= start, so it is pinned to the
    // area's near edge.
    if (last <= start) return area_start;
    // Clamping moves the window only as far as needed. With last 1120, place 1500 becomes 1120,
    // place -50 becomes 0, and place 300 stays.
    return static_cast<int>(std::clamp(static_cast<long long>(place), start, last));
}

}  // namespace

ScreenRect monitor_work_area(const ScreenRect& monitor, const std::optional<ScreenRect>& desktop_area) {
    if (!desktop_area) return monitor;
    // The work area is the intersection of the monitor and the desktop area, computed wide. For a
    // monitor 0,0,1920,1080 and a desktop area 0,0,1920,1040, the result is 0,0,1920,1040.
    const long long left = std::max<long long>(monitor.x, desktop_area->x);
    const long long top = std::max<long long>(monitor.y, desktop_area->y);
    const long long right = std::min(static_cast<long long>(monitor.x) + monitor.width,
                                     static_cast<long long>(desktop_area->x) + desktop_area->width);
    const long long bottom = std::min(static_cast<long long>(monitor.y) + monitor.height,
                                      static_cast<long long>(desktop_area->y) + desktop_area->height);
    // An empty intersection falls back to the whole monitor.
    if (right <= left || bottom <= top) return monitor;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

ScreenRect fit_within(const ScreenRect& window, const ScreenRect& work_area) {
    ScreenRect placed = window;
    // The axes are fitted independently, and the width and height are copied unchanged.
    placed.x = fit_axis(window.x, window.width, work_area.x, work_area.width);
    placed.y = fit_axis(window.y, window.height, work_area.y, work_area.height);
    return placed;
}

}  // namespace flintwise
