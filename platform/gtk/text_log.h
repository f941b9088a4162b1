// A read-only, scrolled text view that grows one line at a time: the history and terminal logs.
#pragma once

#include <string>

#include <gtk/gtk.h>

namespace flintwise {

class TextLog {
public:
    // Makes the view, named after its component, inside a scrolled window.
    explicit TextLog(const char* name);
    ~TextLog();
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    GtkWidget* Scroller() const { return scroller_; }
    GtkWidget* View() const { return view_; }

    // Adds a line at the end, at the same cost however long the log is; the buffer holds it at
    // once. While the user has not scrolled away from the end, the view follows it: at most every
    // 50 ms, since an upload adds a line per byte and scrolling on every line would more than
    // double what a line costs, and again whenever the view finds its lines taller than it had
    // estimated. The window paints (and that scroll happens) at most once a frame while lines come.
    void Append(const std::string& line);
    void Clear();
    // The whole text, lines joined by "\n".
    std::string Text() const;

private:
    static gboolean scroll_to_end(gpointer self);
    static void on_extent_changed(GtkAdjustment* adjustment, gpointer self);
    static gboolean on_user_scroll(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean check_follow(gpointer self);
    static gboolean end_frame(gpointer self);
    bool AtEnd() const;
    // Holds the window's painting until the end of the current frame.
    void HoldPaintForFrame();
    void EndFrame();
    void FollowEnd();

    GtkWidget* scroller_;
    GtkWidget* view_;
    GtkTextBuffer* buffer_;
    GtkTextMark* end_;
    GtkAdjustment* vertical_;
    bool empty_ = true;
    bool follow_ = true;  // the user is at the end: new lines scroll into view
    guint scroll_source_ = 0;
    guint check_source_ = 0;
    guint frame_source_ = 0;
    GdkWindow* held_window_ = nullptr;  // frozen until the frame ends
    bool follow_pending_ = false;       // the view grew during the frame
};

// Text that GTK can show: invalid UTF-8 (a file name in another encoding) has its bad bytes
// replaced rather than being refused.
std::string displayable(const std::string& text);

}  // namespace flintwise
