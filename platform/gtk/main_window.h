// The GTK2 main window of flintwise-gtk: the fixed layout of Form_Main and its window operations.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/gtk/text_log.h"
#include "ui/window_ops.h"

namespace flintwise {

// What the window's events run; an empty slot ignores its event.
struct MainWindowEvents {
    std::function<void()> connect_click;
    std::function<void()> open_hex_click;
    std::function<void()> start_click;
    std::function<void()> close_com_click;
    std::function<void()> show_details_click;
    std::function<void()> hide_details_click;
    // A close request of the user: true when the window may close now; false when a running
    // handler has been asked to end, after which the window closes.
    std::function<bool()> close_request;
    // Runs once as the window closes.
    std::function<void()> form_close;
};

// A component's place in its parent as the layout gives it; a width or height of 0 leaves
// that side to the widget.
struct Place {
    int x;
    int y;
    int width;
    int height;
};

class GtkMainWindow final : public WindowOps {
public:
    static constexpr int start_width = 504;
    static constexpr int height = 418;
    // The layout's place of the window, kept wherever the window fits there whole.
    static constexpr int design_x = 384;
    static constexpr int design_y = 438;

    // Builds the whole layout; gtk_init must have run. The window is not shown yet.
    GtkMainWindow();
    ~GtkMainWindow() override;
    GtkMainWindow(const GtkMainWindow&) = delete;
    GtkMainWindow& operator=(const GtkMainWindow&) = delete;

    void SetEvents(MainWindowEvents events) { events_ = std::move(events); }
    void Show();
    GtkWidget* Toplevel() const { return window_; }
    // The widget named after a component ("ButtonConnect", "MemoHistoryWindow", ...), and the
    // widget that the layout places for it (for a log, its scrolled window); nullptr if none.
    GtkWidget* Find(const std::string& name) const;
    GtkWidget* Placed(const std::string& name) const;
    // True once the window has closed for good (the program then ends).
    bool Closed() const { return closed_; }

    // Runs an event's handler at the event boundary. A close asked for while handlers run
    // takes place when the outermost one returns.
    void Dispatch(const std::function<void()>& handler);

    // WindowOps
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
    struct ClickSlot {
        GtkMainWindow* window;
        std::function<void()> MainWindowEvents::*handler;
    };

    GtkWidget* put(GtkWidget* fixed, GtkWidget* widget, const std::string& name, Place place);
    GtkWidget* make_panel(const std::string& name, Place place);
    void connect_click(GtkWidget* button, std::function<void()> MainWindowEvents::*handler);
    GtkWidget* widget_of(Control c) const;
    void update_progress();
    void run_message(GtkMessageType type, const char* title, const std::string& text);
    void close_requested();
    void finish_close();
    void keep_on_screen();

    static void on_clicked(GtkButton* button, gpointer slot);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_realize(GtkWidget* widget, gpointer self);
    static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);

    MainWindowEvents events_;
    GtkWidget* window_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    GtkWidget* progress_bar_ = nullptr;
    GtkWidget* status_bar_ = nullptr;
    guint status_context_ = 0;
    std::unique_ptr<TextLog> history_;
    std::unique_ptr<TextLog> terminal_;
    std::map<std::string, GtkWidget*> named_;
    std::map<std::string, GtkWidget*> placed_;
    std::map<std::string, Place> places_;
    std::map<Control, int> tags_;
    std::vector<std::unique_ptr<ClickSlot>> click_slots_;

    int width_ = start_width;
    // Where the window was last asked to stand (its frame's top-left corner).
    int place_x_ = design_x;
    int place_y_ = design_y;
    int window_tag_ = 0;
    int family_index_ = -1;
    int progress_max_ = 50;
    int progress_position_ = 0;
    static constexpr int progress_step_ = 1;
    std::string status_text_;
    std::string dialog_file_name_;
    std::string dialog_initial_dir_;
    bool timer_enabled_ = false;
    int handler_depth_ = 0;
    gint64 last_frame_us_ = 0;  // when ProcessMessages last let the toolkit paint and lay out
    bool close_pending_ = false;
    bool closed_ = false;
};

}  // namespace flintwise
