// Builds Form_Main with GTK2 widgets in a GtkFixed and carries out the window operations on them.
#include "platform/gtk/main_window.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/gtk/arrow_glyph.h"
#include "platform/gtk/program_icon.h"
#include "platform/gtk/widgets.h"
#include "platform/gtk/work_area.h"
#include "ui/event_dispatch.h"

namespace flintwise {
namespace {

// The step captions' "default height" of the face that step_label gives them.
constexpr int caption_pixels = 12;

const GdkColor panel_colour = {0, 0xE9E9, 0xE9E9, 0xE9E9};
const GdkColor panel_border = {0, 0x8080, 0x8080, 0x8080};

const char* component_name(Control c) {
    switch (c) {
        case Control::ButtonConnect: return "ButtonConnect";
        case Control::ButtonOpenHex: return "ButtonOpenHex";
        case Control::ButtonStartBootloader: return "ButtonStartBootloader";
        case Control::RadioGroupPICFamily: return "RadioGroupPICFamily";
        case Control::CheckBoxClose: return "CheckBoxClose";
        case Control::ComboBox_Port: return "ComboBox_Port";
        case Control::ComboBox_Baudrate: return "ComboBox_Baudrate";
        case Control::Label_ime: return "Label_ime";
        case Control::BitBtn_open: return "BitBtn_open";
        case Control::BitBtn_Close: return "BitBtn_Close";
        case Control::Button_CloseCom: return "Button_CloseCom";
        default: return nullptr;  // a component of the Windows window only
    }
}

}  // namespace

GtkMainWindow::GtkMainWindow() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window_, "Form_Main");
    gtk_window_set_title(GTK_WINDOW(window_), "Flintwise v1.00");
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_move(GTK_WINDOW(window_), place_x_, place_y_);
    if (GdkPixbuf* icon = icon_image(program_icon_data, program_icon_size, 48)) {
        gtk_window_set_icon(GTK_WINDOW(window_), icon);
        g_object_unref(icon);
    }
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);

    fixed_ = gtk_fixed_new();
    gtk_widget_set_size_request(fixed_, width_, height);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    gtk_widget_show(fixed_);

    GtkWidget* title = step_label("Flintwise for AVR", 25, false);
    put(fixed_, title, "Label_ime", {16, 8, 468, 40});

    // Step 1: the port and the rate.
    GtkWidget* step1 = make_panel("Panel2", {5, 53, 489, 65});
    put(step1, step_label("1", 35, false), "Label1", {6, 6, 0, 0});
    put(step1, step_label("Setup Port", caption_pixels, true), "Label2", {38, 13, 47, 39});
    put(step1, label("Port:"), "Label10", {121, 1, 0, 0});
    put(step1,
        combo({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyS4", "/dev/ttyS5",
               "/dev/ttyS6", "/dev/ttyS7", "/dev/ttyS8", "/dev/ttyS9", "/dev/ttyUSB0",
               "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB4"}),
        "ComboBox_Port", {121, 16, 131, 31});
    put(step1, label("Baudrate:"), "Label11", {298, 1, 0, 0});
    put(step1,
        combo({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}),
        "ComboBox_Baudrate", {298, 16, 136, 31});

    struct Step {
        const char* panel;
        Place panel_place;
        const char* numeral_name;
        const char* numeral;
        Place numeral_place;
        const char* caption_name;
        const char* caption;
        Place caption_place;
        const char* button_name;
        const char* button_caption;
        Place button_place;
        std::function<void()> MainWindowEvents::*handler;
    };
    const Step steps[] = {
        {"Panel1", {5, 124, 248, 65}, "Label4", "2", {6, 4, 0, 0}, "Label5", "Connect with MCU",
         {38, 12, 74, 39}, "ButtonConnect", "Connect", {121, 10, 116, 40},
         &MainWindowEvents::connect_click},
        {"Panel3", {5, 194, 248, 65}, "Label6", "3", {6, 3, 0, 0}, "Label7", "Choose HEX File",
         {37, 13, 69, 39}, "ButtonOpenHex", "Browse for Hex", {121, 11, 116, 40},
         &MainWindowEvents::open_hex_click},
        {"Panel4", {5, 265, 248, 65}, "Label8", "4", {6, 3, 0, 0}, "Label9", "Start Bootloader",
         {38, 11, 85, 39}, "ButtonStartBootloader", "Begin Upload", {122, 11, 116, 40},
         &MainWindowEvents::start_click},
    };
    for (const Step& s : steps) {
        GtkWidget* panel = make_panel(s.panel, s.panel_place);
        put(panel, step_label(s.numeral, 35, false), s.numeral_name, s.numeral_place);
        put(panel, step_label(s.caption, caption_pixels, true), s.caption_name, s.caption_place);
        GtkWidget* button = gtk_button_new_with_label(s.button_caption);
        put(panel, button, s.button_name, s.button_place);
        connect_click(button, s.handler);
    }

    put(fixed_, label("History  Window:"), "Label13", {264, 128, 0, 0});
    history_ = std::make_unique<TextLog>("MemoHistoryWindow");
    put(fixed_, history_->Scroller(), "MemoHistoryWindow", {264, 148, 230, 180});
    named_["MemoHistoryWindow"] = history_->View();

    put(fixed_, label("Progress:"), "Label14", {5, 336, 0, 0});
    progress_bar_ = gtk_progress_bar_new();
    put(fixed_, progress_bar_, "ProgressBar1", {5, 356, 435, 24});

    GtkWidget* open = glyph_button(ArrowDirection::right, "Show Details");
    put(fixed_, open, "BitBtn_open", {451, 347, 43, 44});
    connect_click(open, &MainWindowEvents::show_details_click);
    GtkWidget* close = glyph_button(ArrowDirection::left, "Hide Details");
    put(fixed_, close, "BitBtn_Close", {451, 347, 43, 44});
    connect_click(close, &MainWindowEvents::hide_details_click);
    gtk_widget_hide(close);

    status_bar_ = gtk_statusbar_new();
    gtk_statusbar_set_has_resize_grip(GTK_STATUSBAR(status_bar_), FALSE);
    status_context_ = gtk_statusbar_get_context_id(GTK_STATUSBAR(status_bar_), "file");
    put(fixed_, status_bar_, "StatusBar1", {0, 397, width_, 21});

    put(fixed_, label("Terminal Activity:"), "Label12", {510, 32, 0, 0});
    terminal_ = std::make_unique<TextLog>("MemoTerminalWindow");
    put(fixed_, terminal_->Scroller(), "MemoTerminalWindow", {508, 53, 217, 327});
    named_["MemoTerminalWindow"] = terminal_->View();

    GtkWidget* family = combo({"P16", "P18", "P24", "P32", "AVR"});
    put(fixed_, family, "RadioGroupPICFamily", {112, 0, 160, 31});
    gtk_widget_hide(family);
    GtkWidget* check = gtk_check_button_new_with_label("CheckBoxClose");
    put(fixed_, check, "CheckBoxClose", {364, 337, 130, 24});
    gtk_widget_hide(check);
    GtkWidget* close_com = gtk_button_new_with_label("UART D");
    put(fixed_, close_com, "Button_CloseCom", {280, 336, 75, 25});
    connect_click(close_com, &MainWindowEvents::close_com_click);
    gtk_widget_set_sensitive(close_com, FALSE);
    gtk_widget_hide(close_com);

    update_progress();
    keep_on_screen();
}

GtkMainWindow::~GtkMainWindow() {
    gtk_widget_destroy(window_);
}

GtkWidget* GtkMainWindow::put(GtkWidget* fixed, GtkWidget* widget, const std::string& name,
                              Place place) {
    // A widget that already has a name keeps it (a log's scrolled window).
    if (std::strcmp(gtk_widget_get_name(widget), G_OBJECT_TYPE_NAME(widget)) == 0) {
        gtk_widget_set_name(widget, name.c_str());
    }
    named_[name] = widget;
    placed_[name] = widget;
    places_[name] = place;
    gtk_widget_set_size_request(widget, place.width > 0 ? place.width : -1,
                                place.height > 0 ? place.height : -1);
    gtk_fixed_put(GTK_FIXED(fixed), widget, place.x, place.y);
    gtk_widget_show(widget);
    return widget;
}

// A step panel: a 1-pixel border around a #E9E9E9 ground; its children are placed relative
// to the inside of the border, as the layout counts them.
GtkWidget* GtkMainWindow::make_panel(const std::string& name, Place place) {
    GtkWidget* border = gtk_event_box_new();
    gtk_widget_modify_bg(border, GTK_STATE_NORMAL, &panel_border);
    gtk_container_set_border_width(GTK_CONTAINER(border), 1);
    GtkWidget* ground = gtk_event_box_new();
    gtk_widget_modify_bg(ground, GTK_STATE_NORMAL, &panel_colour);
    gtk_container_add(GTK_CONTAINER(border), ground);
    GtkWidget* inside = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(ground), inside);
    gtk_widget_show(ground);
    gtk_widget_show(inside);
    put(fixed_, border, name, place);
    return inside;
}

void GtkMainWindow::connect_click(GtkWidget* button,
                                  std::function<void()> MainWindowEvents::*handler) {
    click_slots_.push_back(std::make_unique<ClickSlot>(ClickSlot{this, handler}));
    g_signal_connect(button, "clicked", G_CALLBACK(on_clicked), click_slots_.back().get());
}

void GtkMainWindow::on_clicked(GtkButton*, gpointer data) {
    auto* slot = static_cast<ClickSlot*>(data);
    slot->window->Dispatch(slot->window->events_.*(slot->handler));
}

gboolean GtkMainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkMainWindow*>(self)->close_requested();
    return TRUE;  // the window is closed by finish_close, never by GTK itself
}

void GtkMainWindow::on_realize(GtkWidget* widget, gpointer) {
    // A fixed single border: no maximise and no resize through the window manager.
    GdkWindow* w = gtk_widget_get_window(widget);
    gdk_window_set_functions(w, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(
        w, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                           GDK_DECOR_MINIMIZE));
}

gboolean GtkMainWindow::on_map(GtkWidget*, GdkEvent*, gpointer self) {
    // Only now is the window manager's frame there to be measured.
    static_cast<GtkMainWindow*>(self)->keep_on_screen();
    return FALSE;
}

// Moves the window, frame included, as little as it takes to lie whole within the work area
// of its monitor. Until the window is mapped its frame is unknown and counts as none.
void GtkMainWindow::keep_on_screen() {
    ScreenRect outer{place_x_, place_y_, width_, height};
    GdkWindow* w = gtk_widget_get_window(window_);
    if (w && gtk_widget_get_mapped(window_)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(w, &frame);
        // The frame's share is measured on the window's present size: a resize may still wait.
        outer = {frame.x, frame.y, width_ + frame.width - gdk_window_get_width(w),
                 height + frame.height - gdk_window_get_height(w)};
    }
    GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(window_));
    const ScreenRect placed =
        fit_within(outer, work_area_at(screen, outer.x + outer.width / 2, outer.y + outer.height / 2));
    if (placed.x == outer.x && placed.y == outer.y) return;
    place_x_ = placed.x;
    place_y_ = placed.y;
    gtk_window_move(GTK_WINDOW(window_), place_x_, place_y_);
}

void GtkMainWindow::Show() {
    gtk_widget_show(window_);
}

GtkWidget* GtkMainWindow::Find(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

GtkWidget* GtkMainWindow::Placed(const std::string& name) const {
    auto it = placed_.find(name);
    return it == placed_.end() ? nullptr : it->second;
}

GtkWidget* GtkMainWindow::widget_of(Control c) const {
    const char* name = component_name(c);
    return name ? Find(name) : nullptr;
}

void GtkMainWindow::Dispatch(const std::function<void()>& handler) {
    if (!handler || closed_) return;
    ++handler_depth_;
    dispatch_event(*this, handler);
    --handler_depth_;
    if (handler_depth_ == 0 && close_pending_) finish_close();
}

void GtkMainWindow::close_requested() {
    if (closed_) return;
    bool may_close = true;
    if (events_.close_request) {
        ++handler_depth_;
        dispatch_event(*this, [&] { may_close = events_.close_request(); });
        --handler_depth_;
    }
    // Refused while a handler waits: that handler has been told to end, and the window goes
    // once it has unwound.
    close_pending_ = true;
    if (may_close && handler_depth_ == 0) finish_close();
}

void GtkMainWindow::finish_close() {
    if (closed_) return;
    closed_ = true;
    close_pending_ = false;
    if (events_.form_close) {
        ++handler_depth_;
        dispatch_event(*this, events_.form_close);
        --handler_depth_;
    }
    gtk_widget_hide(window_);
    if (gtk_main_level() > 0) gtk_main_quit();
}

// --- logs ------------------------------------------------------------------------------------

void GtkMainWindow::AppendHistoryLine(const std::string& line) { history_->Append(line); }
void GtkMainWindow::AppendTerminalLine(const std::string& line) { terminal_->Append(line); }
void GtkMainWindow::ClearTerminal() { terminal_->Clear(); }

// --- controls --------------------------------------------------------------------------------

void GtkMainWindow::SetCaption(Control c, const std::string& text) {
    GtkWidget* w = widget_of(c);
    const std::string shown = displayable(text);
    if (GTK_IS_LABEL(w)) {
        gtk_label_set_text(GTK_LABEL(w), shown.c_str());
    } else if (GTK_IS_BUTTON(w) && c != Control::BitBtn_open && c != Control::BitBtn_Close) {
        // The toolkit makes a new label for every caption, so each one is fitted afresh.
        gtk_button_set_label(GTK_BUTTON(w), shown.c_str());
        fit_caption(w);
    }
}

std::string GtkMainWindow::GetCaption(Control c) const {
    GtkWidget* w = widget_of(c);
    const char* text = nullptr;
    if (GTK_IS_LABEL(w)) {
        text = gtk_label_get_text(GTK_LABEL(w));
    } else if (GTK_IS_BUTTON(w)) {
        text = gtk_button_get_label(GTK_BUTTON(w));
    }
    return text ? text : "";
}

void GtkMainWindow::SetEnabled(Control c, bool enabled) {
    if (GtkWidget* w = widget_of(c)) gtk_widget_set_sensitive(w, enabled);
}

bool GtkMainWindow::IsEnabled(Control c) const {
    GtkWidget* w = widget_of(c);
    return w && gtk_widget_get_sensitive(w);
}

void GtkMainWindow::SetTag(Control c, int tag) { tags_[c] = tag; }

int GtkMainWindow::GetTag(Control c) const {
    auto it = tags_.find(c);
    return it == tags_.end() ? 0 : it->second;
}

void GtkMainWindow::SetVisible(Control c, bool visible) {
    if (GtkWidget* w = widget_of(c)) gtk_widget_set_visible(w, visible);
}

bool GtkMainWindow::IsVisible(Control c) const {
    GtkWidget* w = widget_of(c);
    return w && gtk_widget_get_visible(w);
}

int GtkMainWindow::GetLeft(Control c) const {
    const char* name = component_name(c);
    auto it = name ? places_.find(name) : places_.end();
    return it == places_.end() ? 0 : it->second.x;
}

int GtkMainWindow::GetWidth(Control c) const {
    const char* name = component_name(c);
    auto it = name ? places_.find(name) : places_.end();
    if (it == places_.end()) return 0;
    if (it->second.width > 0) return it->second.width;
    GtkRequisition r;
    gtk_widget_size_request(Find(name), &r);
    return r.width;
}

// The Linux window has no group boxes to restyle.
void GtkMainWindow::SetGroupBoxLook(Control, std::uint32_t) {}
void GtkMainWindow::SetGroupBoxColour(Control, std::uint32_t) {}

bool GtkMainWindow::IsChecked(Control c) const {
    GtkWidget* w = widget_of(c);
    return GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void GtkMainWindow::SetChecked(Control c, bool checked) {
    GtkWidget* w = widget_of(c);
    if (GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), checked);
}

// --- the window ------------------------------------------------------------------------------

int GtkMainWindow::GetWindowWidth() const { return width_; }

void GtkMainWindow::SetWindowWidth(int width) {
    width = std::max(width, 1);
    width_ = width;
    // The window cannot be resized by the user, so it takes the size its content asks for;
    // the status bar spans the whole width so that a long path stays readable.
    gtk_widget_set_size_request(fixed_, width, height);
    gtk_widget_set_size_request(status_bar_, width, 21);
    places_["StatusBar1"].width = width;
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    // Shown details must not widen the window past the screen's edge.
    keep_on_screen();
}

int GtkMainWindow::GetWindowTag() const { return window_tag_; }
void GtkMainWindow::SetWindowTag(int tag) { window_tag_ = tag; }

std::string GtkMainWindow::GetWindowCaption() const {
    const char* title = gtk_window_get_title(GTK_WINDOW(window_));
    return title ? title : "";
}

void GtkMainWindow::SetWindowCaption(const std::string& caption) {
    gtk_window_set_title(GTK_WINDOW(window_), displayable(caption).c_str());
}

// --- lists -----------------------------------------------------------------------------------

int GtkMainWindow::GetFamilyIndex() const { return family_index_; }

void GtkMainWindow::SetFamilyIndex(int index) {
    GtkWidget* family = Find("RadioGroupPICFamily");
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(family));
    const int count = gtk_tree_model_iter_n_children(model, nullptr);
    if (index < -1 || index >= count) index = -1;
    family_index_ = index;
    gtk_combo_box_set_active(GTK_COMBO_BOX(family), index);
}

void GtkMainWindow::SetMcuItems(const std::vector<std::string>&, int) {}  // Windows only

std::string GtkMainWindow::GetPortText() const {
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Find("ComboBox_Port")));
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

int GtkMainWindow::GetBaudIndex() const {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Find("ComboBox_Baudrate")));
}

// --- progress bar ----------------------------------------------------------------------------

void GtkMainWindow::SetProgressMax(int max) {
    progress_max_ = std::max(max, 0);
    progress_position_ = std::min(progress_position_, progress_max_);
    update_progress();
}

int GtkMainWindow::GetProgressMax() const { return progress_max_; }

void GtkMainWindow::SetProgressPosition(int position) {
    progress_position_ = std::clamp(position, 0, progress_max_);
    update_progress();
}

int GtkMainWindow::GetProgressPosition() const { return progress_position_; }

void GtkMainWindow::StepProgress() {
    const long long next = static_cast<long long>(progress_position_) + progress_step_;
    progress_position_ = static_cast<int>(std::min<long long>(next, progress_max_));
    update_progress();
}

void GtkMainWindow::update_progress() {
    const double fraction =
        progress_max_ > 0 ? static_cast<double>(progress_position_) / progress_max_ : 0.0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar_), fraction);
}

// --- status bar ------------------------------------------------------------------------------

void GtkMainWindow::SetStatusText(const std::string& text) {
    status_text_ = text;
    GtkStatusbar* bar = GTK_STATUSBAR(status_bar_);
    gtk_statusbar_pop(bar, status_context_);
    gtk_statusbar_push(bar, status_context_, displayable(text).c_str());
}

std::string GtkMainWindow::GetStatusText() const { return status_text_; }

int GtkMainWindow::StatusBarWidth() const { return width_; }

int GtkMainWindow::StatusTextWidth(const std::string& text) const {
    PangoLayout* layout = gtk_widget_create_pango_layout(status_bar_, displayable(text).c_str());
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    return width;
}

// --- timer: the Linux window has none ---------------------------------------------------------

void GtkMainWindow::SetTimerEnabled(bool enabled) { timer_enabled_ = enabled; }
bool GtkMainWindow::IsTimerEnabled() const { return timer_enabled_; }

// --- dialogs ---------------------------------------------------------------------------------

bool GtkMainWindow::ExecuteOpenDialog() {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        "Open File", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_widget_set_name(dialog, "OpenDialog_HEX");
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (!dialog_file_name_.empty()) {
        gchar* absolute = g_canonicalize_filename(dialog_file_name_.c_str(), nullptr);
        gtk_file_chooser_set_filename(chooser, absolute);
        g_free(absolute);
    } else if (!dialog_initial_dir_.empty()) {
        gtk_file_chooser_set_current_folder(chooser, dialog_initial_dir_.c_str());
    } else {
        // Rather the working folder than the chooser's recent files, which are empty at first.
        gchar* here = g_get_current_dir();
        gtk_file_chooser_set_current_folder(chooser, here);
        g_free(here);
    }
    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    if (chosen.empty()) return false;
    // The default extension: a typed name without one that names no file gets ".hex".
    const std::size_t slash = chosen.find_last_of('/');
    const std::string base = chosen.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.find('.') == std::string::npos && !g_file_test(chosen.c_str(), G_FILE_TEST_EXISTS)) {
        chosen += ".hex";
    }
    dialog_file_name_ = chosen;
    return true;
}

std::string GtkMainWindow::GetOpenDialogFileName() const { return dialog_file_name_; }
void GtkMainWindow::SetOpenDialogFileName(const std::string& name) { dialog_file_name_ = name; }
std::string GtkMainWindow::GetOpenDialogInitialDir() const { return dialog_initial_dir_; }
void GtkMainWindow::SetOpenDialogInitialDir(const std::string& dir) { dialog_initial_dir_ = dir; }

void GtkMainWindow::run_message(GtkMessageType type, const char* title, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(window_), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_OK, "%s", displayable(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void GtkMainWindow::ShowWarning(const std::string& text) {
    run_message(GTK_MESSAGE_WARNING, "Warning", text);
}

void GtkMainWindow::ShowMessage(const std::string& text) {
    // No caption of its own: the program's name, as the toolkit gives it.
    const char* name = g_get_application_name();
    run_message(GTK_MESSAGE_INFO, name ? name : "", text);
}

void GtkMainWindow::ShowTaskDialog(const std::string& content, const std::string& expanded) {
    ShowMessage(content);
    ShowMessage(expanded);
}

void GtkMainWindow::ShowErrorDialog(const std::string& text) {
    run_message(GTK_MESSAGE_ERROR, "Error", text);
}

// --- event loop ------------------------------------------------------------------------------

namespace {

// The toolkit's own deferred work (resizing, painting, laying out text) runs from idle sources at
// these priorities and below; input, timers and the program's own sources come above them.
constexpr gint toolkit_idle_priority = G_PRIORITY_HIGH_IDLE;
// An upload processes events after every poll, thousands of times a second, and adds a log line
// per byte; the screen needs the toolkit's work only once a frame.
constexpr gint64 frame_us = 16000;

// GLib's check, when no source at or above the given priority is ready, goes on down the list and
// hands back the first ready one below it: an idle of the toolkit (laying out the new log lines,
// resizing), which then ran at every poll instead of once a frame. This source, always ready
// inside dispatch_ready_events and alone at its priority, is what the check finds there instead;
// its dispatch marks that nothing above it was ready.
struct FrameGuard {
    GSource source;
    bool armed;
    int hit_depth;  // the dispatch depth at which the guard last ran
};

gboolean guard_prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<FrameGuard*>(source)->armed;
}

gboolean guard_check(GSource* source) { return reinterpret_cast<FrameGuard*>(source)->armed; }

gboolean guard_dispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<FrameGuard*>(source)->hit_depth = g_main_depth();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs guard_funcs = {guard_prepare, guard_check, guard_dispatch, nullptr, nullptr, nullptr};

FrameGuard& frame_guard() {
    static FrameGuard* guard = [] {
        GSource* source = g_source_new(&guard_funcs, sizeof(FrameGuard));
        g_source_set_priority(source, toolkit_idle_priority - 1);
        g_source_set_can_recurse(source, TRUE);
        g_source_attach(source, g_main_context_default());
        auto* g = reinterpret_cast<FrameGuard*>(source);
        g->armed = false;
        g->hit_depth = -1;
        return g;
    }();
    return *guard;
}

// One pass of the main loop that dispatches only the sources above the toolkit's idle work
// that are ready now; false when none was.
bool dispatch_ready_events() {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return false;
    FrameGuard& guard = frame_guard();
    guard.armed = true;
    gint ready_priority = G_MAXINT;
    g_main_context_prepare(context, &ready_priority);
    const gint limit = std::min(ready_priority, toolkit_idle_priority - 1);
    GPollFD fixed[16];
    std::vector<GPollFD> more;
    GPollFD* fds = fixed;
    gint timeout = 0;
    gint n = g_main_context_query(context, limit, &timeout, fds, G_N_ELEMENTS(fixed));
    if (n > static_cast<gint>(G_N_ELEMENTS(fixed))) {
        more.resize(static_cast<std::size_t>(n));
        fds = more.data();
        n = g_main_context_query(context, limit, &timeout, fds, n);
    }
    if (n > 0) g_poll(fds, static_cast<guint>(n), 0);
    const bool any = g_main_context_check(context, limit, fds, n);
    guard.armed = false;
    // Sources of a nested pass run one dispatch level deeper and leave other marks.
    const int depth = g_main_depth() + 1;
    guard.hit_depth = -1;
    if (any) g_main_context_dispatch(context);
    g_main_context_release(context);
    return any && guard.hit_depth != depth;
}

}  // namespace

void GtkMainWindow::ProcessMessages() {
    // Every pending event runs now; the toolkit's resizing, painting and text layout catch up
    // once a frame, with all the lines and changes of that frame at once.
    const gint64 now = g_get_monotonic_time();
    if (now - last_frame_us_ >= frame_us) {
        last_frame_us_ = now;
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return;
    }
    while (dispatch_ready_events()) {
    }
}

void GtkMainWindow::CloseWindow() {
    close_pending_ = true;
    if (handler_depth_ == 0) finish_close();
}

// --- program and system ------------------------------------------------------------------------

std::string GtkMainWindow::ExePath() const {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The Linux program reads no command line, no version block and takes no drops.
std::vector<std::string> GtkMainWindow::CommandLineArgs() const { return {}; }
bool GtkMainWindow::ReadFileVersion(const std::string&, std::uint32_t&, std::uint32_t&) const {
    return false;
}
void GtkMainWindow::AcceptDroppedFiles() {}
unsigned GtkMainWindow::DropCount(DropHandle) { return 0; }
std::string GtkMainWindow::DropName(DropHandle, unsigned) { return {}; }
void GtkMainWindow::DropFinish(DropHandle) {}

}  // namespace flintwise
