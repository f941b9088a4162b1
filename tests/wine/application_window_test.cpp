// Tests of the Win32 main window under wine: the hidden application window, left alive for the
// process's end to remove, no longer reaches the MainWindow that made it once that has gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "platform/win/main_window.h"

namespace fw = flintwise::win;

namespace {

TEST(ApplicationWindow, LeftToTheProcessEndItOutlivesTheMainWindowAndNoLongerReachesIt) {
    // The end of the run in main.cpp. The window's storage outlives it, as a gone object's
    // memory often holds its last state: a call through a pointer left behind runs for real.
    std::optional<fw::MainWindow> window;
    window.emplace(GetModuleHandleW(nullptr), "Flintwise");
    ASSERT_TRUE(window->Create());
    window->Show(SW_SHOWNORMAL);
    const HWND application = GetWindow(window->Handle(), GW_OWNER);
    ASSERT_NE(application, nullptr);
    window->CloseWindow();
    window->LeaveApplicationWindowToExit();
    window.reset();

    ASSERT_TRUE(IsWindow(application)) << "the application window went with the MainWindow";
    EXPECT_EQ(GetWindowLongPtrW(application, GWLP_USERDATA), 0)
        << "the application window still points at the gone MainWindow";

    // The session's end may still reach the window before the process ends; it then has
    // nothing left to end, and the process goes on.
    EXPECT_EQ(SendMessageW(application, WM_ENDSESSION, TRUE, 0), 0);
    EXPECT_TRUE(IsWindow(application));
}

}  // namespace
