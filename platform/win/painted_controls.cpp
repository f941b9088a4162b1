// The painting of the window's own controls and the window procedure they share.
#include "platform/win/painted_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win/utf8_text.h"
#include "platform/win/html_text.h"
#include "platform/win/lamp_picture.h"

namespace flintwise::win {

namespace {

// Walks up the parent chain to the first Visual with its own colour; a label in a coloured box
// thus shows the box's colour, and a chain with no own colour at all falls back to the system
// button face colour.
COLORREF background_of(const Visual* v) {
    while (v != nullptr && !v->own_colour) v = v->parent;
    return v != nullptr ? v->colour : GetSysColor(COLOR_BTNFACE);
}

// Uses the stock DC brush recoloured in place, so no brush is created or deleted per fill; it
// leaves the DC brush colour changed for later code.
void fill(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

std::wstring window_text(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // One extra character for the terminator GetWindowTextW writes.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    // Trims to the count actually copied; a failed call returns 0 and max keeps a negative value
    // out, so the result is then empty.
    s.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(hwnd, s.data(), n + 1))));
    return s;
}

// Each picture is drawn once into a memory bitmap and copied to the screen in one blit: under
// wine a pixel set on a window's DC is a request to the X server, and lamps repaint on every
// serial event. The bitmaps live as long as the program.
void paint_lamp(HDC dc, bool lit, COLORREF background) {
    struct Cached {
        HBITMAP bitmap = nullptr;
        COLORREF background = 0;
    };
    // One cached bitmap per state, lit and unlit, each keyed on the background it was drawn over.
    static Cached cache[2];
    Cached& c = cache[lit ? 1 : 0];
    HDC mem = CreateCompatibleDC(dc);
    if (mem == nullptr) return;
    // The bitmap is rebuilt when the background changes, because transparent pixels are baked into
    // it; lamps on two differently coloured parents rebuild it each time they alternate.
    if (c.bitmap == nullptr || c.background != background) {
        if (c.bitmap != nullptr) DeleteObject(c.bitmap);
        c.bitmap = CreateCompatibleBitmap(dc, lamp_size, lamp_size);
        c.background = background;
        // The bitmap stays null, so the next paint tries again.
        if (c.bitmap == nullptr) {
            DeleteDC(mem);
            return;
        }
        const LampPicture p = lamp_picture(lit);
        const std::uint32_t transparent = lamp_transparent_colour(p);
        HGDIOBJ old = SelectObject(mem, c.bitmap);
        for (int y = 0; y < lamp_size; ++y)
            for (int x = 0; x < lamp_size; ++x) {
                // The picture is row-major, lamp_size pixels per row.
                const std::uint32_t px = p[y * lamp_size + x];
                SetPixelV(mem, x, y, px != transparent ? rgb(px) : background);
            }
        SelectObject(mem, old);
    }
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    // Only the lamp_size square at the top left is copied; the caller has already filled the rest
    // of the client area.
    BitBlt(dc, 0, 0, lamp_size, lamp_size, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void paint_progress(HDC dc, const RECT& rc, const Visual& v) {
    // These mutable fields record what the screen now shows, even though the Visual is const here.
    v.drawn_position = v.position;
    v.drawn_max = v.max;
    fill(dc, rc, rgb(0xFFFFFF));
    SetDCBrushColor(dc, rgb(0x9A9A9A));
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // Client width less the frame and a one-pixel gap on each side.
    const int inner = rc.right - rc.left - 4;
    if (v.max <= 0 || v.position <= 0 || inner <= 0) return;
    // Widened to long long so that inner times position cannot overflow int; with inner 196,
    // position 50 and max 100 the bar fills 98 pixels.
    const int filled = static_cast<int>(static_cast<long long>(inner) * v.position / v.max);
    if (filled <= 0) return;
    constexpr COLORREF from = rgb(0x29D331);
    constexpr COLORREF to = rgb(0xADEFAD);
    TRIVERTEX vert[2] = {};
    vert[0].x = rc.left + 2;
    vert[0].y = rc.top + 2;
    // TRIVERTEX channels are 16-bit, so each 8-bit channel is shifted up: 0x29 becomes 0x2900.
    vert[0].Red = static_cast<COLOR16>(GetRValue(from) << 8);
    vert[0].Green = static_cast<COLOR16>(GetGValue(from) << 8);
    vert[0].Blue = static_cast<COLOR16>(GetBValue(from) << 8);
    vert[1].x = rc.left + 2 + filled;
    vert[1].y = rc.bottom - 2;
    vert[1].Red = static_cast<COLOR16>(GetRValue(to) << 8);
    vert[1].Green = static_cast<COLOR16>(GetGValue(to) << 8);
    vert[1].Blue = static_cast<COLOR16>(GetBValue(to) << 8);
    GRADIENT_RECT gr{0, 1};
    // A vertical gradient: from at the top edge, to at the bottom.
    GradientFill(dc, vert, 2, &gr, 1, GRADIENT_FILL_RECT_V);
}

void paint_visual(HDC dc, const Visual& v) {
    RECT rc;
    GetClientRect(v.hwnd, &rc);
    switch (v.kind) {
        case Kind::panel:
        case Kind::box: {
            const COLORREF own = background_of(&v);
            if (v.rounded) {
                // Fills with the parent's colour first so the corners outside the rounded shape
                // match what lies behind.
                fill(dc, rc, background_of(v.parent));
                SetDCBrushColor(dc, own);
                // A styled box gets an edge in its own colour, which makes it borderless;
                // otherwise the grey design frame.
                SetDCPenColor(dc, v.own_look ? own : rgb(0xC8C8C8));
                HGDIOBJ old_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
                HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
                RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 10, 10);
                // The previous brush and pen are put back before the DC goes back to the system.
                SelectObject(dc, old_brush);
                SelectObject(dc, old_pen);
            } else {
                fill(dc, rc, own);
                if (v.kind == Kind::box && !v.own_look) {
                    // The design look: a thin frame until the first show styles the box.
                    SetDCBrushColor(dc, rgb(0xC8C8C8));
                    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
                }
            }
            break;
        }
        case Kind::label: {
            fill(dc, rc, background_of(v.parent));
            const std::wstring text = window_text(v.hwnd);
            HGDIOBJ old = SelectObject(dc, v.font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, v.text_colour);
            if (v.upward) {
                SIZE sz{};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
                const int h = static_cast<int>(rc.bottom);
                // Centres the run vertically, starting from the bottom, with the text's length
                // taken from sz.cx: for a height of 100 and a length of 60, y is 80. Text longer
                // than the control starts at the bottom edge.
                const int y = h - std::max(0, (h - static_cast<int>(sz.cx)) / 2);
                TextOutW(dc, 0, y, text.c_str(), static_cast<int>(text.size()));
            } else {
                UINT format = DT_NOPREFIX | DT_LEFT | DT_TOP;
                if (v.wrap) format |= DT_WORDBREAK;
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
            }
            SelectObject(dc, old);
            break;
        }
        case Kind::lamp_off:
        case Kind::lamp_on:
            fill(dc, rc, background_of(v.parent));
            // An unlit lamp draws the lit picture while its linked lit lamp is shown; drawn_lit
            // keeps what was drawn.
            v.drawn_lit = v.kind == Kind::lamp_on || (v.lit_lamp != nullptr && v.lit_lamp->lit_shown);
            paint_lamp(dc, v.drawn_lit, background_of(v.parent));
            break;
        case Kind::progress: paint_progress(dc, rc, v); break;
        default: break;
    }
}

// The window procedure of every painted control.
LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The pointer is null until WM_NCCREATE stores it, which is why every later case checks v.
    auto* v = reinterpret_cast<Visual*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            // lpCreateParams must be the control's Visual, as view_class requires; the break lets
            // DefWindowProcW go on with creation.
            v = static_cast<Visual*>(cs->lpCreateParams);
            v->hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
            break;
        }
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            if (v != nullptr) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                paint_visual(dc, *v);
                EndPaint(hwnd, &ps);
                return 0;
            }
            break;
        case WM_PRINTCLIENT:  // themed buttons draw their parent's background through this
            if (v != nullptr) {
                // wp is the DC to draw into.
                paint_visual(reinterpret_cast<HDC>(wp), *v);
                return 0;
            }
            break;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
            // The default procedure stores the text, and then the whole client area is repainted;
            // there is no erase, because WM_ERASEBKGND does nothing.
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case msg_query_colour:
            // The colour this control shows, inherited as background_of resolves it.
            return v != nullptr ? static_cast<LRESULT>(background_of(v)) : 0;
        case msg_query_look: return v != nullptr && v->own_look ? 1 : 0;
        case msg_query_shown:
            // For a lit lamp, lit_shown answers instead of the window's visibility.
            if (v != nullptr && v->kind == Kind::lamp_on) return v->lit_shown ? 1 : 0;
            return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0 ? 1 : 0;
        case PBM_GETPOS: return v != nullptr ? v->position : 0;
        case PBM_GETRANGE:
            if (v == nullptr) return 0;
            // Like a progress bar control: a PBRANGE pointer in lp is filled with 0 to max, and a
            // nonzero wp asks for the low limit, which is 0.
            if (lp != 0) {
                auto* range = reinterpret_cast<PBRANGE*>(lp);
                range->iLow = 0;
                range->iHigh = v->max;
            }
            return wp != 0 ? 0 : v->max;
        case WM_NCHITTEST:
            // Labels let clicks through to what lies under them; lamps keep them for the hints.
            if (v != nullptr && v->kind == Kind::label) return HTTRANSPARENT;
            break;
        // The controls inside a box report to their parent; the main window handles them all.
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            // Forwarded to the top-level window, and its result returned so that colour brushes
            // chosen there take effect; a root window falls through, so it never sends to itself.
            if (HWND root = GetAncestor(hwnd, GA_ROOT); root != nullptr && root != hwnd)
                return SendMessageW(root, msg, wp, lp);
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// The bar is a Unicode window and subclass procedures see its messages in UTF-16; an ANSI
// caller gets the text converted by the system.
LRESULT CALLBACK status_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
    // data must point to a std::string that stays alive as long as the subclass is installed.
    const auto* text = reinterpret_cast<const std::string*>(data);
    // The length in UTF-16 units, matching the wide buffer WM_GETTEXT fills.
    if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(to_wide(*text).size());
    if (msg == WM_GETTEXT) {
        if (wp == 0 || lp == 0) return 0;
        const std::wstring w = to_wide(*text);
        // wp counts wchar_t including the terminator: with wp 5 and a longer text, 4 characters
        // and a NUL are copied and 4 is returned.
        const std::size_t n = std::min<std::size_t>(w.size(), wp - 1);
        wchar_t* out = reinterpret_cast<wchar_t*>(lp);
        std::copy_n(w.data(), n, out);
        out[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

bool register_view_class(HINSTANCE instance) {
    // There is no background brush or window extra bytes: painting covers every pixel, and the
    // Visual lives in GWLP_USERDATA.
    WNDCLASSEXW vc{};
    vc.cbSize = sizeof vc;
    vc.lpfnWndProc = view_proc;
    vc.hInstance = instance;
    vc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    vc.lpszClassName = view_class;
    // This fails, among other cases, when the class is already registered.
    return RegisterClassExW(&vc) != 0;
}

void paint_status_panel(const DRAWITEMSTRUCT& item, HFONT font, const std::string& text) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    // The owner-drawn panel: grey Tahoma, the text at left + 2, top + 4, clipped.
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, grey);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring w = to_wide(text);
    // ETO_CLIPPED keeps long text inside rcItem instead of spilling into the neighbouring panels.
    ExtTextOutW(dc, rc.left + 2, rc.top + 4, ETO_CLIPPED, &rc, w.c_str(), static_cast<UINT>(w.size()),
                nullptr);
    SelectObject(dc, old);
}

void paint_combo_item(const DRAWITEMSTRUCT& item, HFONT font) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // The fill comes before the itemID check, so the area shown when there is no item (itemID -1)
    // is still painted.
    fill(dc, rc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID == static_cast<UINT>(-1)) return;
    const LRESULT n = SendMessageA(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    if (n == CB_ERR) return;
    // The items hold HTML, read through the ANSI calls; one byte of the buffer is for the
    // terminator, trimmed off afterwards.
    std::string html(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(html.data()));
    html.resize(static_cast<std::size_t>(n));
    const std::string text = html_plain_text(html);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : grey);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    // Drawn last, over the text.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
}

}  // namespace flintwise::win
