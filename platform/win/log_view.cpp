// The log view window: lines in a vector, painted a screenful at a time, scrolled by bar, wheel
// and keys, read back by WM_GETTEXT, copied to the clipboard whole.
#include "platform/win/log_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/utf8_text.h"

namespace flintwise::win {

namespace {

// The id of the timer that batches appends. Timers belong to a window, so this id is separate from
// the main window's timers.
constexpr UINT_PTR follow_timer = 1;
// Under wine every scroll-bar update and repaint crosses to the X server; an upload appends a
// line per byte, so the screen catches up on this period instead of per line.
constexpr UINT follow_period_ms = 40;
// Pixels left of each line's text; every line is drawn starting at this x.
constexpr int text_margin = 2;
constexpr UINT_PTR menu_copy = 1;
// What EM_GETLIMITTEXT answers: the largest limit an edit takes, for a log that has none.
constexpr LRESULT no_limit = 0x7FFFFFFE;

// There is one per view window. It is made at WM_NCCREATE, freed at WM_NCDESTROY, and reached
// through GWLP_USERDATA. Lines are held as UTF-8 and converted to UTF-16 each time they are
// painted or read back.
struct LogState {
    std::vector<std::string> lines;
    HFONT font = nullptr;
    COLORREF text_colour = 0;
    int line_height = 13;
    int top = 0;           // the first visible line
    bool follow = true;    // the user is at the end: new lines scroll into view
    bool pending = false;  // the follow timer runs
    // A value of -1 means no line has been appended since the last catch-up.
    int unpainted_from = -1;  // the first line appended since the last catch-up, if any
    int wheel_rest = 0;    // wheel delta below one notch, kept for the next message
};

// Gives null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it.
LogState* state_of(HWND h) { return reinterpret_cast<LogState*>(GetWindowLongPtrW(h, GWLP_USERDATA)); }

// Counts only whole lines that fit, with at least 1: a 130-pixel client area at 13 pixels per line
// gives 10, and a 5-pixel one still gives 1.
int page_of(HWND h, const LogState& s) {
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / std::max(1, s.line_height));
}

// The largest top that still fills the page: 25 lines with a page of 10 give 15. Fewer lines than
// a page give 0.
int max_top(HWND h, const LogState& s) {
    return std::max(0, static_cast<int>(s.lines.size()) - page_of(h, s));
}

void update_scroll_bar(HWND h, const LogState& s) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The range is 0 to the last line index. With nPage set to the page, the thumb's highest
    // position equals max_top (0..24 with page 10 ends at 15). An empty log gives 0..0, and
    // SIF_DISABLENOSCROLL keeps the bar shown but disabled.
    si.nMax = std::max(0, static_cast<int>(s.lines.size()) - 1);
    si.nPage = static_cast<UINT>(page_of(h, s));
    si.nPos = s.top;
    // Drawn at the next paint of the frame rather than now: under wine a scroll bar drawn at
    // once costs milliseconds, also for a view that lies outside the window's visible part.
    SetScrollInfo(h, SB_VERT, &si, FALSE);
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

void scroll_to(HWND h, LogState& s, int top) {
    // follow is set even when top does not change, so paging down while already at the end resumes
    // following.
    top = std::clamp(top, 0, max_top(h, s));
    s.follow = top == max_top(h, s);
    if (top == s.top) return;
    s.top = top;
    update_scroll_bar(h, s);
    InvalidateRect(h, nullptr, FALSE);
}

// Brings the scroll bar and, while following, the view up to the lines appended so far.
void catch_up(HWND h, LogState& s) {
    if (s.pending) {
        KillTimer(h, follow_timer);
        s.pending = false;
    }
    // Taken and reset first, so lines appended after this call start a new batch.
    const int first_new = s.unpainted_from;
    s.unpainted_from = -1;
    // While following, every line moves when the view jumps to the end, so the whole view is
    // repainted.
    if (s.follow) {
        const int top = max_top(h, s);
        if (top != s.top) {
            s.top = top;
            InvalidateRect(h, nullptr, FALSE);
            update_scroll_bar(h, s);
            return;
        }
    }
    // The new lines' row within the view. A negative row is clamped to 0 below. A row at or past
    // the page means the new lines lie below the view, so only the bar changes. With top 0, a page
    // of 10 and first_new 7, the strip starts 91 pixels down.
    const int row = first_new - s.top;
    if (first_new >= 0 && row < page_of(h, s)) {
        // The new lines show where they stand: only their strip needs painting.
        RECT rc;
        GetClientRect(h, &rc);
        RECT strip{rc.left, std::max(0, row) * s.line_height, rc.right, rc.bottom};
        InvalidateRect(h, &strip, FALSE);
    }
    update_scroll_bar(h, s);
}

// Joins the lines with CRLF and adds none after the last: "a" and "b" give "a\r\nb".
std::string joined(const LogState& s) {
    std::size_t n = 0;
    for (const std::string& l : s.lines) n += l.size() + 2;
    std::string text;
    text.reserve(n);
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        if (i != 0) text += "\r\n";
        text += s.lines[i];
    }
    return text;
}

// Undoes joined by splitting only at CRLF, so a lone '\n' stays inside its line. Empty text gives
// no lines, but "x\r\n" gives "x" and an empty last line.
void set_text(LogState& s, const std::string& text) {
    s.lines.clear();
    s.unpainted_from = -1;
    if (text.empty()) return;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", begin);
        // With end at npos, substr takes the rest of the text.
        s.lines.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
        if (end == std::string::npos) break;
        begin = end + 2;
    }
}

// The text is converted before the clipboard is opened, so the clipboard stays open only for the
// copy.
void copy_all(HWND h, const LogState& s) {
    const std::wstring w = to_wide(joined(s));
    if (!OpenClipboard(h)) return;
    EmptyClipboard();
    // The size includes the terminating zero, which memcpy copies from c_str.
    const std::size_t bytes = (w.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, w.c_str(), bytes);
            GlobalUnlock(mem);
            // When SetClipboardData succeeds, the clipboard owns the memory; only on failure is it
            // freed here.
            if (SetClipboardData(CF_UNICODETEXT, mem) == nullptr) GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

void paint(HWND h, const LogState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    SetDCBrushColor(dc, GetSysColor(COLOR_WINDOW));
    // Only the invalid rectangle is filled, since WM_ERASEBKGND does no erasing.
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    HGDIOBJ old = SelectObject(dc, s.font != nullptr ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, s.text_colour);
    SetBkMode(dc, TRANSPARENT);
    const int lh = std::max(1, s.line_height);
    const int first = s.top + std::max(0, static_cast<int>(ps.rcPaint.top)) / lh;
    const int last = std::min(static_cast<int>(s.lines.size()) - 1,
                              s.top + static_cast<int>(ps.rcPaint.bottom) / lh);
    for (int i = first; i <= last; ++i) {
        const std::wstring l = to_wide(s.lines[static_cast<std::size_t>(i)]);
        RECT line{rc.left, (i - s.top) * lh, rc.right, (i - s.top + 1) * lh};
        // ETO_CLIPPED keeps a long line or a tall glyph inside its own row.
        ExtTextOutW(dc, text_margin, line.top, ETO_CLIPPED, &line, l.c_str(),
                    static_cast<UINT>(l.size()), nullptr);
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

void measure_font(HWND h, LogState& s) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, s.font != nullptr ? s.font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // The result is at least 1, since page_of and paint divide by it.
    s.line_height = std::max(1, static_cast<int>(tm.tmHeight));
}

// Computes the wanted top and leaves clamping to scroll_to, so SB_LINEUP at the top does nothing.
// Unknown codes such as SB_ENDSCROLL change nothing.
LRESULT on_vscroll(HWND h, LogState& s, int code) {
    const int page = page_of(h, s);
    int top = s.top;
    switch (code) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = max_top(h, s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit position: the message's own is 16 bits, too few for a long log.
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(h, SB_VERT, &si);
            top = si.nTrackPos;
            break;
        }
        default: return 0;
    }
    scroll_to(h, s, top);
    return 0;
}

LRESULT CALLBACK log_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LogState* s = state_of(h);
    // WM_NCCREATE is the first message that carries create_log_view's parameter, the text colour.
    // Messages before it find no state and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
        s = new LogState;
        s->text_colour = static_cast<COLORREF>(
            reinterpret_cast<UINT_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
    }
    if (s == nullptr) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
        case WM_NCDESTROY:
            // The pointer is cleared before the delete, so a message arriving later finds no state
            // instead of freed memory.
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            delete s;
            return DefWindowProcW(h, msg, wp, lp);
        case WM_CREATE:
            measure_font(h, *s);
            update_scroll_bar(h, *s);
            return 0;
        case WM_SETFONT:
            // The font is not owned here and is never deleted by the view. A new font changes the
            // line height and page, so catch_up recomputes the top and bar. The low word of lp
            // asks for a redraw, as with standard controls.
            s->font = reinterpret_cast<HFONT>(wp);
            measure_font(h, *s);
            catch_up(h, *s);
            if (LOWORD(lp)) InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: paint(h, *s); return 0;
        // A new height changes the page; catch_up keeps a following view at the end.
        case WM_SIZE: catch_up(h, *s); InvalidateRect(h, nullptr, FALSE); return 0;
        case WM_TIMER:
            if (wp == follow_timer) {
                catch_up(h, *s);
                return 0;
            }
            // Timers other than the follow timer go to DefWindowProcW.
            break;
        case WM_VSCROLL: return on_vscroll(h, *s, LOWORD(wp));
        case WM_MOUSEWHEEL: {
            UINT per_notch = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &per_notch, 0);
            // WHEEL_PAGESCROLL means one page per notch.
            if (per_notch == WHEEL_PAGESCROLL) per_notch = static_cast<UINT>(page_of(h, *s));
            s->wheel_rest += GET_WHEEL_DELTA_WPARAM(wp);
            // Small deltas add up: 40 three times makes one notch with 0 left. -200 gives -1 notch
            // and keeps -80, since the division truncates toward zero. A positive delta scrolls
            // up.
            const int notches = s->wheel_rest / WHEEL_DELTA;
            s->wheel_rest -= notches * WHEEL_DELTA;
            if (notches != 0) scroll_to(h, *s, s->top - notches * static_cast<int>(per_notch));
            return 0;
        }
        // The click gives the view focus so that key presses reach it.
        case WM_LBUTTONDOWN: SetFocus(h); return 0;
        case WM_KEYDOWN: {
            // GetKeyState is negative while the key is held down.
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            switch (wp) {
                case 'C':
                case VK_INSERT:
                    // Plain C or Insert without Ctrl does nothing.
                    if (ctrl) copy_all(h, *s);
                    return 0;
                case VK_UP: return on_vscroll(h, *s, SB_LINEUP);
                case VK_DOWN: return on_vscroll(h, *s, SB_LINEDOWN);
                case VK_PRIOR: return on_vscroll(h, *s, SB_PAGEUP);
                case VK_NEXT: return on_vscroll(h, *s, SB_PAGEDOWN);
                // Home and End act only together with Ctrl.
                case VK_HOME: return ctrl ? on_vscroll(h, *s, SB_TOP) : 0;
                case VK_END: return ctrl ? on_vscroll(h, *s, SB_BOTTOM) : 0;
                default: break;
            }
            break;
        }
        case WM_CONTEXTMENU: {
            POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Coordinates of -1, -1 mean the menu was asked for from the keyboard, not at a mouse
            // point.
            if (pt.x == -1 && pt.y == -1) {  // from the keyboard: at the view's corner
                pt = {0, 0};
                ClientToScreen(h, &pt);
            }
            HMENU menu = CreatePopupMenu();
            if (menu == nullptr) return 0;
            AppendMenuW(menu, MF_STRING | (s->lines.empty() ? MF_GRAYED : 0), menu_copy, L"Copy");
            // TPM_RETURNCMD returns the chosen item instead of posting WM_COMMAND, so the choice
            // is handled here after the menu is destroyed. Nothing chosen gives 0.
            const UINT chosen = static_cast<UINT>(TrackPopupMenu(
                menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, h, nullptr));
            DestroyMenu(menu);
            if (chosen == menu_copy) copy_all(h, *s);
            return 0;
        }
        // Counts UTF-16 units, the same count that WM_GETTEXT copies.
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(to_wide(joined(*s)).size());
        case WM_GETTEXT: {
            if (wp == 0 || lp == 0) return 0;
            const std::wstring w = to_wide(joined(*s));
            // wp is the buffer's size in characters including the terminator, so a buffer of 4
            // gets 3 characters and a zero. The count returned leaves out the terminator.
            const std::size_t n = std::min<std::size_t>(w.size(), wp - 1);
            auto* out = reinterpret_cast<wchar_t*>(lp);
            std::copy_n(w.data(), n, out);
            out[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const wchar_t*>(lp);
            // A null lp clears the log.
            set_text(*s, text != nullptr ? to_utf8(text) : std::string());
            // top is reset to 0, but with follow set, catch_up then moves the view to the last
            // page.
            s->top = 0;
            s->follow = true;
            catch_up(h, *s);
            InvalidateRect(h, nullptr, FALSE);
            return TRUE;
        }
        // Like an edit control, this answers at least 1 even when the log is empty.
        case EM_GETLINECOUNT: return static_cast<LRESULT>(std::max<std::size_t>(1, s->lines.size()));
        case EM_GETLIMITTEXT: return no_limit;
        default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

bool register_log_view(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A second registration would fail, so a class already present counts as success.
    if (GetClassInfoExW(instance, log_view_class, &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    // There is no background brush, since WM_PAINT fills what it paints.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = log_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = log_view_class;
    return RegisterClassExW(&wc) != 0;
}

HWND create_log_view(HINSTANCE instance, HWND parent, int id, int x, int y, int w, int h,
                     DWORD style, COLORREF text_colour) {
    // WS_CHILD and WS_VSCROLL are always added to the caller's style. The text colour travels in
    // the creation parameter to WM_NCCREATE.
    return CreateWindowExW(WS_EX_CLIENTEDGE, log_view_class, L"", style | WS_CHILD | WS_VSCROLL, x,
                           y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance, reinterpret_cast<void*>(static_cast<UINT_PTR>(text_colour)));
}

void log_view_append(HWND view, const std::string& line) {
    // A null window, or one without state, ignores the append.
    LogState* s = view != nullptr ? state_of(view) : nullptr;
    if (s == nullptr) return;
    s->lines.push_back(line);
    // Painted with the others of its period: a repaint per line would cost more than the line.
    if (s->unpainted_from < 0) s->unpainted_from = static_cast<int>(s->lines.size()) - 1;
    if (!s->pending) {
        s->pending = SetTimer(view, follow_timer, follow_period_ms, nullptr) != 0;
        // If SetTimer fails, the view catches up at once, so the line still shows.
        if (!s->pending) catch_up(view, *s);
    }
}

void log_view_clear(HWND view) {
    // Clearing goes through WM_SETTEXT, so it uses the same reset path as setting text.
    if (view != nullptr) SendMessageW(view, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

}  // namespace flintwise::win
