// The Win32 main window of Flintwise.exe: the layout of `Tessel` and its window operations.
#include "platform/win/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <concepts>
#include <cstring>
#include <stdexcept>

#include "platform/win/ansi_text.h"
#include "platform/win/html_text.h"
#include "platform/win/lamp_picture.h"
#include "platform/win/log_view.h"
#include "platform/win/serial/win32_serial_port.h"
#include "ui/event_dispatch.h"
#include "ui/tessel.h"

namespace flintwise::win {

namespace {

constexpr const char* view_class = "FlintwiseView";
constexpr UINT_PTR timer_id = 1;
constexpr UINT_PTR lamp_timer_id = 2;
constexpr UINT lamp_period_ms = 30;
constexpr int client_width = 682;
constexpr int client_height = 357;
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD window_ex_style = 0;
constexpr int progress_step = 7;

constexpr COLORREF rgb(unsigned hex) {
    return RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}
constexpr COLORREF red = rgb(0xFF0000);
constexpr COLORREF grey = rgb(0x808080);
constexpr COLORREF light_grey = rgb(0xB2B2B2);
constexpr COLORREF black = rgb(0x000000);

// What a control is built as.
enum class Kind { panel, box, label, button, memo, combo, progress, lamp_off, lamp_on, radio, check };

enum Flags : unsigned {
    f_none = 0,
    f_hidden = 1u << 0,
    f_wrap = 1u << 1,     // the label wraps within its width; otherwise it sizes to its text
    f_upward = 1u << 2,   // the label reads upwards
    f_rounded = 1u << 3,  // the box has curved corners
    f_colour = 1u << 4,   // the box paints its own colour from the start
    f_checked = 1u << 5,
};

struct Spec {
    int id;
    int parent;  // 0: the main window
    Kind kind;
    int x, y, w, h;
    const char* text;
    const char* face;
    int points;
    bool bold;
    COLORREF colour;  // text colour of labels; own colour of panels and boxes
    unsigned flags;
};

// The layout of `Tessel`: places relative to the containing control.
// clang-format off
constexpr Spec layout[] = {
    {id_AdvPanel1, 0, Kind::panel, 0, 0, 684, 339, "", "Verdana", 8, false, rgb(0xEDEDED), f_colour},
    {id_JvLabel4, id_AdvPanel1, Kind::label, 13, 12, 221, 39, "Flintwise", "Impact", 24, false, red, f_none},
    {id_AdvGroupBox9, id_AdvPanel1, Kind::box, 256, 20, 227, 28, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox4, id_AdvPanel1, Kind::box, 0, 65, 312, 39, "", nullptr, 0, false, 0, f_none},
    {id_JvLabel1, id_AdvPanel1, Kind::label, 336, 66, 17, 41, "Signals", "Tahoma", 8, false, black, f_upward},
    {id_AdvGroupBox3, id_AdvPanel1, Kind::box, 354, 66, 129, 39, "", nullptr, 0, false, 0, f_rounded},
    {id_AdvGroupBox5, id_AdvPanel1, Kind::box, -1, 117, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox1, id_AdvPanel1, Kind::box, 232, 117, 251, 147, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox6, id_AdvPanel1, Kind::box, -1, 170, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox7, id_AdvPanel1, Kind::box, -1, 224, 217, 39, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox8, id_AdvPanel1, Kind::box, -1, 280, 497, 45, "", nullptr, 0, false, 0, f_none},
    {id_AdvGroupBox2, id_AdvPanel1, Kind::box, 495, 11, 177, 314, "", nullptr, 0, false, rgb(0xDCDCDC), f_colour},
    {id_Panel1, id_AdvPanel1, Kind::box, 399, 35, 155, 98, "", nullptr, 0, false, 0, f_hidden},
    // Last in the panel, so that it lies above the boxes it overlaps.
    {id_AdvReflectionLabel1, id_AdvPanel1, Kind::label, 450, 36, 258, 50, "Flintwise", "Impact", 12, true, red, f_none},

    {id_HTMLabel1, id_AdvGroupBox4, Kind::label, 13, 2, 24, 36, "1", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel2, id_AdvGroupBox4, Kind::label, 40, 7, 41, 33, "Setup port", "Tahoma", 8, true, red, f_wrap},
    {id_HTMLabel3, id_AdvGroupBox4, Kind::label, 87, 6, 72, 16, "COM Port:", "Tahoma", 8, false, grey, f_none},
    {id_HTMLabel4, id_AdvGroupBox4, Kind::label, 87, 21, 72, 15, "Baud Rate:", "Tahoma", 8, false, grey, f_none},
    {id_JvLabel6, id_AdvGroupBox4, Kind::label, 155, 6, 0, 0, "COM1", "Tahoma", 8, true, black, f_none},
    {id_JvLabel7, id_AdvGroupBox4, Kind::label, 155, 21, 0, 0, "115200", "Tahoma", 8, true, black, f_none},
    {id_ButtonSetupPort, id_AdvGroupBox4, Kind::button, 219, 5, 82, 30, "Change Settings", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel7, id_AdvGroupBox5, Kind::label, 14, 2, 24, 35, "2", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel8, id_AdvGroupBox5, Kind::label, 40, 7, 65, 32, "Connect with MCU", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonConnect, id_AdvGroupBox5, Kind::button, 126, 5, 81, 30, "Connect", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel9, id_AdvGroupBox6, Kind::label, 14, 1, 24, 36, "3", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel10, id_AdvGroupBox6, Kind::label, 40, 6, 65, 33, "Choose HEX file", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonOpenHex, id_AdvGroupBox6, Kind::button, 126, 5, 81, 30, "Browse      for HEX", "Tahoma", 8, false, 0, f_none},

    {id_HTMLabel11, id_AdvGroupBox7, Kind::label, 14, 2, 24, 36, "4", "Tahoma", 22, true, red, f_wrap},
    {id_HTMLabel12, id_AdvGroupBox7, Kind::label, 40, 7, 84, 33, "Start bootloader", "Tahoma", 8, true, red, f_wrap},
    {id_ButtonStartBootloader, id_AdvGroupBox7, Kind::button, 126, 5, 81, 30, "Begin uploading", "Tahoma", 8, false, 0, f_none},

    {id_labelConnect, id_AdvGroupBox3, Kind::label, 14, 2, 0, 0, "Conn", "Tahoma", 8, false, black, f_none},
    {id_LabelRx, id_AdvGroupBox3, Kind::label, 58, 2, 0, 0, "Rx", "Tahoma", 8, false, black, f_none},
    {id_LabelTx, id_AdvGroupBox3, Kind::label, 96, 2, 0, 0, "Tx", "Tahoma", 8, false, black, f_none},
    {id_ConnectedOff, id_AdvGroupBox3, Kind::lamp_off, 22, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_RxOff, id_AdvGroupBox3, Kind::lamp_off, 59, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_TxOff, id_AdvGroupBox3, Kind::lamp_off, 96, 20, 13, 14, "", nullptr, 0, false, 0, f_none},
    {id_ConnectedOn, id_AdvGroupBox3, Kind::lamp_on, 22, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},
    {id_RxOn, id_AdvGroupBox3, Kind::lamp_on, 59, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},
    {id_TxOn, id_AdvGroupBox3, Kind::lamp_on, 96, 20, 13, 13, "", nullptr, 0, false, 0, f_hidden},

    {id_HTMLabel14, id_AdvGroupBox8, Kind::label, 14, 8, 93, 27, "Bootloading \nprogress bar", "Tahoma", 8, true, light_grey, f_wrap},
    {id_ProgressBar1, id_AdvGroupBox8, Kind::progress, 111, 12, 266, 22, "", nullptr, 0, false, 0, f_none},
    {id_AdvGlowButton1, id_AdvGroupBox8, Kind::button, 390, 12, 83, 22, "Show Activity", "Tahoma", 8, false, 0, f_none},

    {id_JvLabel2, id_AdvGroupBox1, Kind::label, 6, 5, 0, 0, "History Window", "Verdana", 9, true, light_grey, f_none},
    {id_MemoHistoryWindow, id_AdvGroupBox1, Kind::memo, 0, 21, 240, 126, "", "Tahoma", 8, false, grey, f_none},

    {id_JvLabel3, id_AdvGroupBox2, Kind::label, 12, 6, 0, 0, "Terminal Activity", "Tahoma", 9, true, light_grey, f_none},
    {id_MemoTerminalWindow, id_AdvGroupBox2, Kind::memo, 12, 23, 153, 281, "", "Tahoma", 8, false, grey, f_none},

    {id_JvLabel5, id_AdvGroupBox9, Kind::label, 8, 8, 0, 0, "Select MCU", "Tahoma", 8, true, light_grey, f_none},
    // The height given is the field and its 200-pixel drop-down area.
    {id_MCUComboBox, id_AdvGroupBox9, Kind::combo, 80, 3, 136, 222, "", "Tahoma", 8, false, grey, f_none},

    {id_RadioGroupPICFamily, id_Panel1, Kind::box, 12, 150, 132, 52, "", nullptr, 0, false, 0, f_none},
    {id_RadioP16, id_RadioGroupPICFamily, Kind::radio, 6, 6, 58, 18, "P16", "Tahoma", 8, false, 0, f_checked},
    {id_RadioP18, id_RadioGroupPICFamily, Kind::radio, 6, 28, 58, 18, "P18", "Tahoma", 8, false, 0, f_none},
    {id_RadioP24, id_RadioGroupPICFamily, Kind::radio, 68, 6, 58, 18, "P24", "Tahoma", 8, false, 0, f_none},
    {id_RadioDsPic, id_RadioGroupPICFamily, Kind::radio, 68, 28, 58, 18, "dsPIC", "Tahoma", 8, false, 0, f_none},
    {id_CheckBoxClose, id_Panel1, Kind::check, 12, 125, 156, 19, "Close when finished", "Tahoma", 8, false, 0, f_none},
};
// clang-format on

constexpr int family_radios[] = {id_RadioP16, id_RadioP18, id_RadioP24, id_RadioDsPic};

const Spec* spec_of(int id) {
    for (const Spec& s : layout)
        if (s.id == id) return &s;
    return nullptr;
}

int id_of(Control c) {
    switch (c) {
        case Control::ButtonSetupPort: return id_ButtonSetupPort;
        case Control::ButtonConnect: return id_ButtonConnect;
        case Control::ButtonOpenHex: return id_ButtonOpenHex;
        case Control::ButtonStartBootloader: return id_ButtonStartBootloader;
        case Control::AdvGlowButton1: return id_AdvGlowButton1;
        case Control::AdvReflectionLabel1: return id_AdvReflectionLabel1;
        case Control::RadioGroupPICFamily: return id_RadioGroupPICFamily;
        case Control::CheckBoxClose: return id_CheckBoxClose;
        case Control::ConnectedOn: return id_ConnectedOn;
        case Control::RxOn: return id_RxOn;
        case Control::TxOn: return id_TxOn;
        case Control::JvLabel6: return id_JvLabel6;
        case Control::JvLabel7: return id_JvLabel7;
        case Control::AdvGroupBox1: return id_AdvGroupBox1;
        case Control::AdvGroupBox2: return id_AdvGroupBox2;
        case Control::AdvGroupBox3: return id_AdvGroupBox3;
        case Control::AdvGroupBox4: return id_AdvGroupBox4;
        case Control::AdvGroupBox5: return id_AdvGroupBox5;
        case Control::AdvGroupBox6: return id_AdvGroupBox6;
        case Control::AdvGroupBox7: return id_AdvGroupBox7;
        case Control::AdvGroupBox8: return id_AdvGroupBox8;
        case Control::AdvGroupBox9: return id_AdvGroupBox9;
        default: return 0;  // a control of the Linux window
    }
}

}  // namespace

// What a painted control (panel, box, label, lamp, progress bar) needs to draw itself.
struct Visual {
    Kind kind = Kind::panel;
    HWND hwnd = nullptr;
    Visual* parent = nullptr;
    Visual* lit_lamp = nullptr;  // of an unlit lamp: the lit one it draws while that is shown
    bool lit_shown = false;      // of a lit lamp
    mutable bool drawn_lit = false;  // of an unlit lamp: what it drew last
    bool own_colour = false;  // else it shows its parent's colour
    bool own_look = false;    // opaque and borderless, set at first show
    COLORREF colour = 0;
    bool rounded = false;
    HFONT font = nullptr;
    COLORREF text_colour = 0;
    bool wrap = false;
    bool upward = false;
    int position = 0;
    int max = 100;
};

namespace {

COLORREF background_of(const Visual* v) {
    while (v != nullptr && !v->own_colour) v = v->parent;
    return v != nullptr ? v->colour : GetSysColor(COLOR_BTNFACE);
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

std::string window_text(HWND hwnd) {
    const int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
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
    static Cached cache[2];
    Cached& c = cache[lit ? 1 : 0];
    HDC mem = CreateCompatibleDC(dc);
    if (mem == nullptr) return;
    if (c.bitmap == nullptr || c.background != background) {
        if (c.bitmap != nullptr) DeleteObject(c.bitmap);
        c.bitmap = CreateCompatibleBitmap(dc, lamp_size, lamp_size);
        c.background = background;
        if (c.bitmap == nullptr) {
            DeleteDC(mem);
            return;
        }
        const LampPicture p = lamp_picture(lit);
        const std::uint32_t transparent = lamp_transparent_colour(p);
        HGDIOBJ old = SelectObject(mem, c.bitmap);
        for (int y = 0; y < lamp_size; ++y)
            for (int x = 0; x < lamp_size; ++x) {
                const std::uint32_t px = p[y * lamp_size + x];
                SetPixelV(mem, x, y, px != transparent ? rgb(px) : background);
            }
        SelectObject(mem, old);
    }
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    BitBlt(dc, 0, 0, lamp_size, lamp_size, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void paint_progress(HDC dc, const RECT& rc, const Visual& v) {
    fill(dc, rc, rgb(0xFFFFFF));
    SetDCBrushColor(dc, rgb(0x9A9A9A));
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const int inner = rc.right - rc.left - 4;
    if (v.max <= 0 || v.position <= 0 || inner <= 0) return;
    const int filled = static_cast<int>(static_cast<long long>(inner) * v.position / v.max);
    if (filled <= 0) return;
    constexpr COLORREF from = rgb(0x29D331);
    constexpr COLORREF to = rgb(0xADEFAD);
    TRIVERTEX vert[2] = {};
    vert[0].x = rc.left + 2;
    vert[0].y = rc.top + 2;
    vert[0].Red = static_cast<COLOR16>(GetRValue(from) << 8);
    vert[0].Green = static_cast<COLOR16>(GetGValue(from) << 8);
    vert[0].Blue = static_cast<COLOR16>(GetBValue(from) << 8);
    vert[1].x = rc.left + 2 + filled;
    vert[1].y = rc.bottom - 2;
    vert[1].Red = static_cast<COLOR16>(GetRValue(to) << 8);
    vert[1].Green = static_cast<COLOR16>(GetGValue(to) << 8);
    vert[1].Blue = static_cast<COLOR16>(GetBValue(to) << 8);
    GRADIENT_RECT gr{0, 1};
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
                fill(dc, rc, background_of(v.parent));
                SetDCBrushColor(dc, own);
                SetDCPenColor(dc, v.own_look ? own : rgb(0xC8C8C8));
                HGDIOBJ old_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
                HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
                RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 10, 10);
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
            const std::string text = window_text(v.hwnd);
            HGDIOBJ old = SelectObject(dc, v.font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, v.text_colour);
            if (v.upward) {
                SIZE sz{};
                GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
                const int h = static_cast<int>(rc.bottom);
                const int y = h - std::max(0, (h - static_cast<int>(sz.cx)) / 2);
                TextOutA(dc, 0, y, text.c_str(), static_cast<int>(text.size()));
            } else {
                UINT format = DT_NOPREFIX | DT_LEFT | DT_TOP;
                if (v.wrap) format |= DT_WORDBREAK;
                DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
            }
            SelectObject(dc, old);
            break;
        }
        case Kind::lamp_off:
        case Kind::lamp_on:
            fill(dc, rc, background_of(v.parent));
            v.drawn_lit = v.kind == Kind::lamp_on || (v.lit_lamp != nullptr && v.lit_lamp->lit_shown);
            paint_lamp(dc, v.drawn_lit, background_of(v.parent));
            break;
        case Kind::progress: paint_progress(dc, rc, v); break;
        default: break;
    }
}

// The window procedure of every painted control.
LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* v = reinterpret_cast<Visual*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
            v = static_cast<Visual*>(cs->lpCreateParams);
            v->hwnd = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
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
                paint_visual(reinterpret_cast<HDC>(wp), *v);
                return 0;
            }
            break;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case msg_query_colour:
            return v != nullptr ? static_cast<LRESULT>(background_of(v)) : 0;
        case msg_query_look: return v != nullptr && v->own_look ? 1 : 0;
        case msg_query_shown:
            if (v != nullptr && v->kind == Kind::lamp_on) return v->lit_shown ? 1 : 0;
            return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0 ? 1 : 0;
        case PBM_GETPOS: return v != nullptr ? v->position : 0;
        case PBM_GETRANGE:
            if (v == nullptr) return 0;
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
            if (HWND root = GetAncestor(hwnd, GA_ROOT); root != nullptr && root != hwnd)
                return SendMessageA(root, msg, wp, lp);
            break;
        default: break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The status bar answers WM_GETTEXT with its owner-drawn panel's text, for the probe and for
// screen readers. The bar is a Unicode window, so the text goes out as UTF-16.
LRESULT CALLBACK status_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
    const auto* text = reinterpret_cast<const std::string*>(data);
    if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(widen(*text).size());
    if (msg == WM_GETTEXT) {
        if (wp == 0 || lp == 0) return 0;
        const std::wstring w = widen(*text);
        const std::size_t n = std::min<std::size_t>(w.size(), wp - 1);
        if (IsWindowUnicode(hwnd)) {
            wchar_t* out = reinterpret_cast<wchar_t*>(lp);
            std::copy_n(w.data(), n, out);
            out[n] = L'\0';
        } else {
            char* out = reinterpret_cast<char*>(lp);
            const std::size_t m = std::min<std::size_t>(text->size(), wp - 1);
            std::copy_n(text->data(), m, out);
            out[m] = '\0';
            return static_cast<LRESULT>(m);
        }
        return static_cast<LRESULT>(n);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, std::string title)
    : instance_(instance), title_(std::move(title)) {}

MainWindow::~MainWindow() {
    if (hwnd_ != nullptr && !destroyed_) DestroyWindow(hwnd_);
    if (application_ != nullptr) DestroyWindow(application_);
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT MainWindow::Font(const char* face, int points, bool bold, bool upward) {
    const std::string key = std::string(face) + "/" + std::to_string(points) + (bold ? "b" : "") +
                            (upward ? "u" : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points, 96, 72);  // the layout's sizes are points at 96 dpi
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    if (upward) lf.lfEscapement = lf.lfOrientation = 900;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    HFONT f = CreateFontIndirectA(&lf);
    fonts_[key] = f;
    return f;
}

bool MainWindow::Create() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MainWindow::WindowProc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconA(instance_, "MAINICON");
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance_, "MAINICON", IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = main_window_class;
    if (RegisterClassExA(&wc) == 0) return false;

    WNDCLASSEXA vc{};
    vc.cbSize = sizeof vc;
    vc.lpfnWndProc = view_proc;
    vc.hInstance = instance_;
    vc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    vc.lpszClassName = view_class;
    if (RegisterClassExA(&vc) == 0) return false;
    if (!register_log_view(instance_)) return false;

    // The taskbar names the program by its application title, not by the window's caption: a
    // window of no size carries the title and the taskbar button, and owns the main window.
    WNDCLASSEXA ac{};
    ac.cbSize = sizeof ac;
    ac.lpfnWndProc = application_proc;
    ac.hInstance = instance_;
    ac.hIcon = wc.hIcon;
    ac.hIconSm = wc.hIconSm;
    ac.lpszClassName = application_class;
    if (RegisterClassExA(&ac) == 0) return false;
    application_ = CreateWindowExA(0, application_class, title_.c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                   nullptr, nullptr, instance_, nullptr);
    if (application_ == nullptr) return false;

    RECT r{0, 0, client_width, client_height};
    AdjustWindowRectEx(&r, window_style, FALSE, window_ex_style);
    window_width_ = r.right - r.left;
    window_height_ = r.bottom - r.top;
    window_caption_ = "Quorvath Bootloader";
    ui_font_ = Font("Tahoma", 8, false);

    hwnd_ = CreateWindowExA(window_ex_style, main_window_class, window_caption_.c_str(),
                            window_style | WS_CLIPCHILDREN, 234, 120, window_width_,
                            window_height_, application_, nullptr, instance_, this);
    if (hwnd_ == nullptr) return false;
    BuildControls();
    return true;
}

void MainWindow::BuildControls() {
    tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               hwnd_, nullptr, instance_, nullptr);
    std::map<int, Visual*> visual_of;
    for (const Spec& s : layout) {
        HWND parent = s.parent == 0 ? hwnd_ : children_.at(s.parent);
        Visual* parent_visual = s.parent == 0 ? nullptr : visual_of[s.parent];
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ((s.flags & f_hidden) ? 0 : WS_VISIBLE);
        HMENU menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id));
        HFONT font = s.face != nullptr ? Font(s.face, s.points, s.bold, s.flags & f_upward) : nullptr;
        HWND h = nullptr;
        switch (s.kind) {
            case Kind::panel:
            case Kind::box:
            case Kind::label:
            case Kind::lamp_off:
            case Kind::lamp_on:
            case Kind::progress: {
                auto v = std::make_unique<Visual>();
                v->kind = s.kind;
                v->parent = parent_visual;
                v->own_colour = (s.flags & f_colour) != 0;
                v->colour = s.colour;
                v->rounded = (s.flags & f_rounded) != 0;
                v->font = font;
                v->text_colour = s.colour;
                v->wrap = (s.flags & f_wrap) != 0;
                v->upward = (s.flags & f_upward) != 0;
                if (s.kind == Kind::panel || s.kind == Kind::box) style |= WS_CLIPCHILDREN;
                int w = s.w, hgt = s.h;
                if (s.kind == Kind::label && !v->wrap && !v->upward) {
                    // Single-line labels size themselves to their text, as the design's do.
                    HDC dc = GetDC(hwnd_);
                    HGDIOBJ old = SelectObject(dc, font);
                    SIZE sz{};
                    GetTextExtentPoint32A(dc, s.text, lstrlenA(s.text), &sz);
                    SelectObject(dc, old);
                    ReleaseDC(hwnd_, dc);
                    w = sz.cx + 2;
                    hgt = sz.cy;
                }
                h = CreateWindowExA(0, view_class, s.text, style, s.x, s.y, w, hgt, parent, menu,
                                    instance_, v.get());
                visual_of[s.id] = v.get();
                visuals_.push_back(std::move(v));
                break;
            }
            case Kind::button:
                h = CreateWindowExA(0, "BUTTON", s.text,
                                    style | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, s.x, s.y,
                                    s.w, s.h, parent, menu, instance_, nullptr);
                break;
            case Kind::memo:
                h = create_log_view(instance_, parent, s.id, s.x, s.y, s.w, s.h, style, s.colour);
                break;
            case Kind::combo:
                h = CreateWindowExA(0, "COMBOBOX", "",
                                    style | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST |
                                        CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                    s.x, s.y, s.w, s.h, parent, menu, instance_, nullptr);
                // The selection field is 22 pixels high with its frame, whatever the font.
                SendMessageA(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 18);
                SendMessageA(h, CB_SETITEMHEIGHT, 0, 16);
                break;
            case Kind::radio:
                h = CreateWindowExA(0, "BUTTON", s.text, style | BS_AUTORADIOBUTTON, s.x, s.y,
                                    s.w, s.h, parent, menu, instance_, nullptr);
                break;
            case Kind::check:
                h = CreateWindowExA(0, "BUTTON", s.text, style | BS_AUTOCHECKBOX, s.x, s.y, s.w,
                                    s.h, parent, menu, instance_, nullptr);
                break;
        }
        if (h == nullptr) throw std::runtime_error("cannot create the window's controls");
        if (font != nullptr) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (s.flags & f_checked) SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        children_[s.id] = h;
        if ((s.kind == Kind::lamp_off || s.kind == Kind::lamp_on) && tooltip_ != nullptr) {
            static const char* const hints[] = {"Connected", "Received Data", "Transmitted Data"};
            const int lamp = (s.id - (s.kind == Kind::lamp_on ? id_ConnectedOn : id_ConnectedOff));
            TTTOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = parent;
            ti.uId = reinterpret_cast<UINT_PTR>(h);
            ti.lpszText = const_cast<char*>(hints[lamp]);
            SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    for (int lamp = 0; lamp < 3; ++lamp)
        if (Visual* off = visual_of[id_ConnectedOff + lamp]) off->lit_lamp = visual_of[id_ConnectedOn + lamp];
    for (const Spec& s : layout) {
        for (Control c : {Control::ButtonSetupPort, Control::ButtonConnect, Control::ButtonOpenHex,
                          Control::ButtonStartBootloader, Control::AdvGlowButton1,
                          Control::AdvReflectionLabel1, Control::CheckBoxClose, Control::JvLabel6,
                          Control::JvLabel7})
            if (id_of(c) == s.id) captions_[c] = s.text;
    }

    HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_StatusBar1)),
                                  instance_, nullptr);
    if (status == nullptr) throw std::runtime_error("cannot create the status bar");
    children_[id_StatusBar1] = status;
    SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font_), FALSE);
    SendMessageA(status, SB_SETMINHEIGHT, 19, 0);
    int parts[] = {368};
    SendMessageA(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    SendMessageA(status, SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
    SetWindowSubclass(status, status_subclass, 1, reinterpret_cast<DWORD_PTR>(&status_text_));
    SendMessageA(status, WM_SIZE, 0, 0);
}

HWND MainWindow::Child(Control c) const {
    if (destroyed_) return nullptr;
    auto it = children_.find(id_of(c));
    return it == children_.end() ? nullptr : it->second;
}

Visual* MainWindow::VisualOf(Control c) const {
    HWND h = Child(c);
    if (h == nullptr) return nullptr;
    for (const auto& v : visuals_)
        if (v->hwnd == h) return v.get();
    return nullptr;
}

void MainWindow::Show(int show_command) {
    if (hwnd_ == nullptr || destroyed_) return;
    if (application_ != nullptr) ShowWindow(application_, SW_SHOWNOACTIVATE);
    ShowWindow(hwnd_, show_command);
    UpdateWindow(hwnd_);
}

void MainWindow::Run(const std::function<void()>& handler) {
    ++handler_depth_;
    dispatch_event(*this, handler);
    --handler_depth_;
    if (handler_depth_ == 0 && close_pending_) DestroyNow();
}

void MainWindow::DeliverSerialEvents(unsigned events) {
    // SendMessage blocks the port's thread until the window thread has run the lamp handlers.
    if (HWND h = hwnd_; h != nullptr && !destroyed_)
        SendMessageA(h, msg_serial_events, events, 0);
}

void MainWindow::DestroyNow() {
    close_pending_ = false;
    if (hwnd_ != nullptr && !destroyed_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK MainWindow::application_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SETFOCUS:
            // The taskbar button activates this window; the user works in the main window.
            if (HWND main = FindWindowA(main_window_class, nullptr); main != nullptr && IsWindowEnabled(main))
                SetFocus(main);
            return 0;
        case WM_CLOSE:
            // Close from the taskbar button's menu: a close request of the main window.
            if (HWND main = FindWindowA(main_window_class, nullptr)) PostMessageA(main, WM_CLOSE, 0, 0);
            return 0;
        default: break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) return DefWindowProcA(hwnd, msg, wp, lp);
    return self->HandleMessage(msg, wp, lp);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    TTessel* t = tessel_;
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) == BN_CLICKED && t != nullptr) {
                switch (LOWORD(wp)) {
                    case id_ButtonConnect: Run([t] { t->ButtonConnectClick(); }); return 0;
                    case id_ButtonOpenHex: Run([t] { t->ButtonOpenHexClick(); }); return 0;
                    case id_ButtonStartBootloader:
                        Run([t] { t->ButtonStartBootloaderClick(); });
                        return 0;
                    case id_AdvGlowButton1: Run([t] { t->AdvGlowButton1Click(); }); return 0;
                    default: break;
                }
            }
            break;
        case WM_TIMER:
            if (wp == lamp_timer_id) {
                KillTimer(hwnd_, lamp_timer_id);
                lamp_timer_running_ = false;
                RepaintLamps();
                return 0;
            }
            if (wp == timer_id && timer_enabled_ && t != nullptr) {
                Run([t] { t->Timer1Timer(); });
                return 0;
            }
            break;
        case WM_DROPFILES:
            if (t != nullptr) {
                const auto drop = static_cast<DropHandle>(wp);
                Run([t, drop] { t->WMDropFiles(drop); });
            } else {
                DragFinish(reinterpret_cast<HDROP>(wp));
            }
            return 0;
        case WM_COPYDATA: {
            const auto* cd = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            if (cd == nullptr || cd->dwData != copydata_drop || cd->cbData < sizeof(DROPFILES))
                break;
            HGLOBAL mem = GlobalAlloc(GHND, cd->cbData + 2);  // ends in NULs even if cut short
            if (mem == nullptr) return FALSE;
            std::memcpy(GlobalLock(mem), cd->lpData, cd->cbData);
            GlobalUnlock(mem);
            if (!PostMessageA(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0)) {
                GlobalFree(mem);
                return FALSE;
            }
            return TRUE;
        }
        case msg_serial_events:
            if (t != nullptr) {
                if (wp & serial_event_rx_char) Run([t] { t->ComLedRxChange(true); });
                if (wp & serial_event_tx_empty) Run([t] { t->ComLedTxChange(false); });
            }
            return 0;
        case msg_query_value:
            switch (wp) {
                case query_window_tag: return window_tag_;
                case query_timer_enabled: return timer_enabled_ ? 1 : 0;
                case query_family_index: return family_index_;
                case query_close_checked: return close_checked_ ? 1 : 0;
                case query_upload_tag: return GetTag(Control::ButtonStartBootloader);
                case query_activity_tag: return GetTag(Control::AdvGlowButton1);
                case query_progress_step: return progress_step;
                default: return -1;
            }
        case WM_DRAWITEM:
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mi->CtlType == ODT_COMBOBOX) {
                mi->itemHeight = 18;  // the field is then 22 pixels high
                return TRUE;
            }
            break;
        }
        case WM_SIZE:
            if (HWND s = children_.count(id_StatusBar1) ? children_[id_StatusBar1] : nullptr)
                SendMessageA(s, WM_SIZE, 0, 0);
            return 0;
        case WM_SYSCOMMAND:
            // Minimised, the program goes to its taskbar button, which brings it back.
            if ((wp & 0xFFF0) == SC_MINIMIZE && application_ != nullptr) {
                ShowWindow(application_, SW_MINIMIZE);
                return 0;
            }
            break;
        case WM_CLOSE: {
            bool may_close = true;
            if (t != nullptr) Run([t, &may_close] { may_close = t->CloseRequest(); });
            if (may_close) CloseWindow();
            return 0;
        }
        case WM_DESTROY:
            destroyed_ = true;
            KillTimer(hwnd_, timer_id);
            KillTimer(hwnd_, lamp_timer_id);
            lamp_timer_running_ = false;
            timer_enabled_ = false;
            tessel_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

void MainWindow::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    if (item.CtlID == static_cast<UINT>(id_StatusBar1)) {
        // The owner-drawn panel: grey Tahoma, the text at left + 2, top + 4, clipped.
        HGDIOBJ old = SelectObject(dc, ui_font_);
        SetTextColor(dc, grey);
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutA(dc, rc.left + 2, rc.top + 4, ETO_CLIPPED, &rc, status_text_.c_str(),
                    static_cast<UINT>(status_text_.size()), nullptr);
        SelectObject(dc, old);
        return;
    }
    if (item.CtlID == static_cast<UINT>(id_MCUComboBox)) {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        fill(dc, rc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (item.itemID == static_cast<UINT>(-1)) return;
        const LRESULT n = SendMessageA(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        if (n == CB_ERR) return;
        std::string html(static_cast<std::size_t>(n) + 1, '\0');
        SendMessageA(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(html.data()));
        html.resize(static_cast<std::size_t>(n));
        const std::string text = html_plain_text(html);
        HGDIOBJ old = SelectObject(dc, ui_font_);
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : grey);
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
    }
}

// --- logs ----------------------------------------------------------------------------------

void MainWindow::AppendHistoryLine(const std::string& line) {
    if (!destroyed_) log_view_append(children_[id_MemoHistoryWindow], line);
}

void MainWindow::AppendTerminalLine(const std::string& line) {
    if (!destroyed_) log_view_append(children_[id_MemoTerminalWindow], line);
}

void MainWindow::ClearTerminal() {
    if (!destroyed_) log_view_clear(children_[id_MemoTerminalWindow]);
}

// --- controls ------------------------------------------------------------------------------

void MainWindow::SetCaption(Control c, const std::string& text) {
    captions_[c] = text;
    HWND h = Child(c);
    if (h == nullptr) return;
    SetWindowTextA(h, text.c_str());
    Visual* v = VisualOf(c);
    if (v != nullptr && v->kind == Kind::label && !v->wrap && !v->upward) {
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, v->font);
        SIZE sz{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        SetWindowPos(h, nullptr, 0, 0, sz.cx + 2, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(GetParent(h), nullptr, FALSE);
    }
}

std::string MainWindow::GetCaption(Control c) const {
    auto it = captions_.find(c);
    return it == captions_.end() ? std::string() : it->second;
}

void MainWindow::SetEnabled(Control c, bool enabled) {
    if (HWND h = Child(c)) EnableWindow(h, enabled ? TRUE : FALSE);
}

bool MainWindow::IsEnabled(Control c) const {
    HWND h = Child(c);
    return h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_DISABLED) == 0;
}

void MainWindow::SetTag(Control c, int tag) { tags_[c] = tag; }

int MainWindow::GetTag(Control c) const {
    auto it = tags_.find(c);
    return it == tags_.end() ? 0 : it->second;
}

void MainWindow::RepaintLamps() {
    for (const auto& v : visuals_)
        if (v->lit_lamp != nullptr && v->drawn_lit != v->lit_lamp->lit_shown)
            InvalidateRect(v->hwnd, nullptr, FALSE);
}

void MainWindow::SetVisible(Control c, bool visible) {
    HWND h = Child(c);
    if (h == nullptr) return;
    if (Visual* v = VisualOf(c); v != nullptr && v->kind == Kind::lamp_on) {
        // Shown and hidden windows cost about a millisecond each under wine, and the lamps
        // change on every serial event: the unlit lamp draws the lit picture instead.
        // Each repaint costs about half a millisecond there too, so the screen catches up on a
        // short period, however fast the lamps change.
        v->lit_shown = visible;
        if (!lamp_timer_running_ && hwnd_ != nullptr)
            lamp_timer_running_ = SetTimer(hwnd_, lamp_timer_id, lamp_period_ms, nullptr) != 0;
        if (!lamp_timer_running_) RepaintLamps();
        return;
    }
    // The lamps are set on every serial notification, mostly to the state they have; under
    // wine even an idle ShowWindow costs a round trip to the X server.
    const bool shown = (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != visible) ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
}

bool MainWindow::IsVisible(Control c) const {
    if (const Visual* v = VisualOf(c); v != nullptr && v->kind == Kind::lamp_on) return v->lit_shown;
    // The control's own flag: the window as a whole is still hidden while it is being created.
    HWND h = Child(c);
    return h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

int MainWindow::GetLeft(Control c) const {
    const Spec* s = spec_of(id_of(c));
    return s != nullptr ? s->x : 0;
}

int MainWindow::GetWidth(Control c) const {
    const Spec* s = spec_of(id_of(c));
    return s != nullptr ? s->w : 0;
}

void MainWindow::SetGroupBoxLook(Control c, std::uint32_t colour) {
    if (Visual* v = VisualOf(c)) {
        v->own_look = true;
        v->own_colour = true;
        v->colour = static_cast<COLORREF>(colour);
        RedrawWindow(v->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void MainWindow::SetGroupBoxColour(Control c, std::uint32_t colour) {
    if (Visual* v = VisualOf(c)) {
        v->own_colour = true;
        v->colour = static_cast<COLORREF>(colour);
        RedrawWindow(v->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

bool MainWindow::IsChecked(Control c) const { return c == Control::CheckBoxClose && close_checked_; }

void MainWindow::SetChecked(Control c, bool checked) {
    if (c != Control::CheckBoxClose) return;
    close_checked_ = checked;
    if (HWND h = Child(c)) SendMessageA(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- the window ----------------------------------------------------------------------------

int MainWindow::GetWindowWidth() const { return window_width_; }

void MainWindow::SetWindowWidth(int width) {
    window_width_ = width;
    if (hwnd_ != nullptr && !destroyed_)
        SetWindowPos(hwnd_, nullptr, 0, 0, width, window_height_,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int MainWindow::GetWindowTag() const { return window_tag_; }
void MainWindow::SetWindowTag(int tag) { window_tag_ = tag; }
std::string MainWindow::GetWindowCaption() const { return window_caption_; }

void MainWindow::SetWindowCaption(const std::string& caption) {
    window_caption_ = caption;
    if (hwnd_ != nullptr && !destroyed_) SetWindowTextA(hwnd_, caption.c_str());
}

// --- lists ---------------------------------------------------------------------------------

int MainWindow::GetFamilyIndex() const { return family_index_; }

void MainWindow::SetFamilyIndex(int index) {
    family_index_ = index < -1 || index > 3 ? -1 : index;
    for (int i = 0; i < 4; ++i) {
        auto it = children_.find(family_radios[i]);
        if (it != children_.end() && !destroyed_)
            SendMessageA(it->second, BM_SETCHECK, i == family_index_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void MainWindow::SetMcuItems(const std::vector<std::string>& items, int selected) {
    if (destroyed_) return;
    HWND combo = children_[id_MCUComboBox];
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::string MainWindow::GetPortText() const { return {}; }
int MainWindow::GetBaudIndex() const { return -1; }

// --- progress bar --------------------------------------------------------------------------

void MainWindow::RepaintProgress() {
    if (!destroyed_) InvalidateRect(children_[id_ProgressBar1], nullptr, FALSE);
}

void MainWindow::SetProgressMax(int max) {
    for (auto& v : visuals_)
        if (v->kind == Kind::progress) {
            v->max = std::max(max, 0);
            v->position = std::min(v->position, v->max);
        }
    RepaintProgress();
}

int MainWindow::GetProgressMax() const {
    for (const auto& v : visuals_)
        if (v->kind == Kind::progress) return v->max;
    return 0;
}

void MainWindow::SetProgressPosition(int position) {
    for (auto& v : visuals_)
        if (v->kind == Kind::progress) v->position = std::clamp(position, 0, v->max);
    RepaintProgress();
}

int MainWindow::GetProgressPosition() const {
    for (const auto& v : visuals_)
        if (v->kind == Kind::progress) return v->position;
    return 0;
}

void MainWindow::StepProgress() { SetProgressPosition(GetProgressPosition() + progress_step); }

// --- status bar ----------------------------------------------------------------------------

void MainWindow::SetStatusText(const std::string& text) {
    status_text_ = text;
    if (!destroyed_) InvalidateRect(children_[id_StatusBar1], nullptr, TRUE);
}

std::string MainWindow::GetStatusText() const { return status_text_; }

int MainWindow::StatusBarWidth() const {
    if (destroyed_) return 0;
    RECT r{};
    GetWindowRect(children_.at(id_StatusBar1), &r);
    return r.right - r.left;
}

int MainWindow::StatusTextWidth(const std::string& text) const {
    if (destroyed_) return 0;
    HWND status = children_.at(id_StatusBar1);
    HDC dc = GetDC(status);
    HGDIOBJ old = SelectObject(dc, ui_font_);
    SIZE sz{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    return sz.cx;
}

// --- timer ---------------------------------------------------------------------------------

void MainWindow::SetTimerEnabled(bool enabled) {
    timer_enabled_ = enabled;
    if (hwnd_ == nullptr || destroyed_) return;
    // SetTimer on a running timer replaces it, so a restart begins a fresh period.
    if (enabled)
        SetTimer(hwnd_, timer_id, 15, nullptr);
    else
        KillTimer(hwnd_, timer_id);
}

bool MainWindow::IsTimerEnabled() const { return timer_enabled_; }

// --- dialogs -------------------------------------------------------------------------------

bool MainWindow::ExecuteOpenDialog() {
    std::vector<char> file(32768, '\0');
    const std::size_t n = std::min(dialog_file_name_.size(), file.size() - 1);
    std::copy_n(dialog_file_name_.data(), n, file.data());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = destroyed_ ? nullptr : hwnd_;
    ofn.lpstrFilter = "HEX files\0*.hex\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = dialog_initial_dir_.empty() ? nullptr : dialog_initial_dir_.c_str();
    ofn.lpstrDefExt = "hex";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn)) return false;
    dialog_file_name_ = file.data();
    return true;
}

std::string MainWindow::GetOpenDialogFileName() const { return dialog_file_name_; }
void MainWindow::SetOpenDialogFileName(const std::string& name) { dialog_file_name_ = name; }
std::string MainWindow::GetOpenDialogInitialDir() const { return dialog_initial_dir_; }
void MainWindow::SetOpenDialogInitialDir(const std::string& dir) { dialog_initial_dir_ = dir; }

void MainWindow::ShowWarning(const std::string& text) {
    MessageBoxA(destroyed_ ? nullptr : hwnd_, text.c_str(), title_.c_str(), MB_ICONWARNING | MB_OK);
}

void MainWindow::ShowMessage(const std::string& text) {
    MessageBoxA(destroyed_ ? nullptr : hwnd_, text.c_str(), title_.c_str(), MB_OK);
}

void MainWindow::ShowErrorDialog(const std::string& text) {
    MessageBoxA(destroyed_ ? nullptr : hwnd_, text.c_str(), title_.c_str(), MB_ICONERROR | MB_OK);
}

void MainWindow::ShowTaskDialog(const std::string& content, const std::string& expanded) {
    const std::wstring wcontent = widen(content);
    const std::wstring wexpanded = widen(expanded);
    TASKDIALOGCONFIG cfg{};
    cfg.cbSize = sizeof cfg;
    cfg.hwndParent = destroyed_ ? nullptr : hwnd_;
    cfg.hInstance = instance_;
    cfg.dwCommonButtons = TDCBF_OK_BUTTON;
    cfg.pszWindowTitle = L"Success";
    cfg.pszMainInstruction = L"Reset MCU.";
    cfg.pszContent = wcontent.c_str();
    cfg.pszExpandedInformation = wexpanded.c_str();
    cfg.pszExpandedControlText = L"Hide details";
    cfg.pszCollapsedControlText = L"Show details";
    int button = 0;
    if (FAILED(TaskDialogIndirect(&cfg, &button, nullptr, nullptr))) {
        // Without the task dialog the report still reaches the user.
        const std::string text = "Reset MCU.\n\n" + content + "\n\n" + expanded;
        MessageBoxA(cfg.hwndParent, text.c_str(), "Success", MB_OK);
    }
}

// --- event loop ----------------------------------------------------------------------------

void MainWindow::ProcessMessages() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // The outer loop must still see it and end the program.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void MainWindow::CloseWindow() {
    // Never destroy the window under a running handler: the outermost one closes it on return.
    close_pending_ = true;
    if (handler_depth_ == 0) DestroyNow();
}

// --- program and system --------------------------------------------------------------------

std::string MainWindow::ExePath() const {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

std::vector<std::string> MainWindow::CommandLineArgs() const {
    std::vector<std::string> args;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) return args;
    for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

bool MainWindow::ReadFileVersion(const std::string& path, std::uint32_t& ms,
                                 std::uint32_t& ls) const {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<char> block(size);  // released on every path
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    ms = info->dwFileVersionMS;
    ls = info->dwFileVersionLS;
    return true;
}

void MainWindow::AcceptDroppedFiles() {
    if (hwnd_ != nullptr && !destroyed_) DragAcceptFiles(hwnd_, TRUE);
}

unsigned MainWindow::DropCount(DropHandle drop) {
    return DragQueryFileA(reinterpret_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
}

std::string MainWindow::DropName(DropHandle drop, unsigned index) {
    char buf[260] = {};
    DragQueryFileA(reinterpret_cast<HDROP>(drop), index, buf, sizeof buf);
    return std::string(buf);
}

void MainWindow::DropFinish(DropHandle drop) { DragFinish(reinterpret_cast<HDROP>(drop)); }

}  // namespace flintwise::win
