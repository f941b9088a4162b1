// Keeping the Linux window within the screen's work area, and finding that work area.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "ui/screen_fit.h"

namespace flintwise::testing {
namespace {

// The Linux window's design place and size, and its width with the details shown.
constexpr ScreenRect design{384, 438, 504, 418};
// The window after widening: 738 wide at x 296, with height unchanged.
constexpr ScreenRect widened{296, 182, 738, 418};

// fit_within keeps the size and moves the window only as far as needed to stay in the area. When
// it is larger than the area, the left and top edges win. Example: 384 + 504 = 888 exceeds 800, so
// x becomes 296; 438 + 418 = 856 exceeds 768, so y becomes 350. In the last row x is pulled back
// to INT_MAX - 504 and y up to 0 with no overflow.
TEST(ScreenFit, Table) {
    struct Case {
        const char* name;
        ScreenRect window;
        ScreenRect area;
        int x, y;
    };
    const Case cases[] = {
        {"fits at its place", design, {0, 0, 1280, 1024}, 384, 438},
        {"fits exactly to the edges", design, {0, 0, 888, 856}, 384, 438},
        {"too far down", design, {0, 0, 1024, 768}, 384, 350},
        {"too far right", design, {0, 0, 800, 1024}, 296, 438},
        {"too far right and down", design, {0, 0, 800, 600}, 296, 182},
        {"higher than the screen", design, {0, 0, 640, 400}, 136, 0},
        {"larger than the screen", design, {0, 0, 480, 360}, 0, 0},
        {"as large as the screen", {10, 20, 800, 600}, {0, 0, 800, 600}, 0, 0},
        {"panel at the bottom and right", design, {0, 0, 740, 560}, 236, 142},
        {"above a top panel", {384, 10, 504, 418}, {0, 32, 1280, 992}, 384, 32},
        {"left of a left panel", {0, 438, 504, 418}, {64, 0, 1216, 1024}, 64, 438},
        {"larger than the area beside a panel", design, {0, 32, 800, 368}, 296, 32},
        {"details shown, too far right", widened, {0, 0, 800, 600}, 62, 182},
        {"details shown, wider than the area", widened, {80, 0, 720, 600}, 80, 182},
        {"on a second monitor", design, {1280, 0, 1024, 768}, 1280, 350},
        {"far out, no overflow", {INT_MAX, INT_MIN, 504, 418}, {0, 0, INT_MAX, INT_MAX},
         INT_MAX - 504, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size must come back unchanged in every case; only x and y move.
        const ScreenRect placed = fit_within(c.window, c.area);
        EXPECT_EQ(placed.x, c.x);
        EXPECT_EQ(placed.y, c.y);
        EXPECT_EQ(placed.width, c.window.width);
        EXPECT_EQ(placed.height, c.window.height);
    }
}

// monitor_work_area keeps the part of the desktop work area that lies on the monitor. With no work
// area, an empty one or one missing the monitor, it gives the whole monitor. Example: a work area
// from y 30 over a monitor at x 1280 gives 1280, 30, 1024, 768 - 30 = 738.
TEST(MonitorWorkArea, Table) {
    struct Case {
        const char* name;
        ScreenRect monitor;
        std::optional<ScreenRect> desktop;
        ScreenRect area;
    };
    const Case cases[] = {
        {"no work area told", {0, 0, 800, 600}, std::nullopt, {0, 0, 800, 600}},
        {"a top panel", {0, 0, 800, 600}, ScreenRect{0, 24, 800, 576}, {0, 24, 800, 576}},
        {"the desktop spans two monitors", {1280, 0, 1024, 768}, ScreenRect{0, 30, 2304, 994},
         {1280, 30, 1024, 738}},
        {"the work area misses the monitor", {1280, 0, 1024, 768}, ScreenRect{0, 0, 1280, 1024},
         {1280, 0, 1024, 768}},
        {"an empty work area", {0, 0, 800, 600}, ScreenRect{0, 0, 0, 0}, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(monitor_work_area(c.monitor, c.desktop), c.area);
    }
}

}  // namespace
}  // namespace flintwise::testing
