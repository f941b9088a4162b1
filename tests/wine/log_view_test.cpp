// Tests of the Win32 log view under wine: read-back, clearing, following the end, scrolling by
// bar, wheel and keys, and copying the whole log.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/log_view.h"

namespace fw = flintwise::win;

namespace {

// Thirty seconds, so a view that never catches up fails the test instead of hanging it.
constexpr DWORD wait_limit_ms = 30000;

// Runs the thread's events until the condition holds; false after the limit.
bool pump_until(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The subtraction is unsigned, so it stays correct when the 32-bit tick count wraps
        // around.
        if (GetTickCount() - start > wait_limit_ms) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        // Sleeps between checks so the wait does not spin at full speed while the view catches up.
        Sleep(5);
    }
    return true;
}

// WM_GETTEXT takes the buffer size including the closing zero and returns the count copied without
// it; the string is cut back to that count.
std::wstring text_of(HWND h) {
    const LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const LRESULT got = SendMessageW(h, WM_GETTEXT, w.size(), reinterpret_cast<LPARAM>(w.data()));
    w.resize(static_cast<std::size_t>(got));
    return w;
}

// SIF_ALL fetches range, page and position together, which both caught_up and last_top need.
SCROLLINFO scroll_of(HWND h) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, SB_VERT, &si);
    return si;
}

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before every test, so registering must also succeed when an earlier test in
        // the process has already registered the class.
        ASSERT_TRUE(fw::register_log_view(GetModuleHandleW(nullptr)));
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        // Child id 7, 153 by 281 pixels, visible from the start, with a grey colour.
        view_ = fw::create_log_view(GetModuleHandleW(nullptr), parent_, 7, 0, 0, 153, 281,
                                    WS_VISIBLE, RGB(0x80, 0x80, 0x80));
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override {
        if (parent_ != nullptr) DestroyWindow(parent_);
    }
    void append(int count, int from = 0) {
        // Gives lines "line from" up to "line from+count-1", so positions and text can be checked
        // by number.
        for (int i = from; i < from + count; ++i) fw::log_view_append(view_, "line " + std::to_string(i));
    }
    // The view has caught up with its lines: the bar's range covers them all.
    bool caught_up() {
        // A view that has caught up has a bar range from 0 to the line count minus 1, so a smaller
        // nMax means the bar has not yet taken in the new lines.
        const LRESULT n = SendMessageW(view_, EM_GETLINECOUNT, 0, 0);
        return scroll_of(view_).nMax == static_cast<int>(n) - 1;
    }
    int last_top() {
        const SCROLLINFO si = scroll_of(view_);
        // The top line that shows the end: for 200 lines and a page of 20, that is 200 - 20 = 180.
        // A log shorter than one page gives 0.
        return std::max(0, si.nMax + 1 - static_cast<int>(si.nPage));
    }
    HWND parent_ = nullptr;
    HWND view_ = nullptr;
};

TEST_F(LogViewTest, ReadsBackEveryLineJoinedByLineBreaks) {
    struct Case {
        std::vector<std::string> lines;
        std::wstring text;
    };
    // Lines are joined by CR LF with none after the last, so an empty first line shows up as a
    // leading break.
    const Case cases[] = {
        {{}, L""},
        {{"one"}, L"one"},
        {{"", "b"}, L"\r\nb"},
        {{"Opened: Z:\\tmp\\a.hex", "", "  yy: 0F"}, L"Opened: Z:\\tmp\\a.hex\r\n\r\n  yy: 0F"},
        // Lines are UTF-8: a euro sign, S with caron and curly quotes come back as themselves,
        // and a byte that is no UTF-8 as the replacement character.
        {{"Opened: Z:\\\xE2\x82\xAC\xC5\xA0\\\xE2\x80\x9C" "c" "\xE2\x80\x9D.hex"},
         L"Opened: Z:\\\u20AC\u0160\\\u201C" "c" "\u201D.hex"},
        {{"bad \x80 byte"}, L"bad \uFFFD byte"},
    };
    for (const Case& c : cases) {
        fw::log_view_clear(view_);
        for (const std::string& l : c.lines) fw::log_view_append(view_, l);
        EXPECT_EQ(text_of(view_), c.text);
        // An empty view still counts as one line, as edit controls do.
        EXPECT_EQ(SendMessageW(view_, EM_GETLINECOUNT, 0, 0),
                  static_cast<LRESULT>(std::max<std::size_t>(1, c.lines.size())));
    }
}

TEST_F(LogViewTest, AShortBufferGetsTheTextCutAndEnded) {
    append(3);
    wchar_t buf[6];
    std::fill(std::begin(buf), std::end(buf), L'x');
    EXPECT_EQ(SendMessageW(view_, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_EQ(std::wstring(buf), L"line ");
    EXPECT_EQ(SendMessageW(view_, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
}

TEST_F(LogViewTest, HoldsALongLogWhole) {
    // 65536 lines, one more than a 16-bit count can hold.
    constexpr int lines = 65536;
    append(lines);
    const std::wstring text = text_of(view_);
    EXPECT_EQ(SendMessageW(view_, EM_GETLINECOUNT, 0, 0), lines);
    EXPECT_EQ(text.substr(0, 8), L"line 0\r\n");
    EXPECT_EQ(text.substr(text.size() - 12), L"\r\nline 65535");
    EXPECT_EQ(SendMessageW(view_, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(LogViewTest, ClearEmptiesItAndTheNextLineStartsAfresh) {
    append(100);
    ASSERT_TRUE(pump_until([&] { return caught_up(); }));
    fw::log_view_clear(view_);
    EXPECT_EQ(text_of(view_), L"");
    // Clearing also puts the scroll bar back at the top.
    EXPECT_EQ(scroll_of(view_).nPos, 0);
    fw::log_view_append(view_, "first");
    EXPECT_EQ(text_of(view_), L"first");
}

TEST_F(LogViewTest, FollowsTheEndWhileTheUserIsAtTheEnd) {
    append(200);
    ASSERT_TRUE(pump_until([&] { return caught_up(); })) << "the scroll bar never caught up";
    // A page of more than one line means the view shows several lines, so following the end is a
    // real check.
    EXPECT_GT(scroll_of(view_).nPage, 1u);
    EXPECT_EQ(scroll_of(view_).nPos, last_top());
    append(50, 200);
    ASSERT_TRUE(pump_until([&] { return caught_up() && scroll_of(view_).nPos == last_top(); }))
        << "the view did not follow the new lines";
}

TEST_F(LogViewTest, StaysWhereTheUserScrolledAndFollowsAgainAtTheEnd) {
    append(200);
    ASSERT_TRUE(pump_until([&] { return caught_up(); }));
    // Stands in for the user moving away from the end; new lines must not move the view from here.
    SendMessageW(view_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(scroll_of(view_).nPos, 0);
    append(50, 200);
    ASSERT_TRUE(pump_until([&] { return caught_up(); }));
    EXPECT_EQ(scroll_of(view_).nPos, 0) << "new lines took the view from where the user put it";
    // Back at the end, following must resume with the next lines.
    SendMessageW(view_, WM_VSCROLL, SB_BOTTOM, 0);
    append(50, 250);
    ASSERT_TRUE(pump_until([&] { return caught_up() && scroll_of(view_).nPos == last_top(); }));
}

TEST_F(LogViewTest, ScrollsByBarWheelAndKeysWithinTheLog) {
    append(200);
    ASSERT_TRUE(pump_until([&] { return caught_up(); }));
    const int page = static_cast<int>(scroll_of(view_).nPage);
    const int end = last_top();
    UINT per_notch = 3;
    // If the query fails, the default of 3 lines a notch stays; WHEEL_PAGESCROLL means one page a
    // notch.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &per_notch, 0);
    const int notch = per_notch == WHEEL_PAGESCROLL ? page : static_cast<int>(per_notch);
    struct Step {
        const char* what;
        UINT msg;
        WPARAM wp;
        int expected;  // position after the step, from the top
    };
    // The steps run in order, each from where the one before left the view. Half-notch wheel steps
    // add up: two halves make one notch back up to 0.
    const Step steps[] = {
        {"line up past the top", WM_VSCROLL, SB_LINEUP, 0},
        {"line down", WM_VSCROLL, SB_LINEDOWN, 1},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 1 + page},
        {"page up", WM_VSCROLL, SB_PAGEUP, 1},
        {"page up past the top", WM_VSCROLL, SB_PAGEUP, 0},
        {"wheel towards the user", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), notch},
        {"half a notch moves nothing", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), notch},
        {"the other half does", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0},
        {"key down", WM_KEYDOWN, VK_DOWN, 1},
        {"key page down", WM_KEYDOWN, VK_NEXT, 1 + page},
        {"bottom", WM_VSCROLL, SB_BOTTOM, end},
        {"line down past the end", WM_VSCROLL, SB_LINEDOWN, end},
    };
    // Starts at the top, so the first expected positions count from 0.
    SendMessageW(view_, WM_VSCROLL, SB_TOP, 0);
    for (const Step& s : steps) {
        SendMessageW(view_, s.msg, s.wp, 0);
        EXPECT_EQ(scroll_of(view_).nPos, s.expected) << s.what;
    }
}

TEST_F(LogViewTest, CopyPutsTheWholeLogOnTheClipboard) {
    fw::log_view_append(view_, "Uploading...");
    fw::log_view_append(view_, "Finishing...");
    SetFocus(view_);
    // Ctrl is set in the thread's keyboard state only around the sent 'C', so the view sees Ctrl+C
    // without real input, and it is cleared afterwards so it does not stay held.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(view_, WM_KEYDOWN, 'C', 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // Opening the clipboard can fail while another window holds it open, so the test keeps pumping
    // and retrying.
    ASSERT_TRUE(pump_until([] { return OpenClipboard(nullptr) != 0; }));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::wstring got;
    if (data != nullptr) {
        // The text is copied into got before the handle is unlocked.
        got = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    // Nothing was selected, yet the whole log comes back, its lines joined by CR LF.
    EXPECT_EQ(got, L"Uploading...\r\nFinishing...");
}

}  // namespace
