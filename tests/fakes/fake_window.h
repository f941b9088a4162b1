// A window that records what the handlers do to it, for the unit tests of ui/.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/window_ops.h"

namespace flintwise::testing {

struct FakeControl {
    std::string caption;
    bool enabled = true;
    int tag = 0;
    bool visible = true;
    int left = 0;
    int width = 0;
    std::uint32_t colour = 0;
    bool panel_look = false;  // made an opaque, borderless panel
    bool checked = false;
};

// Every state an operation sets is kept and read back. History lines, dialogs and the window's
// closing are recorded in one ordered list of events ("history: ...", "warning: ...",
// "message: ...", "task: <content> | <expanded>", "error: ...", "close"), so tests can assert
// their order.
class FakeWindow : public WindowOps {
public:
    // progress_step is the bar's built-in step: 7 for the Windows program, 1 for Linux.
    explicit FakeWindow(int progress_step);

    // --- script -------------------------------------------------------------------------
    // Runs fn inside the n-th call of ProcessMessages (counted from 1), through the event
    // dispatch boundary, as a click would run.
    void at_process(long n, std::function<void()> fn);
    // Runs fn inside the next call of ProcessMessages.
    void at_next_process(std::function<void()> fn);
    // Results of the next file dialogs: a name is a confirmed choice, nullopt a cancel.
    std::deque<std::optional<std::string>> open_dialog_results;
    // Runs inside every modal dialog (warning, message, task dialog), like its own event loop.
    std::function<void()> on_modal;
    // Text width in pixels: by default 7 per character.
    std::function<int(const std::string&)> text_width;
    // Drops by handle: the names in the order the drop lists them.
    std::map<DropHandle, std::vector<std::string>> drops;

    // --- what happened --------------------------------------------------------------------
    std::vector<std::string> events;
    std::vector<std::string> history;
    std::vector<std::string> terminal;
    int terminal_clears = 0;
    long process_calls = 0;
    std::vector<int> progress_max_set;  // every maximum asked for, in order
    int progress_steps = 0;
    std::vector<DropHandle> drops_finished;
    std::vector<std::pair<DropHandle, unsigned>> drop_names_queried;
    bool accepts_drops = false;
    int close_calls = 0;
    int timer_restarts = 0;  // times the timer was switched on
    std::vector<std::string> mcu_items;
    int mcu_selected = -1;

    // --- state the test may preset or inspect --------------------------------------------
    FakeControl& control(Control c) { return controls_[static_cast<std::size_t>(c)]; }
    const FakeControl& control(Control c) const { return controls_[static_cast<std::size_t>(c)]; }
    int window_width = 0;
    int window_tag = 0;
    std::string window_caption;
    int family_index = -1;
    std::string port_text;
    int baud_index = -1;
    int progress_max = 100;
    int progress_position = 0;
    std::string status_text;
    int status_bar_width = 400;
    bool timer_enabled = false;
    std::string open_dialog_file_name;
    std::string open_dialog_initial_dir;
    std::string exe_path = "C:\\Program Files\\Flintwise\\Flintwise.exe";
    std::vector<std::string> args;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> file_version;

    // --- WindowOps ------------------------------------------------------------------------
    void AppendHistoryLine(const std::string& line) override;
    void AppendTerminalLine(const std::string& line) override;
    void ClearTerminal() override;
    void SetCaption(Control c, const std::string& text) override { control(c).caption = text; }
    std::string GetCaption(Control c) const override { return control(c).caption; }
    void SetEnabled(Control c, bool enabled) override { control(c).enabled = enabled; }
    bool IsEnabled(Control c) const override { return control(c).enabled; }
    void SetTag(Control c, int tag) override { control(c).tag = tag; }
    int GetTag(Control c) const override { return control(c).tag; }
    void SetVisible(Control c, bool visible) override { control(c).visible = visible; }
    bool IsVisible(Control c) const override { return control(c).visible; }
    int GetLeft(Control c) const override { return control(c).left; }
    int GetWidth(Control c) const override { return control(c).width; }
    void SetGroupBoxLook(Control c, std::uint32_t colour) override {
        control(c).colour = colour;
        control(c).panel_look = true;
    }
    void SetGroupBoxColour(Control c, std::uint32_t colour) override;
    bool IsChecked(Control c) const override { return control(c).checked; }
    void SetChecked(Control c, bool checked) override { control(c).checked = checked; }
    int GetWindowWidth() const override { return window_width; }
    void SetWindowWidth(int width) override;
    int GetWindowTag() const override { return window_tag; }
    void SetWindowTag(int tag) override { window_tag = tag; }
    std::string GetWindowCaption() const override { return window_caption; }
    void SetWindowCaption(const std::string& caption) override { window_caption = caption; }
    int GetFamilyIndex() const override { return family_index; }
    void SetFamilyIndex(int index) override { family_index = index; }
    void SetMcuItems(const std::vector<std::string>& items, int selected) override;
    std::string GetPortText() const override { return port_text; }
    int GetBaudIndex() const override { return baud_index; }
    void SetProgressMax(int max) override;
    int GetProgressMax() const override { return progress_max; }
    void SetProgressPosition(int position) override;
    int GetProgressPosition() const override { return progress_position; }
    void StepProgress() override;
    void SetStatusText(const std::string& text) override { status_text = text; }
    std::string GetStatusText() const override { return status_text; }
    int StatusBarWidth() const override { return status_bar_width; }
    int StatusTextWidth(const std::string& text) const override;
    void SetTimerEnabled(bool enabled) override;
    bool IsTimerEnabled() const override { return timer_enabled; }
    bool ExecuteOpenDialog() override;
    std::string GetOpenDialogFileName() const override { return open_dialog_file_name; }
    void SetOpenDialogFileName(const std::string& name) override { open_dialog_file_name = name; }
    std::string GetOpenDialogInitialDir() const override { return open_dialog_initial_dir; }
    void SetOpenDialogInitialDir(const std::string& dir) override { open_dialog_initial_dir = dir; }
    void ShowWarning(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ShowTaskDialog(const std::string& content, const std::string& expanded) override;
    void ShowErrorDialog(const std::string& text) override;
    void ProcessMessages() override;
    void CloseWindow() override;
    std::string ExePath() const override { return exe_path; }
    std::vector<std::string> CommandLineArgs() const override { return args; }
    bool ReadFileVersion(const std::string& path, std::uint32_t& ms,
                         std::uint32_t& ls) const override;
    void AcceptDroppedFiles() override { accepts_drops = true; }
    unsigned DropCount(DropHandle drop) override;
    std::string DropName(DropHandle drop, unsigned index) override;
    void DropFinish(DropHandle drop) override { drops_finished.push_back(drop); }

    // Window widths set, in order (the activity animation).
    std::vector<int> widths_set;
    // Colours given to AdvGroupBox8 together with the window width at that moment.
    std::vector<std::pair<std::uint32_t, int>> activity_colours;

private:
    void modal();

    int progress_step_;
    std::array<FakeControl, static_cast<std::size_t>(Control::Button_CloseCom) + 1> controls_{};
    std::multimap<long, std::function<void()>> scheduled_;
};

}  // namespace flintwise::testing
