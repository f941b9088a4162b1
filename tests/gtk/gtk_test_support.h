// Shared helpers of the GTK adapter tests: the toolkit started once, bounded event pumping,
// widget searches and dialog drivers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace flintwise::gtk_test {

// Whether gtk_init succeeded (a display is there); set by the test program's main.
bool toolkit_ready();
void set_toolkit_ready(bool ready);

// Runs window events until done() holds or the limit passes; false on the limit.
bool pump_until(const std::function<bool()>& done, double seconds = 30.0);
// Runs the events pending now and those that they queue, for a short while.
void settle();

// The whole text of a text view, lines joined by "\n".
std::string text_view_text(GtkWidget* view);

// Every widget below root, internal children included, in depth-first order.
std::vector<GtkWidget*> descendants(GtkWidget* root);
// The mapped toplevel window for which pick holds, or nullptr.
GtkWidget* find_toplevel(const std::function<bool(GtkWidget*)>& pick);

// Queues a key press and release for a toplevel window, as the keyboard would deliver them.
void send_key(GtkWidget* window, guint keyval, GdkModifierType modifiers);

// Queues pointer events for a click on a button: the pointer enters it, presses and releases
// button 1. They go to this process's own queue, never through the X server, so windows of
// tests running beside this one cannot take them.
void click(GtkWidget* button);

// In a file chooser dialog: opens the location entry as a user does (Ctrl+L), types the name and
// confirms. With a preset file, waits first until the chooser shows it as selected, as a user
// would, so that the chooser's own loading does not overwrite what was typed. False while the
// dialog is not ready yet (call again on the next tick).
bool type_into_chooser(GtkWidget* dialog, const std::string& name,
                       const std::string& preset = "");

// While the code under test runs a modal dialog, act() is called from a timer every 20 ms
// with each mapped toplevel other than the main window until it returns true. A dialog still
// open a while after that (a loaded machine lost its confirmation) is acted on again. After
// the limit, every dialog is cancelled so that the test cannot hang, and gave_up is set.
class DialogDriver {
public:
    DialogDriver(GtkWidget* main_window, std::function<bool(GtkWidget*)> act,
                 double seconds = 30.0);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    bool done() const { return done_; }
    bool gave_up() const { return gave_up_; }

private:
    static gboolean tick(gpointer self);
    GtkWidget* main_window_;
    std::function<bool(GtkWidget*)> act_;
    gint64 deadline_;
    gint64 acted_at_ = 0;
    guint source_ = 0;
    bool done_ = false;
    bool gave_up_ = false;
};

// Skips the test when there is no display to run the toolkit on.
#define FLINTWISE_REQUIRE_DISPLAY()                                                       \
    do {                                                                                  \
        if (!::flintwise::gtk_test::toolkit_ready())                                      \
            GTEST_SKIP() << "no X display (DISPLAY unset or unreachable): GTK tests skipped"; \
    } while (0)

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

}  // namespace flintwise::gtk_test
