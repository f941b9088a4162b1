// The Win32 main window of Flintwise.exe: building it and its controls, and its window procedure.
#include "platform/win/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "platform/win/drop_block.h"
#include "platform/win/layout_table.h"
#include "platform/win/log_view.h"
#include "platform/win/painted_controls.h"
#include "platform/win/serial/win32_serial_port.h"
#include "platform/win/utf8_text.h"
#include "ui/event_dispatch.h"
#include "ui/tessel.h"

namespace flintwise::win {

// The drop block taken from WM_COPYDATA is handed on as the memory of a WM_DROPFILES handle, so
// the header size the block reader works with must equal the system's DROPFILES; the build stops
// if the two differ.
static_assert(sizeof(DROPFILES) == drop_header_size);

MainWindow::MainWindow(HINSTANCE instance, std::string title)
    : instance_(instance), title_(std::move(title)) {}

// The main window is destroyed only if WM_DESTROY has not yet run for it. The application window
// is destroyed unless LeaveApplicationWindowToExit has cleared application_.
MainWindow::~MainWindow() {
    if (hwnd_ != nullptr && !destroyed_) DestroyWindow(hwnd_);
    if (application_ != nullptr) DestroyWindow(application_);
    // The fonts are deleted only after the windows that were given them by WM_SETFONT are gone.
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

// Returns one cached font per face, size, weight and direction, shared by every control that asks.
// The key spells these out, e.g. "Tahoma/8" or "Tahoma/8bu" for bold and upward. The HFONT stays
// owned by fonts_.
HFONT MainWindow::Font(const char* face, int points, bool bold, bool upward) {
    const std::string key = std::string(face) + "/" + std::to_string(points) + (bold ? "b" : "") +
                            (upward ? "u" : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    LOGFONTA lf{};
    // A negative height selects by character height, not cell height. For example, 8 points gives
    // MulDiv(8, 96, 72) = 10.67, rounded to 11, so the height is -11.
    lf.lfHeight = -MulDiv(points, 96, 72);  // the layout's sizes are points at 96 dpi
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // Escapement and orientation are in tenths of a degree: 900 turns the text 90 degrees, so it
    // runs from bottom to top.
    if (upward) lf.lfEscapement = lf.lfOrientation = 900;
    // Truncates a longer face name to LF_FACESIZE - 1 characters, keeping the terminator.
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    HFONT f = CreateFontIndirectA(&lf);
    fonts_[key] = f;
    return f;
}

// Registers the main, view, log view and application classes, then creates the application window
// and the main window owned by it, then the controls. A failed registration or window returns
// false; a failed control throws from BuildControls instead. A second call fails here because the
// class is already registered.
bool MainWindow::Create() {
    // Unicode windows, so that a caption or a name outside the ANSI code page shows as it is.
    const std::wstring main_class = to_wide(main_window_class);
    const std::wstring app_class = to_wide(application_class);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &MainWindow::WindowProc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconA(instance_, "MAINICON");
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance_, "MAINICON", IMAGE_ICON, 16, 16, 0));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is the system-colour brush convention of a window class.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = main_class.c_str();
    if (RegisterClassExW(&wc) == 0) return false;

    if (!register_view_class(instance_)) return false;
    if (!register_log_view(instance_)) return false;

    // The taskbar names the program by its application title, not by the window's caption: a
    // window of no size carries the title and the taskbar button, and owns the main window.
    WNDCLASSEXW ac{};
    ac.cbSize = sizeof ac;
    // This class has no creation parameter; the object is attached through GWLP_USERDATA once the
    // window exists.
    ac.lpfnWndProc = application_proc;
    ac.hInstance = instance_;
    ac.hIcon = wc.hIcon;
    ac.hIconSm = wc.hIconSm;
    ac.lpszClassName = app_class.c_str();
    if (RegisterClassExW(&ac) == 0) return false;
    // The window has no size but has a caption and a system menu, so it gets the taskbar button
    // and the system menu's Close.
    application_ = CreateWindowExW(0, app_class.c_str(), to_wide(title_).c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                                   nullptr, nullptr, instance_, nullptr);
    if (application_ == nullptr) return false;
    // The session's end reaches this window too, also once the main window is gone.
    SetWindowLongPtrW(application_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    // Turns the layout's client size into the outer window size, so that the client area is
    // exactly client_width by client_height.
    RECT r{0, 0, client_width, client_height};
    AdjustWindowRectEx(&r, window_style, FALSE, window_ex_style);
    window_width_ = r.right - r.left;
    window_height_ = r.bottom - r.top;
    window_caption_ = "Quorvath Bootloader";
    // Used for the status bar and the combo box's owner-drawn items.
    ui_font_ = Font("Tahoma", 8, false);

    // Passing this lets WindowProc bind the object at WM_NCCREATE. Owning the main window by
    // application_ keeps the main window off the taskbar.
    hwnd_ = CreateWindowExW(window_ex_style, main_class.c_str(), to_wide(window_caption_).c_str(),
                            window_style | WS_CLIPCHILDREN, 234, 120, window_width_,
                            window_height_, application_, nullptr, instance_, this);
    if (hwnd_ == nullptr) return false;
    BuildControls();
    return true;
}

// Walks layout() in order, so a spec's parent must come before it. children_ maps ids to handles;
// visual_of maps the ids of painted kinds to their Visual. A control that cannot be created throws
// std::runtime_error, which reaches WinMain's handler.
void MainWindow::BuildControls() {
    tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               hwnd_, nullptr, instance_, nullptr);
    std::map<int, Visual*> visual_of;
    for (const Spec& s : layout()) {
        // at() throws std::out_of_range if the parent id has not been created yet.
        HWND parent = s.parent == 0 ? hwnd_ : children_.at(s.parent);
        // A parent that is not a painted kind gets a null entry here, so the Visual has no parent
        // Visual.
        Visual* parent_visual = s.parent == 0 ? nullptr : visual_of[s.parent];
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ((s.flags & f_hidden) ? 0 : WS_VISIBLE);
        HMENU menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id));
        HFONT font = s.face != nullptr ? Font(s.face, s.points, s.bold, s.flags & f_upward) : nullptr;
        const std::wstring text = to_wide(s.text != nullptr ? s.text : "");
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
                // Panels and boxes clip their children, so painting their background does not
                // paint over the controls inside them.
                if (s.kind == Kind::panel || s.kind == Kind::box) style |= WS_CLIPCHILDREN;
                int w = s.w, hgt = s.h;
                // Wrapped and upward labels keep the layout's size. A single-line label whose text
                // measures 40 by 13 pixels becomes a 42 by 13 window.
                if (s.kind == Kind::label && !v->wrap && !v->upward) {
                    // Single-line labels size themselves to their text, as the design's do.
                    HDC dc = GetDC(hwnd_);
                    // The old object is put back before the DC is released, so the main window's
                    // DC is left as it was found.
                    HGDIOBJ old = SelectObject(dc, font);
                    SIZE sz{};
                    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
                    SelectObject(dc, old);
                    ReleaseDC(hwnd_, dc);
                    w = sz.cx + 2;
                    hgt = sz.cy;
                }
                h = CreateWindowExW(0, view_class, text.c_str(), style, s.x, s.y, w, hgt, parent,
                                    menu, instance_, v.get());
                // Recorded for the parent lookups below and for pairing the lamps.
                visual_of[s.id] = v.get();
                visuals_.push_back(std::move(v));
                break;
            }
            case Kind::button:
                h = CreateWindowExW(0, L"BUTTON", text.c_str(),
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
                // With CBS_OWNERDRAWFIXED, index 0 sets the height of every list item, while -1
                // above sets the selection field.
                SendMessageA(h, CB_SETITEMHEIGHT, 0, 16);
                break;
            case Kind::radio:
                h = CreateWindowExW(0, L"BUTTON", text.c_str(), style | BS_AUTORADIOBUTTON, s.x, s.y,
                                    s.w, s.h, parent, menu, instance_, nullptr);
                break;
            case Kind::check:
                h = CreateWindowExW(0, L"BUTTON", text.c_str(), style | BS_AUTOCHECKBOX, s.x, s.y, s.w,
                                    s.h, parent, menu, instance_, nullptr);
                break;
        }
        // Create's caller sees an exception here, not false.
        if (h == nullptr) throw std::runtime_error("cannot create the window's controls");
        // FALSE asks for no redraw now; the control paints with the font when it is next painted.
        if (font != nullptr) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Gives radio buttons and check boxes their initial state from the layout.
        if (s.flags & f_checked) SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        children_[s.id] = h;
        // The lamp's index is its id's offset from the first lamp of its kind, so the three ids of
        // each kind must be consecutive in the order of hints. For example, id_ConnectedOff + 2
        // gets "Transmitted Data".
        if ((s.kind == Kind::lamp_off || s.kind == Kind::lamp_on) && tooltip_ != nullptr) {
            static const char* const hints[] = {"Connected", "Received Data", "Transmitted Data"};
            const int lamp = (s.id - (s.kind == Kind::lamp_on ? id_ConnectedOn : id_ConnectedOff));
            TTTOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            // uId is the lamp's own handle. TTF_SUBCLASS lets the tooltip watch the lamp's mouse
            // messages itself, so no relaying is needed here.
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = parent;
            ti.uId = reinterpret_cast<UINT_PTR>(h);
            ti.lpszText = const_cast<char*>(hints[lamp]);
            SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    // Links each off-lamp's Visual to the on-lamp's Visual at the same offset. If a lamp is
    // missing, visual_of yields null and the pair is skipped.
    for (int lamp = 0; lamp < 3; ++lamp)
        if (Visual* off = visual_of[id_ConnectedOff + lamp]) off->lit_lamp = visual_of[id_ConnectedOn + lamp];
    // Seeds captions_ with the layout text of these controls, so GetCaption can answer from
    // memory.
    for (const Spec& s : layout()) {
        for (Control c : {Control::ButtonSetupPort, Control::ButtonConnect, Control::ButtonOpenHex,
                          Control::ButtonStartBootloader, Control::AdvGlowButton1,
                          Control::AdvReflectionLabel1, Control::CheckBoxClose, Control::JvLabel6,
                          Control::JvLabel7})
            if (id_of(c) == s.id) captions_[c] = s.text;
    }

    // Created after the layout, at the bottom of the client area, in its own ANSI class.
    HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_StatusBar1)),
                                  instance_, nullptr);
    if (status == nullptr) throw std::runtime_error("cannot create the status bar");
    children_[id_StatusBar1] = status;
    SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font_), FALSE);
    SendMessageA(status, SB_SETMINHEIGHT, 19, 0);
    // A single part whose right edge is at 368 pixels.
    int parts[] = {368};
    SendMessageA(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    // With SBT_OWNERDRAW the bar sends WM_DRAWITEM to this window, and DrawItem paints
    // status_text_.
    SendMessageA(status, SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
    // The subclass gets the address of status_text_. The member outlives the bar, because the
    // destructor destroys the window before members are destroyed.
    SetWindowSubclass(status, status_subclass, 1, reinterpret_cast<DWORD_PTR>(&status_text_));
    // Makes the bar fit itself to the parent's client width and bottom.
    SendMessageA(status, WM_SIZE, 0, 0);
}

// Once WM_DESTROY has run, every control lookup yields null, not a handle of a destroyed control.
HWND MainWindow::Child(Control c) const {
    if (destroyed_) return nullptr;
    auto it = children_.find(id_of(c));
    return it == children_.end() ? nullptr : it->second;
}

// A linear search over visuals_ for the Visual whose window is the control's handle.
Visual* MainWindow::VisualOf(Control c) const {
    HWND h = Child(c);
    if (h == nullptr) return nullptr;
    for (const auto& v : visuals_)
        if (v->hwnd == h) return v.get();
    return nullptr;
}

// The application window is shown first, without activation, so the taskbar button exists when the
// main window appears. UpdateWindow paints before returning.
void MainWindow::Show(int show_command) {
    if (hwnd_ == nullptr || destroyed_) return;
    if (application_ != nullptr) ShowWindow(application_, SW_SHOWNOACTIVATE);
    ShowWindow(hwnd_, show_command);
    UpdateWindow(hwnd_);
}

// handler_depth_ counts nested handlers, such as a handler whose message pump dispatches another.
// A pending close waits for depth 0: going 1, 2, back to 1 destroys nothing, and only the return
// to 0 calls DestroyNow.
void MainWindow::Run(const std::function<void()>& handler) {
    ++handler_depth_;
    dispatch_event(*this, handler);
    --handler_depth_;
    if (handler_depth_ == 0 && close_pending_) DestroyNow();
}

// hwnd_ is copied before the check so one value is both tested and used. destroyed_ is atomic
// because this runs on the port's thread.
void MainWindow::DeliverSerialEvents(unsigned events) {
    // SendMessage blocks the port's thread until the window thread has run the lamp handlers.
    if (HWND h = hwnd_; h != nullptr && !destroyed_.load())
        SendMessageW(h, msg_serial_events, events, 0);
}

// The flag is set before dispatch, so a nested call from WM_DESTROY or EndSession while the step
// runs does not run it again.
void MainWindow::RunClosingStep() {
    if (closing_step_done_ || !closing_step_) return;
    closing_step_done_ = true;
    dispatch_event(*this, closing_step_);
}

// The flag is cleared first. DestroyWindow sends WM_DESTROY at once, which runs the closing step
// if it has not run, marks the window destroyed and posts the quit message.
void MainWindow::DestroyNow() {
    close_pending_ = false;
    if (hwnd_ != nullptr && !destroyed_) DestroyWindow(hwnd_);
}

// The system may end the process as soon as WM_ENDSESSION returns, so everything is done before
// that. Whatever ran below this message (a dialog's loop, an upload's or the connect wait's
// event processing) is never returned to: a stopped upload would go on to write to the port
// that is closed now. Each top-level window gets the message, and the port's close handles sent
// messages, so the second can arrive inside the first.
void MainWindow::EndSession() {
    if (session_ending_) return;
    session_ending_ = true;
    // The request's answer is ignored: the session ends whatever it says. It runs through Run, so
    // a close it accepts is carried out here, before the closing step.
    if (TTessel* t = tessel_) Run([t] { (void)t->CloseRequest(); });
    RunClosingStep();
    // Dispatched directly, not through Run, because nothing is to follow it but ExitProcess.
    if (session_end_step_) dispatch_event(*this, session_end_step_);
    ExitProcess(0);
}

// With GWLP_USERDATA cleared, application_proc finds no object and a later WM_ENDSESSION does
// nothing. With application_ null, the destructor leaves the window alone.
void MainWindow::LeaveApplicationWindowToExit() {
    if (application_ != nullptr) SetWindowLongPtrW(application_, GWLP_USERDATA, 0);
    application_ = nullptr;
}

// The main window is found by its class, not through the object, so these cases still work after
// the user data is cleared.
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
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            // wp is false when the session's end was cancelled; then nothing runs.
            if (wp) {
                if (auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                    self->EndSession();
            }
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Messages sent before WM_NCCREATE find no user data and go to DefWindowProcW. hwnd_ is set here
// because handlers may use it before CreateWindowExW has returned.
LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->HandleMessage(msg, wp, lp);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Copied once: tessel_ can become null during a handler (WM_DESTROY, SetHandlers(nullptr)).
    // When it is null, events fall through to the default handling.
    TTessel* t = tessel_;
    switch (msg) {
        case WM_COMMAND:
            // Only clicks of these five buttons reach the handlers; radio and check clicks go to
            // DefWindowProcW.
            if (HIWORD(wp) == BN_CLICKED && t != nullptr) {
                switch (LOWORD(wp)) {
                    case id_ButtonSetupPort: Run([t] { t->ButtonSetupPortClick(); }); return 0;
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
                // The lamp timer is killed on its first tick, so it acts as a single delay before
                // the lamps are repainted.
                KillTimer(hwnd_, lamp_timer_id);
                lamp_timer_running_ = false;
                RepaintLamps();
                return 0;
            }
            // timer_enabled_ is checked because KillTimer does not remove a WM_TIMER that is
            // already queued.
            if (wp == timer_id && timer_enabled_ && t != nullptr) {
                Run([t] { t->Timer1Timer(); });
                return 0;
            }
            break;
        case WM_DROPFILES:
            if (t != nullptr) {
                // The handle goes to the handler. Without handlers it is freed here with
                // DragFinish, which also frees the copies posted below.
                const auto drop = static_cast<DropHandle>(wp);
                Run([t, drop] { t->WMDropFiles(drop); });
            } else {
                DragFinish(reinterpret_cast<HDROP>(wp));
            }
            return 0;
        case WM_COPYDATA: {
            // Any process may send this: a block that does not hold together, or lists nothing,
            // is ignored without a word, before the drop code reads a byte of it.
            const auto* cd = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            // Other dwData values go to DefWindowProcW, which answers FALSE.
            if (cd == nullptr || cd->dwData != copydata_drop) break;
            const auto names = read_drop_block(cd->lpData, cd->cbData);
            if (!names || (names->ansi.empty() && names->utf16.empty())) return FALSE;
            // lpData is valid only while the sender waits, so it is copied into movable, zeroed
            // global memory, the form an HDROP takes. Posting WM_DROPFILES lets the sender return
            // before the handler runs. TRUE tells the sender the files were taken.
            HGLOBAL mem = GlobalAlloc(GHND, cd->cbData);
            if (mem == nullptr) return FALSE;
            void* copy = GlobalLock(mem);
            if (copy == nullptr) {
                GlobalFree(mem);
                return FALSE;
            }
            std::memcpy(copy, cd->lpData, cd->cbData);
            GlobalUnlock(mem);
            if (!PostMessageA(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0)) {
                GlobalFree(mem);
                return FALSE;
            }
            return TRUE;
        }
        case msg_serial_events:
            if (t != nullptr) {
                // Both bits can arrive in one message; each lamp change runs as its own handler.
                if (wp & serial_event_rx_char) Run([t] { t->ComLedRxChange(true); });
                if (wp & serial_event_tx_empty) Run([t] { t->ComLedTxChange(false); });
            }
            return 0;
        case msg_query_value:
            // Answers queries for these values by message; an unknown key answers -1.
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
            // TRUE is returned for every owner-drawn item, including those DrawItem does not
            // paint.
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
            // WM_SIZE arrives while the window is being created, before the status bar exists.
            // count() avoids inserting a null entry through operator[].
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
            // may_close stays true when no handlers are set. The request runs as a handler, so a
            // close accepted under its dialog waits for it.
            if (t != nullptr) Run([t, &may_close] { may_close = t->CloseRequest(); });
            if (may_close) CloseWindow();
            return 0;
        }
        // The session's end is never held up nor refused; the settings are kept at its end, which
        // a cancelled end (wp false) does not reach.
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wp) EndSession();
            return 0;
        case WM_DESTROY:
            RunClosingStep();  // destroyed without an accepted close request
            // Set after the closing step, so the step still sees the controls. From then on the
            // port's thread sends nothing.
            destroyed_ = true;
            KillTimer(hwnd_, timer_id);
            KillTimer(hwnd_, lamp_timer_id);
            lamp_timer_running_ = false;
            timer_enabled_ = false;
            // No handler runs for messages that arrive while or after the window is destroyed.
            tessel_ = nullptr;
            // Ends the GetMessageW loop in main.
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Picks the painter by the sending control's id; other owner-drawn items are left unpainted.
void MainWindow::DrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlID == static_cast<UINT>(id_StatusBar1))
        paint_status_panel(item, ui_font_, status_text_);
    else if (item.CtlID == static_cast<UINT>(id_MCUComboBox))
        paint_combo_item(item, ui_font_);
}

}  // namespace flintwise::win
