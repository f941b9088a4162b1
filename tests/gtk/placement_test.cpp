// The window's place on small and large screens: whole on the screen's work area, at the
// layout's place wherever it fits there, also with the details shown. Runs on a virtual X
// server of its own, because it sets the desktop's work area on the root window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gtk/form_binding.h"
#include "platform/gtk/main_window.h"
#include "tests/fakes/fake_serial_port.h"
#include "tests/gtk/gtk_test_support.h"
#include "ui/form_main.h"

namespace flintwise {
namespace {

using gtk_test::pump_until;
using gtk_test::settle;

// Tries each case whose screen size equals the display's, and writes the case's work areas and
// current desktop to the root window's _NET_WORKAREA and _NET_CURRENT_DESKTOP properties. It then
// builds and shows the main form over a fake serial port and checks the decorated frame's size and
// position at three points: as first shown, after clicking BitBtn_open, and after clicking
// BitBtn_Close. The expected area is the current desktop's rectangle, or the whole screen when no
// work area is set, and every frame must lie wholly inside it. TearDown deletes both properties
// after each test.
struct PlacementCase {
    const char* name;
    int screen_width, screen_height;
    std::vector<long> work_areas;  // _NET_WORKAREA, 4 values per desktop; empty: not set
    long current_desktop;          // _NET_CURRENT_DESKTOP; -1: not set
    int x, y;                      // the window's place as shown
    int details_x, details_y;      // its place with the details shown, and after they are hidden
};

// On small screens the wider frame is pushed flush against the work area's far edges: at 800x600
// it moves from 296 to 62 because 62+738=800, and with a 740x560 area it sits at 2,142 because
// 2+738=740 and 142+418=560. At 1280x1024, 384+738 still fits, so the window stays where it is.
const PlacementCase cases[] = {
    {"800x600", 800, 600, {}, -1, 296, 182, 62, 182},
    {"800x600, panels at the bottom and right", 800, 600, {0, 0, 740, 560}, -1, 236, 142, 2, 142},
    {"800x600, the second desktop's work area", 800, 600, {0, 0, 800, 600, 0, 0, 740, 560}, 1,
     236, 142, 2, 142},
    {"1024x768", 1024, 768, {}, -1, 384, 350, 286, 350},
    {"1280x1024", 1280, 1024, {}, -1, 384, 438, 384, 438},
    {"1280x1024, a top panel", 1280, 1024, {0, 32, 1280, 992}, -1, 384, 438, 384, 438},
};

// With format 32, GDK takes the data as an array of long, which is why the values are held as
// long. An empty list deletes the property instead of writing one of length zero.
void set_root_cardinals(const char* name, const std::vector<long>& values) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkAtom atom = gdk_atom_intern(name, FALSE);
    if (values.empty()) {
        gdk_property_delete(root, atom);
    } else {
        gdk_property_change(root, atom, gdk_atom_intern("CARDINAL", FALSE), 32,
                            GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(values.data()),
                            static_cast<gint>(values.size()));
    }
    // Flushing sends the change to the X server before the window is created and placed.
    gdk_flush();
}

class PlacementTest : public ::testing::Test {
protected:
    // Deleting both properties returns the root window to having no work area or current desktop,
    // so a case's panels cannot affect a later test.
    void TearDown() override {
        set_root_cardinals("_NET_WORKAREA", {});
        set_root_cardinals("_NET_CURRENT_DESKTOP", {});
    }

    // The window's frame as the screen holds it now.
    static GdkRectangle frame_of(GtkWidget* top) {
        GdkRectangle frame;
        // Frame extents include the window manager's decorations, so the expected sizes are those
        // of the decorated frame.
        gdk_window_get_frame_extents(gtk_widget_get_window(top), &frame);
        return frame;
    }
};

TEST_F(PlacementTest, WindowLiesWholeOnTheScreenAndAtItsPlaceWhereItFits) {
    FLINTWISE_REQUIRE_DISPLAY();
    GdkScreen* screen = gdk_screen_get_default();
    const int screen_width = gdk_screen_get_width(screen);
    const int screen_height = gdk_screen_get_height(screen);
    int tried = 0;
    for (const PlacementCase& c : cases) {
        // Rows for other screen sizes are passed over; `tried` counts the rows run, for the check
        // at the end.
        if (c.screen_width != screen_width || c.screen_height != screen_height) continue;
        ++tried;
        SCOPED_TRACE(c.name);
        set_root_cardinals("_NET_WORKAREA", c.work_areas);
        // A negative desktop deletes the property rather than writing -1.
        set_root_cardinals("_NET_CURRENT_DESKTOP",
                           c.current_desktop < 0 ? std::vector<long>{} : std::vector<long>{c.current_desktop});
        // This is the offset of the current desktop's x, y, width and height. For desktop 1 it is
        // 4, which picks 0,0,740,560; when no desktop is set, desktop 0 is used.
        const std::size_t at = 4 * static_cast<std::size_t>(c.current_desktop < 0 ? 0 : c.current_desktop);
        const GdkRectangle area =
            c.work_areas.empty()
                ? GdkRectangle{0, 0, screen_width, screen_height}
                : GdkRectangle{static_cast<int>(c.work_areas[at]), static_cast<int>(c.work_areas[at + 1]),
                               static_cast<int>(c.work_areas[at + 2]), static_cast<int>(c.work_areas[at + 3])};

        // A fresh port, window and form are built for each case, so each window is placed under
        // that case's work area.
        testing::FakeSerialPort port;
        GtkMainWindow window;
        TForm_Main form(window, port);
        bind_form_main(window, form);
        window.Dispatch([&] { form.FormCreate(); });
        window.Show();
        GtkWidget* top = window.Toplevel();
        // Frame extents are read only after the window is mapped.
        ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(top); }))
            << "the main window was not mapped within 30 s";
        settle();

        struct Step {
            const char* click;  // nullptr: the window as first shown
            int width, x, y;
        };
        // The frame is 504 wide with the details hidden and 738 with them shown. After
        // BitBtn_Close the window keeps the place it took with the details shown and does not
        // return to x, y.
        const Step steps[] = {{nullptr, 504, c.x, c.y},
                              {"BitBtn_open", 738, c.details_x, c.details_y},
                              {"BitBtn_Close", 504, c.details_x, c.details_y}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.click ? s.click : "as shown");
            if (s.click) {
                gtk_test::click(window.Find(s.click));
                // The result of the wait is not checked here: if the width never changes, the
                // EXPECT_EQ below reports it.
                pump_until([&] { return frame_of(top).width == s.width; }, 10.0);
                settle();
            }
            const GdkRectangle frame = frame_of(top);
            EXPECT_EQ(frame.width, s.width);
            // The height is 418 at every step.
            EXPECT_EQ(frame.height, 418);
            EXPECT_EQ(frame.x, s.x);
            EXPECT_EQ(frame.y, s.y);
            EXPECT_TRUE(frame.x >= area.x && frame.y >= area.y &&
                        frame.x + frame.width <= area.x + area.width &&
                        frame.y + frame.height <= area.y + area.height)
                << "window " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height
                << " is not whole within the work area " << area.x << "," << area.y << " "
                << area.width << "x" << area.height;
        }
    }
    // A display size with no matching row fails here instead of passing with nothing checked.
    EXPECT_GT(tried, 0) << "no case for a screen of " << screen_width << "x" << screen_height;
}

}  // namespace
}  // namespace flintwise
