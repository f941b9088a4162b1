// The window's placement and screen for the unit tests: kept, read back and recorded.
#pragma once

#include <vector>

#include "ui/window_placement.h"

namespace flintwise::testing {

class FakePlacement : public PlacementOps {
public:
    WindowPlacement placement{1, 0, -1, -1, -1, -1, 234, 120, 234 + 489, 120 + 400};
    int screen_width = 1920;
    int screen_height = 1080;
    int pixels_per_inch = 96;
    std::vector<WindowPlacement> set_calls;
    int minimize_requests = 0;
    int maximize_calls = 0;
    bool appeared = false;  // the first show's end shows the window

    WindowPlacement GetPlacement() const override { return placement; }
    void SetPlacement(const WindowPlacement& p) override {
        set_calls.push_back(p);
        const int show_cmd = placement.show_cmd;
        placement = p;
        placement.show_cmd = show_cmd;
    }
    int ScreenWidth() const override { return screen_width; }
    int ScreenHeight() const override { return screen_height; }
    int PixelsPerInch() const override { return pixels_per_inch; }
    void PostMinimizeApplication() override { ++minimize_requests; }
    void MaximizeWindow() override { ++maximize_calls; }
    bool HasAppeared() const override { return appeared; }
};

}  // namespace flintwise::testing
