// The main window's placement on the screen, through the system's window placement.
#pragma once

#include <windows.h>

#include "ui/window_placement.h"

namespace flintwise::win {

class Win32Placement final : public PlacementOps {
public:
    // window: the main window. Its owner window carries the taskbar button and is what
    // minimizes when the program minimizes.
    explicit Win32Placement(HWND window)
        : window_(window), application_(window != nullptr ? GetWindow(window, GW_OWNER) : nullptr) {}

    WindowPlacement GetPlacement() const override;
    void SetPlacement(const WindowPlacement& placement) override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int PixelsPerInch() const override;
    void PostMinimizeApplication() override;
    // A window that is not shown yet is shown maximized at its first show (FirstShowCommand).
    void MaximizeWindow() override;

    bool HasAppeared() const override { return appeared_; }

    // The show command for the window's first show: show_command, or maximized when that was
    // asked for while the window was still hidden.
    int FirstShowCommand(int show_command) const;
    // The window has been shown for the first time.
    void Appeared() { appeared_ = true; }

private:
    HWND window_;
    HWND application_;
    bool maximize_at_show_ = false;
    bool appeared_ = false;
};

}  // namespace flintwise::win
