// The main window's place on the screen as the settings file stores it, and the few system
// facts the restore compares it with. The Win32 window implements it; the tests fake it.
#pragma once

namespace flintwise {

// The numbers of the system's window placement (Win32 WINDOWPLACEMENT), in screen pixels.
struct WindowPlacement {
    int show_cmd = 1;     // 1 normal, 2 minimized, 3 maximized
    unsigned flags = 0;
    int min_x = 0, min_y = 0;  // minimized position
    int max_x = 0, max_y = 0;  // maximized position
    int left = 0, top = 0, right = 0, bottom = 0;  // normal rectangle
};

class PlacementOps {
public:
    virtual ~PlacementOps() = default;
    // The window's placement as the system reports it now; show_cmd is 2 also while the
    // application as a whole is minimized.
    virtual WindowPlacement GetPlacement() const = 0;
    // Gives the window this normal rectangle and these minimized and maximized positions,
    // keeping its show state; from then on the system no longer chooses its position.
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
    // Size of the primary screen in pixels and the screen's logical pixels per inch.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual int PixelsPerInch() const = 0;
    // Minimizes the whole application by a posted request (it takes effect once events run).
    virtual void PostMinimizeApplication() = 0;
    // Maximizes the window.
    virtual void MaximizeWindow() = 0;
    // Whether the window has been shown yet. Until then its show state is the hidden window's
    // own, not one the user has seen, nor the one a restore asked for.
    virtual bool HasAppeared() const = 0;
};

}  // namespace flintwise
