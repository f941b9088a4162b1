// Tests of the Win32 main window under wine: the progress bar, repainted on the lamps' period
// rather than on every step, still comes to show its last state on the screen.
#include <windows.h>

#include <gtest/gtest.h>


#include "platform/win/control_ids.h"
#include "platform/win/main_window.h"
#include "platform/win/painted_controls.h"

namespace fw = flintwise::win;

namespace {

// Runs the window's events for the given time.
void pump_for(fw::MainWindow& window, DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        window.ProcessMessages();
        Sleep(2);
    }
}

HWND child_with_id(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetDlgCtrlID(h) != s->id) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether the bar's client area shows filled (not white) at the given fraction of its width.
bool filled_at(HWND bar, double fraction) {
    RECT rc;
    GetClientRect(bar, &rc);
    HDC dc = GetDC(bar);
    const COLORREF c = GetPixel(dc, static_cast<int>(rc.right * fraction), rc.bottom / 2);
    ReleaseDC(bar, dc);
    return c != RGB(0xFF, 0xFF, 0xFF);
}

TEST(WindowRepaint, ProgressBarComesToShowItsLastStepsWithinAFewPeriods) {
    fw::MainWindow window(GetModuleHandleW(nullptr), "Flintwise");
    ASSERT_TRUE(window.Create());
    window.Show(SW_SHOWNORMAL);
    pump_for(window, 200);
    HWND bar = child_with_id(window.Handle(), fw::id_ProgressBar1);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(filled_at(bar, 0.5));

    // Many steps within one period, as an upload makes them: the last one shows.
    window.SetProgressMax(100);
    for (int i = 0; i < 40; ++i) {
        window.SetProgressPosition(i * 2);
        window.ProcessMessages();
    }
    pump_for(window, 10 * fw::lamp_period_ms);
    EXPECT_TRUE(filled_at(bar, 0.5)) << "position 78 of 100 is not on the screen";
    EXPECT_FALSE(filled_at(bar, 0.95));

    // Back to nought, as the end of an upload sets it, with no step after it.
    window.SetProgressPosition(0);
    pump_for(window, 10 * fw::lamp_period_ms);
    EXPECT_FALSE(filled_at(bar, 0.5)) << "the bar still shows the old position";

    // A change of the range alone repaints too.
    window.SetProgressPosition(50);
    pump_for(window, 10 * fw::lamp_period_ms);
    ASSERT_FALSE(filled_at(bar, 0.75));
    window.SetProgressMax(60);
    pump_for(window, 10 * fw::lamp_period_ms);
    EXPECT_TRUE(filled_at(bar, 0.75)) << "50 of 60 is not on the screen";
}

}  // namespace
