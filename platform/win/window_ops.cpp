// The window operations of the Win32 main window: its logs, controls, dialogs and the program.
#include "platform/win/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>

#include "core/file_name.h"
#include "platform/win/layout_table.h"
#include "platform/win/log_view.h"
#include "platform/win/painted_controls.h"
#include "platform/win/utf8_text.h"

namespace flintwise::win {

// --- logs ----------------------------------------------------------------------------------

void MainWindow::AppendHistoryLine(const std::string& line) {
    // Once the window is destroyed the line is dropped; the same guard keeps the terminal calls
    // below away from child windows that no longer exist.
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
    // The caption is stored before the window is looked up, so GetCaption returns it even for a
    // control whose window does not exist yet.
    captions_[c] = text;
    HWND h = Child(c);
    if (h == nullptr) return;
    // UTF-8 to UTF-16 never fails here: a malformed byte turns into U+FFFD rather than emptying
    // the caption.
    const std::wstring wide = to_wide(text);
    SetWindowTextW(h, wide.c_str());
    Visual* v = VisualOf(c);
    // Only single-line labels are sized to their text; wrapping or upward labels keep the size the
    // layout gave them.
    if (v != nullptr && v->kind == Kind::label && !v->wrap && !v->upward) {
        HDC dc = GetDC(h);
        // The text is measured in the label's own font so the width matches what is drawn; the old
        // font is put back before the DC is released.
        HGDIOBJ old = SelectObject(dc, v->font);
        SIZE sz{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &sz);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        // Two pixels more than the text width, with the text's height; SWP_NOMOVE keeps the
        // label's place. For example, a 57x15 extent gives a 59x15 label.
        SetWindowPos(h, nullptr, 0, 0, sz.cx + 2, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The parent repaints without erasing, so whatever a wider old caption covered is drawn
        // over again.
        InvalidateRect(GetParent(h), nullptr, FALSE);
    }
}

std::string MainWindow::GetCaption(Control c) const {
    // find rather than operator[], so asking about an unknown control inserts nothing and yields
    // an empty string.
    auto it = captions_.find(c);
    return it == captions_.end() ? std::string() : it->second;
}

void MainWindow::SetEnabled(Control c, bool enabled) {
    if (HWND h = Child(c)) EnableWindow(h, enabled ? TRUE : FALSE);
}

bool MainWindow::IsEnabled(Control c) const {
    HWND h = Child(c);
    // A control without a window reads as disabled.
    return h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_DISABLED) == 0;
}

void MainWindow::SetTag(Control c, int tag) { tags_[c] = tag; }

// A control whose tag was never set reads 0.
int MainWindow::GetTag(Control c) const {
    auto it = tags_.find(c);
    return it == tags_.end() ? 0 : it->second;
}

// A window is invalidated only when its drawn state differs from the wanted state, so a run with
// nothing changed costs nothing.
void MainWindow::RepaintLamps() {
    for (const auto& v : visuals_) {
        if (v->lit_lamp != nullptr && v->drawn_lit != v->lit_lamp->lit_shown)
            InvalidateRect(v->hwnd, nullptr, FALSE);
        if (v->kind == Kind::progress && (v->drawn_position != v->position || v->drawn_max != v->max))
            InvalidateRect(v->hwnd, nullptr, FALSE);
    }
}

// Each repaint costs about half a millisecond under wine, and the lamps and the progress bar
// change on every byte: the screen catches up on a short period, however fast they change.
void MainWindow::RepaintLater() {
    if (hwnd_ == nullptr || destroyed_) return;
    // Only the first change starts the timer; while lamp_timer_running_ is set, later calls return
    // at once and their changes wait for the timer.
    if (!lamp_timer_running_)
        lamp_timer_running_ = SetTimer(hwnd_, lamp_timer_id, lamp_period_ms, nullptr) != 0;
    // If SetTimer fails the lamps are repainted at once, so no change is lost.
    if (!lamp_timer_running_) RepaintLamps();
}

void MainWindow::SetVisible(Control c, bool visible) {
    HWND h = Child(c);
    if (h == nullptr) return;
    // A lit lamp's window is never shown or hidden: lit_shown records the wish and a repaint draws
    // it.
    if (Visual* v = VisualOf(c); v != nullptr && v->kind == Kind::lamp_on) {
        // Shown and hidden windows cost about a millisecond each under wine, and the lamps
        // change on every serial event: the unlit lamp draws the lit picture instead.
        v->lit_shown = visible;
        RepaintLater();
        return;
    }
    // The lamps are set on every serial notification, mostly to the state they have; under
    // wine even an idle ShowWindow costs a round trip to the X server.
    const bool shown = (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
    // SW_SHOWNA shows the control without activating it.
    if (shown != visible) ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
}

bool MainWindow::IsVisible(Control c) const {
    // A lit lamp answers from lit_shown, since its window's own visibility never changes.
    if (const Visual* v = VisualOf(c); v != nullptr && v->kind == Kind::lamp_on) return v->lit_shown;
    // The control's own flag: the window as a whole is still hidden while it is being created.
    HWND h = Child(c);
    return h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
}

int MainWindow::GetLeft(Control c) const {
    // Position and width come from the layout table's spec, not the live window; a control without
    // a spec gives 0.
    const Spec* s = spec_of(id_of(c));
    return s != nullptr ? s->x : 0;
}

int MainWindow::GetWidth(Control c) const {
    const Spec* s = spec_of(id_of(c));
    return s != nullptr ? s->w : 0;
}

void MainWindow::SetGroupBoxLook(Control c, std::uint32_t colour) {
    if (Visual* v = VisualOf(c)) {
        // Unlike SetGroupBoxColour, this also sets own_look; RDW_ALLCHILDREN repaints the controls
        // inside the box over the new colour.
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

// Only CheckBoxClose has a state: every other control reads unchecked, and SetChecked ignores it.
bool MainWindow::IsChecked(Control c) const { return c == Control::CheckBoxClose && close_checked_; }

void MainWindow::SetChecked(Control c, bool checked) {
    if (c != Control::CheckBoxClose) return;
    // The state is kept even without a window, so IsChecked answers before the check box exists.
    close_checked_ = checked;
    if (HWND h = Child(c)) SendMessageA(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- the window ----------------------------------------------------------------------------

int MainWindow::GetWindowWidth() const { return window_width_; }

void MainWindow::SetWindowWidth(int width) {
    // Only the width changes; the height stays window_height_.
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
    // The caption is stored first, so GetWindowCaption answers after the window is gone.
    if (hwnd_ != nullptr && !destroyed_) SetWindowTextW(hwnd_, to_wide(caption).c_str());
}

// --- lists ---------------------------------------------------------------------------------

int MainWindow::GetFamilyIndex() const { return family_index_; }

void MainWindow::SetFamilyIndex(int index) {
    // The selector holds -1 (nothing selected) to 3, its four families.
    family_index_ = std::clamp(index, -1, 3);
    // Every radio is set explicitly, so the previously checked one is cleared.
    for (int i = 0; i < 4; ++i) {
        auto it = children_.find(family_radios[i]);
        if (it != children_.end() && !destroyed_)
            SendMessageA(it->second, BM_SETCHECK, i == family_index_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void MainWindow::SetMcuItems(const std::vector<std::string>& items, int selected) {
    if (destroyed_) return;
    HWND combo = children_[id_MCUComboBox];
    // The list is rebuilt from scratch on each call.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    // A selected of -1 leaves the combo with no selection.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::string MainWindow::GetPortText() const { return {}; }
int MainWindow::GetBaudIndex() const { return -1; }

// --- progress bar --------------------------------------------------------------------------

void MainWindow::RepaintProgress() { RepaintLater(); }

void MainWindow::SetProgressMax(int max) {
    for (auto& v : visuals_)
        if (v->kind == Kind::progress) {
            // A negative max becomes 0, and the position is pulled down to it: position 80 with a
            // new max of 50 becomes 50.
            v->max = std::max(max, 0);
            v->position = std::min(v->position, v->max);
        }
    RepaintProgress();
}

// The first progress visual answers; with none, 0.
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

// The step starts from the clamped position, so at max the bar stays at max.
void MainWindow::StepProgress() { SetProgressPosition(GetProgressPosition() + progress_step); }

// --- status bar ----------------------------------------------------------------------------

void MainWindow::SetStatusText(const std::string& text) {
    status_text_ = text;
    // The text is not handed to the control: the bar is repainted with its background erased, and
    // the paint reads status_text_.
    if (!destroyed_) InvalidateRect(children_[id_StatusBar1], nullptr, TRUE);
}

std::string MainWindow::GetStatusText() const { return status_text_; }

int MainWindow::StatusBarWidth() const {
    if (destroyed_) return 0;
    RECT r{};
    // The width of the bar's screen rectangle, in pixels.
    GetWindowRect(children_.at(id_StatusBar1), &r);
    return r.right - r.left;
}

int MainWindow::StatusTextWidth(const std::string& text) const {
    if (destroyed_) return 0;
    HWND status = children_.at(id_StatusBar1);
    HDC dc = GetDC(status);
    // Measured in ui_font_, with the old font restored before the DC is released.
    HGDIOBJ old = SelectObject(dc, ui_font_);
    SIZE sz{};
    const std::wstring wide = to_wide(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    return sz.cx;
}

// --- timer ---------------------------------------------------------------------------------

void MainWindow::SetTimerEnabled(bool enabled) {
    // The wish is stored even without a window, so IsTimerEnabled reports it.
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
    // 32768 wide characters: room for the longest extended-length path.
    std::vector<wchar_t> file(32768, L'\0');
    // The path in the name buffer makes the dialog open in its folder. A name with a wildcard
    // would filter the list: the folder goes without it, and FileName stays as it is.
    const DialogPreset parts = dialog_preset(dialog_file_name_);
    const std::wstring preset = to_wide(std::string(parts.folder) + std::string(parts.name));
    // At most size-1 characters are copied, so the zero-filled buffer stays null-terminated.
    std::copy_n(preset.data(), std::min(preset.size(), file.size() - 1), file.data());
    const std::wstring initial_dir = to_wide(dialog_initial_dir_);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // After destruction the dialog has no owner.
    ofn.hwndOwner = destroyed_ ? nullptr : hwnd_;
    // The literal's explicit \0 plus its own terminator end the filter list with the double null
    // it needs.
    ofn.lpstrFilter = L"HEX files\0*.hex\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
    ofn.lpstrDefExt = L"hex";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    // On cancel or failure the stored name is left as it was.
    if (!GetOpenFileNameW(&ofn)) return false;
    // The buffer is read up to its first null, which is the chosen path.
    dialog_file_name_ = to_utf8(file.data());
    return true;
}

std::string MainWindow::GetOpenDialogFileName() const { return dialog_file_name_; }
void MainWindow::SetOpenDialogFileName(const std::string& name) { dialog_file_name_ = name; }
std::string MainWindow::GetOpenDialogInitialDir() const { return dialog_initial_dir_; }
void MainWindow::SetOpenDialogInitialDir(const std::string& dir) { dialog_initial_dir_ = dir; }

void MainWindow::MessageBoxOf(const std::string& text, UINT type) const {
    // The owner falls back to null once the window is destroyed; title_ titles every box.
    MessageBoxW(destroyed_ ? nullptr : hwnd_, to_wide(text).c_str(), to_wide(title_).c_str(), type);
}

void MainWindow::ShowWarning(const std::string& text) { MessageBoxOf(text, MB_ICONWARNING | MB_OK); }
void MainWindow::ShowMessage(const std::string& text) { MessageBoxOf(text, MB_OK); }
void MainWindow::ShowErrorDialog(const std::string& text) { MessageBoxOf(text, MB_ICONERROR | MB_OK); }

void MainWindow::ShowTaskDialog(const std::string& content, const std::string& expanded) {
    const std::wstring wcontent = to_wide(content);
    const std::wstring wexpanded = to_wide(expanded);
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
    // TaskDialogIndirect needs version 6 of the common controls; when it fails, the same texts go
    // into a plain message box.
    if (FAILED(TaskDialogIndirect(&cfg, &button, nullptr, nullptr))) {
        // Without the task dialog the report still reaches the user.
        const std::wstring text = L"Reset MCU.\n\n" + wcontent + L"\n\n" + wexpanded;
        MessageBoxW(cfg.hwndParent, text.c_str(), L"Success", MB_OK);
    }
}

// --- event loop ----------------------------------------------------------------------------

void MainWindow::ProcessMessages() {
    MSG m;
    // Only what is already queued is handled: the loop returns as soon as the queue is empty,
    // without waiting.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // The outer loop must still see it and end the program.
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void MainWindow::CloseWindow() {
    // The closing step runs at once, even when the destruction itself is put off.
    RunClosingStep();
    // Never destroy the window under a running handler: the outermost one closes it on return.
    close_pending_ = true;
    if (handler_depth_ == 0) DestroyNow();
}

// --- program and system --------------------------------------------------------------------

std::string MainWindow::ExePath() const {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        // When the buffer is too small the name is truncated and n equals the size: the buffer
        // doubles, 260 then 520 then 1040, until n fits.
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        // Failure gives an empty path.
        if (n == 0) return {};
        if (n < buf.size()) return to_utf8(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::vector<std::string> MainWindow::CommandLineArgs() const {
    std::vector<std::string> args;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) return args;
    // Index 0 is the program itself, so the arguments start at 1.
    for (int i = 1; i < argc; ++i) args.push_back(to_utf8(argv[i]));
    // LocalFree releases the array CommandLineToArgvW allocated.
    LocalFree(argv);
    return args;
}

bool MainWindow::ReadFileVersion(const std::string& path, std::uint32_t& ms,
                                 std::uint32_t& ls) const {
    const std::wstring file = to_wide(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    // A size of 0 means no version resource, or a failed query.
    if (size == 0) return false;
    std::vector<char> block(size);  // released on every path
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root block "\\" yields the fixed-size VS_FIXEDFILEINFO; the length check rejects a block
    // too short to hold one.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // The MS word holds major and minor in its high and low halves, the LS word build and
    // revision.
    ms = info->dwFileVersionMS;
    ls = info->dwFileVersionLS;
    return true;
}

void MainWindow::AcceptDroppedFiles() {
    // After this the window receives WM_DROPFILES for files dropped on it.
    if (hwnd_ != nullptr && !destroyed_) DragAcceptFiles(hwnd_, TRUE);
}

unsigned MainWindow::DropCount(DropHandle drop) {
    // The index 0xFFFFFFFF asks DragQueryFileW for the number of dropped files rather than a name.
    return DragQueryFileW(reinterpret_cast<HDROP>(drop), 0xFFFFFFFF, nullptr, 0);
}

std::string MainWindow::DropName(DropHandle drop, unsigned index) {
    wchar_t buf[260] = {};
    DragQueryFileW(reinterpret_cast<HDROP>(drop), index, buf, 260);
    return to_utf8(buf);
}

// DragFinish releases the drop handle, so it comes after every DropName.
void MainWindow::DropFinish(DropHandle drop) { DragFinish(reinterpret_cast<HDROP>(drop)); }

}  // namespace flintwise::win
