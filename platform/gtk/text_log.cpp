// The log views: appends at the end iterator and scrolls from a short timer.
#include "platform/gtk/text_log.h"

namespace flintwise {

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
}

TextLog::~TextLog() {
    if (scroll_source_) g_source_remove(scroll_source_);
}

void TextLog::Append(const std::string& line) {
    std::string text = displayable(line);
    if (!empty_) text.insert(text.begin(), '\n');
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer_, &end);
    gtk_text_buffer_insert(buffer_, &end, text.data(), static_cast<gint>(text.size()));
    empty_ = false;
    if (!scroll_source_) scroll_source_ = g_timeout_add(50, scroll_to_end, this);
}

void TextLog::Clear() {
    gtk_text_buffer_set_text(buffer_, "", 0);
    empty_ = true;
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
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(log->view_), log->end_);
    return FALSE;
}

}  // namespace flintwise
