// The log views: appends at the end iterator; follows the end from a short timer and whenever
// the view's height grows as it measures lines in the background; paints at most once a frame
// while lines come in.
#include "platform/gtk/text_log.h"

namespace flintwise {

namespace {
// An upload appends a line per byte, thousands a second; the screen needs them once a frame.
constexpr guint frame_ms = 16;
}  // namespace

std::string displayable(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

TextLog::TextLog(const char* name) {
    scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_name(scroller_, (std::string(name) + "_scroll").c_str());
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller_), GTK_SHADOW_IN);
    view_ = gtk_text_view_new();
    gtk_widget_set_name(view_, name);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view_), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_WORD_CHAR);
    gtk_container_add(GTK_CONTAINER(scroller_), view_);
    buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer_, &end);
    // Right gravity: the mark stays at the end as lines are inserted there.
    end_ = gtk_text_buffer_create_mark(buffer_, nullptr, &end, FALSE);
    gtk_widget_show(view_);

    // The view lays out lines in idle time and corrects its estimate of their height as it goes;
    // under load that happens after the scroll, which would leave the view short of the end.
    vertical_ = GTK_ADJUSTMENT(
        g_object_ref(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller_))));
    g_signal_connect(vertical_, "changed", G_CALLBACK(on_extent_changed), this);
    // Only the user's own scrolling decides whether the view keeps following the end.
    g_signal_connect(scroller_, "scroll-event", G_CALLBACK(on_user_scroll), this);
    g_signal_connect(view_, "key-release-event", G_CALLBACK(on_user_scroll), this);
    if (GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scroller_))) {
        g_signal_connect(bar, "button-release-event", G_CALLBACK(on_user_scroll), this);
    }
}

TextLog::~TextLog() {
    EndFrame();
    if (scroll_source_) g_source_remove(scroll_source_);
    if (check_source_) g_source_remove(check_source_);
    g_signal_handlers_disconnect_by_data(vertical_, this);
    g_object_unref(vertical_);
}

void TextLog::Append(const std::string& line) {
    std::string text = displayable(line);
    if (!empty_) text.insert(text.begin(), '\n');
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer_, &end);
    gtk_text_buffer_insert(buffer_, &end, text.data(), static_cast<gint>(text.size()));
    empty_ = false;
    HoldPaintForFrame();
    if (follow_ && !scroll_source_) scroll_source_ = g_timeout_add(50, scroll_to_end, this);
}

void TextLog::HoldPaintForFrame() {
    if (frame_source_ || !gtk_widget_get_realized(view_)) return;
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(view_));
    if (!window) return;
    // The buffer holds every line at once; only painting (and the scroll that follows the end)
    // waits for the end of the frame, however many lines come in it.
    held_window_ = GDK_WINDOW(g_object_ref(window));
    gdk_window_freeze_updates(held_window_);
    frame_source_ = g_timeout_add(frame_ms, end_frame, this);
}

void TextLog::EndFrame() {
    if (frame_source_) g_source_remove(frame_source_);
    frame_source_ = 0;
    if (!held_window_) return;
    GdkWindow* window = held_window_;
    held_window_ = nullptr;
    if (follow_pending_) {
        follow_pending_ = false;
        FollowEnd();
    }
    gdk_window_thaw_updates(window);
    g_object_unref(window);
}

gboolean TextLog::end_frame(gpointer self) {
    auto* log = static_cast<TextLog*>(self);
    log->frame_source_ = 0;
    log->EndFrame();
    return FALSE;
}

void TextLog::FollowEnd() {
    if (!follow_ || empty_) return;
    const double end = gtk_adjustment_get_upper(vertical_) - gtk_adjustment_get_page_size(vertical_);
    if (end > gtk_adjustment_get_value(vertical_)) gtk_adjustment_set_value(vertical_, end);
}

void TextLog::Clear() {
    gtk_text_buffer_set_text(buffer_, "", 0);
    empty_ = true;
    follow_ = true;
}

std::string TextLog::Text() const {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer_, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer_, &start, &end, FALSE);
    std::string result(text);
    g_free(text);
    return result;
}

gboolean TextLog::scroll_to_end(gpointer self) {
    auto* log = static_cast<TextLog*>(self);
    log->scroll_source_ = 0;
    if (log->follow_) gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(log->view_), log->end_);
    return FALSE;
}

bool TextLog::AtEnd() const {
    return gtk_adjustment_get_value(vertical_) + gtk_adjustment_get_page_size(vertical_) >=
           gtk_adjustment_get_upper(vertical_) - 1;
}

void TextLog::on_extent_changed(GtkAdjustment*, gpointer self) {
    auto* log = static_cast<TextLog*>(self);
    // Within a frame the scroll waits for its end, with the paint.
    if (log->held_window_)
        log->follow_pending_ = true;
    else
        log->FollowEnd();
}

gboolean TextLog::on_user_scroll(GtkWidget*, GdkEvent*, gpointer self) {
    // The scroll itself happens in the toolkit's handler after this one.
    auto* log = static_cast<TextLog*>(self);
    // Above the toolkit's idle work, which waits for the end of the frame during an upload, so
    // that no follow of the end comes between the user's scroll and this look at it.
    if (!log->check_source_)
        log->check_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, check_follow, log, nullptr);
    return FALSE;
}

gboolean TextLog::check_follow(gpointer self) {
    auto* log = static_cast<TextLog*>(self);
    log->check_source_ = 0;
    log->follow_ = log->AtEnd();
    return FALSE;
}

}  // namespace flintwise
