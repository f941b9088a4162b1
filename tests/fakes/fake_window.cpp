// A window that records what the handlers do to it, for the unit tests of ui/.
#include "tests/fakes/fake_window.h"

#include <algorithm>

#include "ui/event_dispatch.h"

namespace flintwise::testing {

FakeWindow::FakeWindow(int progress_step) : progress_step_(progress_step) {
    // With the default, "Ready" measures 35 pixels. Tests may replace text_width to change how
    // StatusTextWidth measures.
    text_width = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
}

void FakeWindow::at_process(long n, std::function<void()> fn) {
    // The multimap keeps entries sorted by call number and keeps duplicates, so several functions
    // set for the same call run in the order they were added.
    scheduled_.emplace(n, std::move(fn));
}

void FakeWindow::at_next_process(std::function<void()> fn) {
    // The number is taken from the count at the moment of the call. A function scheduled from
    // inside a running one therefore waits for the following call, not the current one.
    scheduled_.emplace(process_calls + 1, std::move(fn));
}

void FakeWindow::ProcessMessages() {
    ++process_calls;
    // Kept cheap: the waits call this hundreds of thousands of times.
    while (!scheduled_.empty() && scheduled_.begin()->first <= process_calls) {
        // Each entry is moved out and erased before it runs, so it cannot run twice if it
        // schedules more work or re-enters ProcessMessages. Entries for numbers already passed
        // also run now, because the test is <=.
        auto fn = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        dispatch_event(*this, fn);
    }
}

void FakeWindow::AppendHistoryLine(const std::string& line) {
    history.push_back(line);
    events.push_back("history: " + line);
}

void FakeWindow::AppendTerminalLine(const std::string& line) { terminal.push_back(line); }

void FakeWindow::ClearTerminal() {
    terminal.clear();
    ++terminal_clears;
}

void FakeWindow::SetGroupBoxColour(Control c, std::uint32_t colour) {
    control(c).colour = colour;
    // The colour is stored for every control. Only AdvGroupBox8 is also logged with the current
    // width.
    if (c == Control::AdvGroupBox8) activity_colours.emplace_back(colour, window_width);
}

void FakeWindow::SetWindowWidth(int width) {
    window_width = width;
    widths_set.push_back(width);
}

void FakeWindow::SetMcuItems(const std::vector<std::string>& items, int selected) {
    mcu_items = items;
    mcu_selected = selected;
}

void FakeWindow::SetProgressMax(int max) {
    progress_max_set.push_back(max);
    // The maximum asked for is logged as given, but a negative one becomes 0. The position is
    // pulled down to fit, so a maximum of 50 with the position at 80 leaves it at 50.
    progress_max = std::max(max, 0);
    progress_position = std::min(progress_position, progress_max);
}

void FakeWindow::SetProgressPosition(int position) {
    // Positions outside 0..max are clamped, so 120 with a maximum of 100 gives 100, and -5 gives
    // 0.
    progress_position = std::clamp(position, 0, progress_max);
}

void FakeWindow::StepProgress() {
    ++progress_steps;
    // Each step adds progress_step_ and stops at the maximum. From 95 with a step of 7 and a
    // maximum of 100, the bar ends at 100.
    progress_position = std::clamp(progress_position + progress_step_, 0, progress_max);
}

int FakeWindow::StatusTextWidth(const std::string& text) const { return text_width(text); }

void FakeWindow::SetTimerEnabled(bool enabled) {
    // Every switch-on counts as a restart, even when the timer is already running. Switching off
    // counts nothing.
    if (enabled) ++timer_restarts;
    timer_enabled = enabled;
}

bool FakeWindow::ExecuteOpenDialog() {
    // An empty queue acts as a cancel. A cancel leaves the previous file name in place.
    if (open_dialog_results.empty()) return false;
    auto result = open_dialog_results.front();
    open_dialog_results.pop_front();
    if (!result) return false;
    open_dialog_file_name = *result;
    return true;
}

void FakeWindow::modal() {
    // Running on_modal here lets a test act while a dialog is up. ShowErrorDialog does not call
    // this.
    if (on_modal) dispatch_event(*this, on_modal);
}

void FakeWindow::ShowWarning(const std::string& text) {
    events.push_back("warning: " + text);
    modal();
}

void FakeWindow::ShowMessage(const std::string& text) {
    events.push_back("message: " + text);
    modal();
}

void FakeWindow::ShowTaskDialog(const std::string& content, const std::string& expanded) {
    events.push_back("task: " + content + " | " + expanded);
    modal();
}

void FakeWindow::ShowErrorDialog(const std::string& text) { events.push_back("error: " + text); }

void FakeWindow::CloseWindow() {
    ++close_calls;
    events.push_back("close");
}

bool FakeWindow::ReadFileVersion(const std::string&, std::uint32_t& ms, std::uint32_t& ls) const {
    // With no version preset, the call reports failure and leaves ms and ls untouched.
    if (!file_version) return false;
    ms = file_version->first;
    ls = file_version->second;
    return true;
}

unsigned FakeWindow::DropCount(DropHandle drop) {
    auto it = drops.find(drop);
    // A handle that was never preset counts as a drop of zero files.
    return it == drops.end() ? 0 : static_cast<unsigned>(it->second.size());
}

std::string FakeWindow::DropName(DropHandle drop, unsigned index) {
    // Every query is logged, even for an unknown handle or an index out of range. Both of those
    // give an empty name.
    drop_names_queried.emplace_back(drop, index);
    auto it = drops.find(drop);
    if (it == drops.end() || index >= it->second.size()) return {};
    // The shell hands back at most 259 characters.
    return it->second[index].substr(0, 259);
}

}  // namespace flintwise::testing
