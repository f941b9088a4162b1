// The GTK adapter tests' helpers and their main: GoogleTest first, the toolkit if a display is there.
#include "tests/gtk/gtk_test_support.h"

#include <cstdlib>
#include <fstream>

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>

namespace flintwise::gtk_test {
namespace {
// main sets this once, and tests read it through toolkit_ready.
bool ready = false;

// Walks depth first, parent before children. gtk_container_forall also visits internal children,
// so widgets inside composite dialogs such as the file chooser are found.
void collect(GtkWidget* w, std::vector<GtkWidget*>& out) {
    out.push_back(w);
    if (GTK_IS_CONTAINER(w)) {
        gtk_container_forall(
            GTK_CONTAINER(w),
            [](GtkWidget* child, gpointer list) {
                collect(child, *static_cast<std::vector<GtkWidget*>*>(list));
            },
            &out);
    }
}

// Recurses only into real directories. A symbolic link is removed itself, not followed. g_remove
// then deletes the file or the directory, which has been emptied by then.
void remove_tree(const std::string& path) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) &&
        !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir)) remove_tree(path + "/" + name);
            g_dir_close(dir);
        }
    }
    g_remove(path.c_str());
}
}  // namespace

bool toolkit_ready() { return ready; }
void set_toolkit_ready(bool r) { ready = r; }

bool pump_until(const std::function<bool()>& done, double seconds) {
    // The deadline is in microseconds on the monotonic clock, so 30 seconds adds 30 000 000.
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
    // done is checked before the deadline, so a condition that is already true returns true even
    // with zero seconds.
    while (!done()) {
        if (g_get_monotonic_time() > deadline) return false;
        if (gtk_events_pending()) {
            // Handles one event without blocking. When nothing is pending it sleeps 2 ms instead
            // of spinning.
            gtk_main_iteration_do(FALSE);
        } else {
            g_usleep(2000);
        }
    }
    return true;
}

void settle() {
    // Flushes requests to the display, then handles every event for 200 ms, so late configure and
    // expose events are processed too.
    gdk_flush();
    const gint64 until = g_get_monotonic_time() + 200000;
    while (g_get_monotonic_time() < until) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(5000);
    }
}

std::string text_view_text(GtkWidget* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // FALSE leaves out invisible text. The returned copy is freed once it has been copied into the
    // std::string.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = text;
    g_free(text);
    return result;
}

std::vector<GtkWidget*> descendants(GtkWidget* root) {
    std::vector<GtkWidget*> out;
    collect(root, out);
    return out;
}

GtkWidget* find_toplevel(const std::function<bool(GtkWidget*)>& pick) {
    // Only the list is freed, not the windows in it. Only mapped windows count, and the first
    // match in list order is returned.
    GList* tops = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = tops; l && !found; l = l->next) {
        auto* w = static_cast<GtkWidget*>(l->data);
        if (gtk_widget_get_mapped(w) && pick(w)) found = w;
    }
    g_list_free(tops);
    return found;
}

void send_key(GtkWidget* window, guint keyval, GdkModifierType modifiers) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Looks up a hardware keycode for the keyval on the default keymap. If there is none, 0 is
    // sent.
    gdk_keymap_get_entries_for_keyval(nullptr, keyval, &keys, &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        // gdk_event_free drops a reference to the event's window, so one is taken here to balance
        // it.
        e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        e->key.send_event = TRUE;
        e->key.time = GDK_CURRENT_TIME;
        e->key.state = modifiers;
        e->key.keyval = keyval;
        e->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        e->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
        // gdk_event_put queues a copy, so the event can be freed at once.
        gdk_event_put(e);
        gdk_event_free(e);
    }
    g_free(keys);
}

void click(GtkWidget* button) {
    // Events go to the button's own input window, at its centre in that window's coordinates. The
    // enter event comes first because a GtkButton treats a release as a click only while the
    // pointer is inside it.
    GdkWindow* target = GTK_BUTTON(button)->event_window;
    GtkAllocation a;
    gtk_widget_get_allocation(button, &a);
    const double x = a.width / 2.0, y = a.height / 2.0;
    GdkEvent* enter = gdk_event_new(GDK_ENTER_NOTIFY);
    enter->crossing.window = GDK_WINDOW(g_object_ref(target));
    enter->crossing.send_event = TRUE;
    enter->crossing.time = GDK_CURRENT_TIME;
    enter->crossing.x = x;
    enter->crossing.y = y;
    enter->crossing.mode = GDK_CROSSING_NORMAL;
    enter->crossing.detail = GDK_NOTIFY_NONLINEAR;
    gdk_event_put(enter);
    gdk_event_free(enter);
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* e = gdk_event_new(type);
        e->button.window = GDK_WINDOW(g_object_ref(target));
        e->button.send_event = TRUE;
        e->button.time = GDK_CURRENT_TIME;
        e->button.x = x;
        e->button.y = y;
        e->button.button = 1;
        // The release carries the button-1 mask, as a real release would, and the press carries
        // none.
        e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
        e->button.device = gdk_device_get_core_pointer();
        gdk_event_put(e);
        gdk_event_free(e);
    }
}

bool type_into_chooser(GtkWidget* dialog, const std::string& name, const std::string& preset) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog)) return false;
    // When the preset names an existing file, the function waits until the chooser has selected
    // it, so the typed name is not overwritten. Returning false makes DialogDriver try again on
    // its next tick.
    if (!preset.empty() && g_file_test(preset.c_str(), G_FILE_TEST_IS_REGULAR)) {
        gchar* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        const bool shown = selected && preset == selected;
        g_free(selected);
        if (!shown) return false;
    }
    GtkWidget* entry = nullptr;
    for (GtkWidget* w : descendants(dialog)) {
        // The last mapped entry found is the one used.
        if (GTK_IS_ENTRY(w) && gtk_widget_get_mapped(w)) entry = w;
    }
    if (!entry) {
        // Once only: a second Ctrl+L would hide the entry again.
        if (!g_object_get_data(G_OBJECT(dialog), "flintwise-ctrl-l")) {
            // The marker is stored on the dialog object, so a new dialog starts without it.
            g_object_set_data(G_OBJECT(dialog), "flintwise-ctrl-l", dialog);
            send_key(dialog, GDK_l, GDK_CONTROL_MASK);
        }
        return false;
    }
    gtk_entry_set_text(GTK_ENTRY(entry), name.c_str());
    // Confirms the dialog through its default button, as Enter would.
    gtk_window_activate_default(GTK_WINDOW(dialog));
    return true;
}

DialogDriver::DialogDriver(GtkWidget* main_window, std::function<bool(GtkWidget*)> act,
                           double seconds)
    : main_window_(main_window),
      act_(std::move(act)),
      deadline_(g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6)) {
    // Polls every 20 ms from the main loop, so the dialog is only handled while events are being
    // pumped.
    source_ = g_timeout_add(20, tick, this);
}

DialogDriver::~DialogDriver() {
    // source_ is zero once tick has stopped itself, so an already removed source is not removed
    // again.
    if (source_) g_source_remove(source_);
}

gboolean DialogDriver::tick(gpointer self) {
    auto* d = static_cast<DialogDriver*>(self);
    const gint64 now = g_get_monotonic_time();
    GtkWidget* dialog = find_toplevel([&](GtkWidget* w) {
        return w != d->main_window_ && GTK_IS_DIALOG(w);
    });
    // Past the deadline, any dialog still open is cancelled and gave_up is set.
    if (dialog && now > d->deadline_) {
        d->gave_up_ = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return TRUE;  // keep cancelling whatever else is open
    }
    // The driver stops once it has acted and no dialog remains. Clearing source_ keeps the
    // destructor from removing the finished source.
    if (d->done_ && !dialog) {
        d->source_ = 0;
        return FALSE;
    }
    constexpr gint64 retry_after_us = 2'000'000;
    // Until act succeeds, it is tried on every tick. After success it is tried again only if a
    // dialog is still open more than 2 seconds later.
    if (dialog && (!d->done_ || now - d->acted_at_ > retry_after_us) && d->act_(dialog)) {
        d->done_ = true;
        d->acted_at_ = now;
    }
    return TRUE;
}

TempDir::TempDir() {
    gchar* dir = g_dir_make_tmp("flintwise-gtk-XXXXXX", nullptr);
    // If the folder cannot be made, the path stays empty and the destructor removes nothing.
    path_ = dir ? dir : "";
    g_free(dir);
}

TempDir::~TempDir() {
    if (!path_.empty()) remove_tree(path_);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string file = path_ + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of the statement. Write
    // errors are not reported.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

}  // namespace flintwise::gtk_test

// GoogleTest is initialised first so it removes its own flags before GTK sees argv.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The file chooser remembers its mode and the files chosen in the user's folders; the tests
    // keep to a folder of their own.
    flintwise::gtk_test::TempDir config;
    // Both variables are set before the toolkit starts, so it reads these values.
    g_setenv("XDG_CONFIG_HOME", config.path().c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", config.path().c_str(), TRUE);
    const char* display = std::getenv("DISPLAY");
    // Without DISPLAY the toolkit is never started and ready stays false. gtk_init_check reports a
    // failure instead of exiting.
    if (display && *display) flintwise::gtk_test::set_toolkit_ready(gtk_init_check(&argc, &argv));
    // config outlives every test and removes its folder when main returns.
    const int result = RUN_ALL_TESTS();
    return result;
}
