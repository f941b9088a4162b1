// The main window's placement on the screen, through the system's window placement.
#include "platform/win/window_placement.h"

namespace flintwise::win {

WindowPlacement Win32Placement::GetPlacement() const {
    WindowPlacement p;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (window_ == nullptr || !GetWindowPlacement(window_, &wp)) return p;
    p.show_cmd = static_cast<int>(wp.showCmd);
    // Minimized, the program hides its window behind the taskbar button of its owner window,
    // so the window's own placement still reads normal.
    if (application_ != nullptr && IsIconic(application_)) p.show_cmd = SW_SHOWMINIMIZED;
    p.flags = wp.flags;
    p.min_x = wp.ptMinPosition.x;
    p.min_y = wp.ptMinPosition.y;
    p.max_x = wp.ptMaxPosition.x;
    p.max_y = wp.ptMaxPosition.y;
    p.left = wp.rcNormalPosition.left;
    p.top = wp.rcNormalPosition.top;
    p.right = wp.rcNormalPosition.right;
    p.bottom = wp.rcNormalPosition.bottom;
    return p;
}

void Win32Placement::SetPlacement(const WindowPlacement& placement) {
    if (window_ == nullptr) return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Keep the show state: a window not shown yet stays hidden until its first show.
    if (!IsWindowVisible(window_))
        wp.showCmd = SW_HIDE;
    else if (IsZoomed(window_))
        wp.showCmd = SW_SHOWMAXIMIZED;
    else if (IsIconic(window_))
        wp.showCmd = SW_SHOWMINNOACTIVE;
    else
        wp.showCmd = SW_SHOWNOACTIVATE;
    wp.flags = WPF_SETMINPOSITION;
    wp.ptMinPosition = {placement.min_x, placement.min_y};
    wp.ptMaxPosition = {placement.max_x, placement.max_y};
    wp.rcNormalPosition = {placement.left, placement.top, placement.right, placement.bottom};
    SetWindowPlacement(window_, &wp);
}

int Win32Placement::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Placement::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

int Win32Placement::PixelsPerInch() const {
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return 96;
    const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ppi;
}

void Win32Placement::PostMinimizeApplication() {
    // The window's own minimize command minimizes the whole program to its taskbar button.
    if (window_ != nullptr) PostMessageA(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void Win32Placement::MaximizeWindow() {
    if (window_ == nullptr) return;
    if (!IsWindowVisible(window_))
        maximize_at_show_ = true;  // showing it now would show it before its first show ends
    else
        ShowWindow(window_, SW_MAXIMIZE);
}

int Win32Placement::FirstShowCommand(int show_command) const {
    return maximize_at_show_ ? SW_SHOWMAXIMIZED : show_command;
}

}  // namespace flintwise::win
