// Reads the desktop's work area from the root window's properties.
#include "platform/gtk/work_area.h"

#include <optional>
#include <vector>

namespace flintwise {

namespace {

// A CARDINAL property of the root window; empty when it is not set. GDK hands format-32
// items over as C longs, whatever their size on the wire.
std::vector<long> cardinal_property(GdkWindow* root, const char* name) {
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    // 64 desktops of 4 values, 4 bytes each on the wire.
    const gulong wanted_bytes = 64 * 4 * 4;
    std::vector<long> values;
    if (gdk_property_get(root, gdk_atom_intern(name, FALSE), gdk_atom_intern("CARDINAL", FALSE),
                         0, wanted_bytes, FALSE, &type, &format, &length, &data) &&
        format == 32 && data && length > 0) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + static_cast<std::size_t>(length) / sizeof(long));
    }
    g_free(data);
    return values;
}

std::optional<ScreenRect> desktop_work_area(GdkScreen* screen) {
    GdkWindow* root = gdk_screen_get_root_window(screen);
    const std::vector<long> current = cardinal_property(root, "_NET_CURRENT_DESKTOP");
    const std::vector<long> areas = cardinal_property(root, "_NET_WORKAREA");
    const long desktop = current.empty() ? 0 : current.front();
    if (desktop < 0 || areas.size() < 4 * static_cast<std::size_t>(desktop) + 4) return std::nullopt;
    const long* area = areas.data() + 4 * desktop;
    return ScreenRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                      static_cast<int>(area[2]), static_cast<int>(area[3])};
}

}  // namespace

ScreenRect work_area_at(GdkScreen* screen, int x, int y) {
    GdkRectangle m;
    gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, x, y), &m);
    return monitor_work_area({m.x, m.y, m.width, m.height}, desktop_work_area(screen));
}

}  // namespace flintwise
