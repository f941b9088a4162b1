// The Win32 main window of Flintwise.exe: the layout of `Tessel` and its window operations.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/control_ids.h"
#include "ui/window_ops.h"

namespace flintwise {

class TTessel;

namespace win {

struct Visual;

class MainWindow final : public WindowOps {
public:
    // title: the application's title, used as the caption of its message boxes.
    MainWindow(HINSTANCE instance, std::string title);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Builds the window and every control, hidden, at its full width.
    bool Create();
    void SetHandlers(TTessel* tessel) { tessel_ = tessel; }
    // Makes the window appear; the first show's handlers have run before (see main.cpp).
    void Show(int show_command);
    HWND Handle() const { return hwnd_; }

    // Runs a handler at the event-dispatch boundary. A close asked for inside it waits until
    // the outermost handler has returned.
    void Run(const std::function<void()>& handler);

    // The step that keeps the window's settings: it runs once, at the event-dispatch boundary,
    // when a close request is accepted (the close box, the taskbar's Close, or CloseWindow from
    // a handler), or else when the window is destroyed, while the window still exists.
    void SetClosingStep(std::function<void()> step) { closing_step_ = std::move(step); }
    // A close was accepted: the window is gone, or goes once the running handler returns.
    bool Closing() const { return close_pending_ || destroyed_; }

    // The program's own last step (the port closed, the settings file written), for the end of
    // the session. The session's end (WM_ENDSESSION, to either top-level window) does what a
    // close does, at once and once: the close request (a running upload or connect wait stops),
    // the closing step, then this step; and then the process ends, from inside whatever handler
    // or dialog was running, none of which may go on to use the closed port.
    void SetSessionEndStep(std::function<void()> step) { session_end_step_ = std::move(step); }

    // At the program's end, after the settings are written: the hidden application window is
    // left for the process's end to remove. Under wine without a window manager, destroying a
    // shown top-level window waits 2 s for a window-manager reply that never comes. From here
    // on the window no longer reaches this object: a session's end that comes before the
    // process's end finds nothing left to do.
    void LeaveApplicationWindowToExit();

    // Called on the serial port's event thread: hands the events to the window thread and
    // returns once they have been handled there.
    void DeliverSerialEvents(unsigned events);

    // --- WindowOps ------------------------------------------------------------------------
    void AppendHistoryLine(const std::string& line) override;
    void AppendTerminalLine(const std::string& line) override;
    void ClearTerminal() override;
    void SetCaption(Control c, const std::string& text) override;
    std::string GetCaption(Control c) const override;
    void SetEnabled(Control c, bool enabled) override;
    bool IsEnabled(Control c) const override;
    void SetTag(Control c, int tag) override;
    int GetTag(Control c) const override;
    void SetVisible(Control c, bool visible) override;
    bool IsVisible(Control c) const override;
    int GetLeft(Control c) const override;
    int GetWidth(Control c) const override;
    void SetGroupBoxLook(Control c, std::uint32_t colour) override;
    void SetGroupBoxColour(Control c, std::uint32_t colour) override;
    bool IsChecked(Control c) const override;
    void SetChecked(Control c, bool checked) override;
    int GetWindowWidth() const override;
    void SetWindowWidth(int width) override;
    int GetWindowTag() const override;
    void SetWindowTag(int tag) override;
    std::string GetWindowCaption() const override;
    void SetWindowCaption(const std::string& caption) override;
    int GetFamilyIndex() const override;
    void SetFamilyIndex(int index) override;
    void SetMcuItems(const std::vector<std::string>& items, int selected) override;
    std::string GetPortText() const override;
    int GetBaudIndex() const override;
    void SetProgressMax(int max) override;
    int GetProgressMax() const override;
    void SetProgressPosition(int position) override;
    int GetProgressPosition() const override;
    void StepProgress() override;
    void SetStatusText(const std::string& text) override;
    std::string GetStatusText() const override;
    int StatusBarWidth() const override;
    int StatusTextWidth(const std::string& text) const override;
    void SetTimerEnabled(bool enabled) override;
    bool IsTimerEnabled() const override;
    bool ExecuteOpenDialog() override;
    std::string GetOpenDialogFileName() const override;
    void SetOpenDialogFileName(const std::string& name) override;
    std::string GetOpenDialogInitialDir() const override;
    void SetOpenDialogInitialDir(const std::string& dir) override;
    void ShowWarning(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ShowTaskDialog(const std::string& content, const std::string& expanded) override;
    void ShowErrorDialog(const std::string& text) override;
    void ProcessMessages() override;
    void CloseWindow() override;
    std::string ExePath() const override;
    std::vector<std::string> CommandLineArgs() const override;
    bool ReadFileVersion(const std::string& path, std::uint32_t& ms,
                         std::uint32_t& ls) const override;
    void AcceptDroppedFiles() override;
    unsigned DropCount(DropHandle drop) override;
    std::string DropName(DropHandle drop, unsigned index) override;
    void DropFinish(DropHandle drop) override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK application_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void BuildControls();
    void DrawItem(const DRAWITEMSTRUCT& item);
    void DestroyNow();
    void RunClosingStep();
    void EndSession();
    HWND Child(Control c) const;
    Visual* VisualOf(Control c) const;
    void RepaintProgress();
    void RepaintLamps();
    void RepaintLater();
    HFONT Font(const char* face, int points, bool bold, bool upward = false);
    void MessageBoxOf(const std::string& text, UINT type) const;

    HINSTANCE instance_;
    std::string title_;
    HWND hwnd_ = nullptr;
    HWND application_ = nullptr;  // carries the application title and the taskbar button
    HWND tooltip_ = nullptr;
    TTessel* tessel_ = nullptr;
    std::map<int, HWND> children_;
    std::vector<std::unique_ptr<Visual>> visuals_;
    std::map<std::string, HFONT> fonts_;
    HFONT ui_font_ = nullptr;

    // What the handlers last set, read back at once.
    std::map<Control, std::string> captions_;
    std::map<Control, int> tags_;
    std::string window_caption_;
    int window_width_ = 0;
    int window_height_ = 0;
    int window_tag_ = 0;
    int family_index_ = 0;
    bool close_checked_ = false;
    std::string status_text_ = ": No files opened.";
    bool timer_enabled_ = false;
    bool lamp_timer_running_ = false;
    std::string dialog_file_name_;
    std::string dialog_initial_dir_;

    std::function<void()> closing_step_;
    bool closing_step_done_ = false;
    std::function<void()> session_end_step_;
    bool session_ending_ = false;

    int handler_depth_ = 0;
    bool close_pending_ = false;
    // Read on the serial port's event thread as well.
    std::atomic<bool> destroyed_{false};
};

}  // namespace win
}  // namespace flintwise
