// Tests of the window placement (Win32Placement) on a real window and its owner, under wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win/window_placement.h"

namespace flintwise::win {
namespace {

// An owner window of no size and a main window with a fixed border, as the program has them;
// the main window minimizes its owner on SC_MINIMIZE, as the program's does.
class PlacementTest : public ::testing::Test {
protected:
    // Stands in for the program's handling of minimize: the owner is minimized instead, and
    // returning 0 keeps DefWindowProcW from minimizing the main window itself. The mask drops the
    // low four bits of wParam, which the system uses internally.
    static LRESULT CALLBACK main_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(GetWindow(h, GW_OWNER), SW_MINIMIZE);
            return 0;
        }
        return DefWindowProcW(h, msg, wp, lp);
    }

    void SetUp() override {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = main_proc;
        wc.hInstance = instance;
        wc.lpszClassName = L"PlacementTestMain";
        // SetUp runs before every test, so from the second test on this registration fails because
        // the class already exists; the first registration still serves.
        RegisterClassW(&wc);
        // The owner uses the predefined STATIC class, so it needs no class of its own;
        // WS_MINIMIZEBOX lets it be minimized for the whole application.
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(owner_, nullptr);
        // Created without WS_VISIBLE, so each test starts with a hidden main window at 234,120
        // sized 489 by 386, the rectangle the first test reads back.
        main_ = CreateWindowExW(0, wc.lpszClassName, L"main", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                234, 120, 489, 386, owner_, nullptr, instance, nullptr);
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(main_);
        DestroyWindow(owner_);
    }
    // Dispatches only what is already queued and returns without waiting, so a posted command
    // takes effect exactly when a test calls this.
    static void pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }

    HWND owner_ = nullptr;
    HWND main_ = nullptr;
};

TEST_F(PlacementTest, ReportsTheNormalRectangleOfTheWindow) {
    Win32Placement p(main_);
    const WindowPlacement got = p.GetPlacement();
    EXPECT_EQ(got.show_cmd, SW_SHOWNORMAL);
    EXPECT_EQ(got.left, 234);
    EXPECT_EQ(got.top, 120);
    EXPECT_EQ(got.right, 234 + 489);
    EXPECT_EQ(got.bottom, 120 + 386);
}

TEST_F(PlacementTest, PlacingAHiddenWindowMovesItAndKeepsItHidden) {
    Win32Placement p(main_);
    WindowPlacement want;
    // Right and bottom keep the same 489 by 386 size, so only the position changes.
    want.left = 40, want.top = 30, want.right = 40 + 489, want.bottom = 30 + 386;
    // The minimized position 7,8 is set only to check that GetPlacement returns it unchanged.
    want.min_x = 7, want.min_y = 8, want.max_x = -1, want.max_y = -1;
    p.SetPlacement(want);
    EXPECT_FALSE(IsWindowVisible(main_));
    RECT r{};
    GetWindowRect(main_, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    const WindowPlacement got = p.GetPlacement();
    EXPECT_EQ(got.left, 40);
    EXPECT_EQ(got.bottom, 30 + 386);
    EXPECT_EQ(got.min_x, 7);
    EXPECT_EQ(got.min_y, 8);
}

TEST_F(PlacementTest, PlacingAShownWindowKeepsItShown) {
    // The owner is shown first, without taking activation, so the main window can be shown
    // normally over it.
    ShowWindow(owner_, SW_SHOWNOACTIVATE);
    ShowWindow(main_, SW_SHOWNORMAL);
    Win32Placement p(main_);
    WindowPlacement want = p.GetPlacement();
    want.left += 10, want.right += 10;
    p.SetPlacement(want);
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_FALSE(IsIconic(main_));
    // The original left of 234 plus the 10 added above.
    EXPECT_EQ(p.GetPlacement().left, 244);
}

TEST_F(PlacementTest, MinimizeIsPostedAndReportedAsTheWholeApplication) {
    ShowWindow(owner_, SW_SHOWNOACTIVATE);
    ShowWindow(main_, SW_SHOWNORMAL);
    Win32Placement p(main_);
    p.PostMinimizeApplication();
    // The minimize is posted, not sent, so nothing has happened yet.
    EXPECT_FALSE(IsIconic(owner_));  // not before events run
    pump();
    EXPECT_TRUE(IsIconic(owner_));
    // The main window reports the owner's minimized state as its own.
    EXPECT_EQ(p.GetPlacement().show_cmd, SW_SHOWMINIMIZED);
}

TEST_F(PlacementTest, MaximizeBeforeTheFirstShowWaitsForIt) {
    Win32Placement p(main_);
    // Before MaximizeWindow the first show command passes through unchanged.
    EXPECT_EQ(p.FirstShowCommand(SW_SHOWNORMAL), SW_SHOWNORMAL);
    p.MaximizeWindow();
    // Maximizing before the first show must not show the window; it only changes the command that
    // the first show will use.
    EXPECT_FALSE(IsWindowVisible(main_));
    EXPECT_EQ(p.FirstShowCommand(SW_SHOWNORMAL), SW_SHOWMAXIMIZED);
}

}  // namespace
}  // namespace flintwise::win
