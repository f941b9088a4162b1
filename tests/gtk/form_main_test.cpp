// flintwise-gtk's window with its real logic `TForm_Main`: the start state after FormCreate,
// Show/Hide Details with screenshots, and a file chosen in the real GTK chooser.
#include <string>

#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>

#include "platform/gtk/form_binding.h"
#include "platform/gtk/main_window.h"
#include "tests/fakes/fake_serial_port.h"
#include "tests/gtk/gtk_test_support.h"
#include "ui/form_main.h"

#ifndef FLINTWISE_SCREENSHOT_DIR
// Screenshots go to the current directory unless the build defines another folder.
#define FLINTWISE_SCREENSHOT_DIR "."
#endif

namespace flintwise {
namespace {

using gtk_test::DialogDriver;
using gtk_test::pump_until;
using gtk_test::settle;

// Each test builds a fresh GTK main window running the real form logic over a fake serial port,
// then waits until the window is on screen.
class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        FLINTWISE_REQUIRE_DISPLAY();
        window_ = std::make_unique<GtkMainWindow>();
        form_ = std::make_unique<TForm_Main>(*window_, port_);
        bind_form_main(*window_, *form_);
        // FormCreate runs through the window's Dispatch, as an event handler would, after the form
        // is bound to the widgets.
        window_->Dispatch([&] { form_->FormCreate(); });
        window_->Show();
        // Mapping happens asynchronously. settle then lets the first resizes and redraws finish
        // before any test looks at the window.
        ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window_->Toplevel()); }))
            << "the main window was not mapped within 30 s";
        settle();
    }
    void TearDown() override {
        // The form refers to the window, so it is destroyed first.
        form_.reset();
        window_.reset();
    }

    // Returns the width GTK has actually allocated. This can lag behind GetWindowWidth until
    // pending events are processed.
    int allocated_width() {
        GtkAllocation a;
        gtk_widget_get_allocation(window_->Toplevel(), &a);
        return a.width;
    }
    std::string history() { return gtk_test::text_view_text(window_->Find("MemoHistoryWindow")); }
    // The window as drawn, rendered off screen so that other windows cannot cover it.
    void save_screenshot(const std::string& name) {
        settle();
        GdkPixmap* pixmap = gtk_widget_get_snapshot(window_->Toplevel(), nullptr);
        ASSERT_NE(pixmap, nullptr);
        int w = 0, h = 0;
        gdk_pixmap_get_size(pixmap, &w, &h);
        // The pixmap is copied into a pixbuf so it can be saved as a PNG. The pixmap is released
        // right after the copy.
        GdkPixbuf* shot =
            gdk_pixbuf_get_from_drawable(nullptr, pixmap, nullptr, 0, 0, 0, 0, w, h);
        g_object_unref(pixmap);
        ASSERT_NE(shot, nullptr);
        // The picture must match the window's logical width and a fixed height of 418 pixels.
        EXPECT_EQ(w, window_->GetWindowWidth());
        EXPECT_EQ(h, 418);
        const std::string path = std::string(FLINTWISE_SCREENSHOT_DIR) + "/" + name;
        GError* error = nullptr;
        // On failure the message shows the GError text when there is one, otherwise the path.
        EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", &error, nullptr))
            << (error ? error->message : path);
        if (error) g_error_free(error);
        g_object_unref(shot);
    }

    testing::FakeSerialPort port_;
    std::unique_ptr<GtkMainWindow> window_;
    std::unique_ptr<TForm_Main> form_;
};

// After FormCreate, the window shows the caption, the narrow width of 504, no port or baud chosen,
// and an empty status and history.
TEST_F(FormMainTest, CreationGivesTheCaptionTitleAndNarrowWidth) {
    EXPECT_EQ(window_->GetWindowCaption(), "Harrowgate Bootloader v1.00");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window_->Toplevel())),
                 "Harrowgate Bootloader v1.00");
    EXPECT_EQ(window_->GetCaption(Control::Label_ime), "Flintwise");
    EXPECT_EQ(window_->GetFamilyIndex(), 0);
    EXPECT_EQ(window_->GetWindowWidth(), 504);
    EXPECT_EQ(allocated_width(), 504);
    EXPECT_EQ(window_->GetPortText(), "");
    EXPECT_EQ(window_->GetBaudIndex(), -1);
    EXPECT_TRUE(window_->IsVisible(Control::BitBtn_open));
    EXPECT_FALSE(window_->IsVisible(Control::BitBtn_Close));
    EXPECT_EQ(window_->GetStatusText(), "");
    EXPECT_EQ(history(), "");
}

TEST_F(FormMainTest, ShowAndHideDetailsSwitchTheWidthAndTheArrowButtons) {
    save_screenshot("linux-504.png");
    struct DetailsRow {
        const char* click;
        int width;
        bool open_visible;
    };
    // The rows run in order. Clicking BitBtn_open widens the window to 738 and swaps in
    // BitBtn_Close, and clicking that returns it to 504.
    for (const DetailsRow& row : {DetailsRow{"BitBtn_open", 738, false},
                                  DetailsRow{"BitBtn_Close", 504, true}}) {
        SCOPED_TRACE(row.click);
        gtk_test::click(window_->Find(row.click));
        // The test waits on the allocated width because the resize reaches GTK asynchronously.
        ASSERT_TRUE(pump_until([&] { return allocated_width() == row.width; }))
            << "the window is " << allocated_width() << " wide after 30 s";
        EXPECT_EQ(window_->GetWindowWidth(), row.width);
        EXPECT_EQ(window_->IsVisible(Control::BitBtn_open), row.open_visible);
        EXPECT_EQ(window_->IsVisible(Control::BitBtn_Close), !row.open_visible);
        if (row.width == 738) {
            // The terminal log has come into view.
            GtkWidget* terminal = window_->Placed("MemoTerminalWindow");
            GtkAllocation a;
            gtk_widget_get_allocation(terminal, &a);
            // The terminal's right edge must lie inside the widened window.
            EXPECT_LE(a.x + a.width, 738);
            save_screenshot("linux-738.png");
        }
    }
}

TEST_F(FormMainTest, BrowseForHexOpensTheFileTypedIntoTheChooser) {
    gtk_test::TempDir dir;
    struct BrowseRow {
        const char* file;
        const char* content;  // nullptr: not written
        const char* last_line_prefix;
        bool status_names_it;
    };
    // A real hex file opens. A non-hex file and a missing file both end with a "File not found: "
    // line.
    const BrowseRow rows[] = {
        {"blink.hex", ":0100000055AA\n:00000001FF\n", "Opened: ", true},
        {"notes.txt", "text\n", "File not found: ", false},
        {"absent.hex", nullptr, "File not found: ", false},
    };
    // The status changes only when a file opens, so after a failing row it still names the last
    // file opened.
    std::string status_before = window_->GetStatusText();
    for (const BrowseRow& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path =
            row.content ? dir.write(row.file, row.content) : dir.path() + "/" + row.file;
        // type_into_chooser waits until the chooser shows this previous choice before it types the
        // new path.
        const std::string preset = window_->GetOpenDialogFileName();
        DialogDriver driver(window_->Toplevel(), [&](GtkWidget* dialog) {
            return gtk_test::type_into_chooser(dialog, path, preset);
        });
        const std::string expect_line = row.last_line_prefix + path;
        // Each row appends to the history, so only its end is compared.
        auto ends_with_line = [&] {
            const std::string h = history();
            return h.size() >= expect_line.size() &&
                   h.compare(h.size() - expect_line.size(), expect_line.size(), expect_line) == 0;
        };
        gtk_test::click(window_->Find("ButtonOpenHex"));
        EXPECT_TRUE(pump_until(ends_with_line))
            << "after 30 s the history reads:\n" << history();
        EXPECT_TRUE(driver.done());
        EXPECT_FALSE(driver.gave_up());
        if (row.status_names_it) status_before = path;
        EXPECT_EQ(window_->GetStatusText(), status_before);
        // The dialog keeps the typed path even when the open failed.
        EXPECT_EQ(window_->GetOpenDialogFileName(), path);
    }
    // The two failing rows leave Image() with one element.
    EXPECT_EQ(form_->Image().size(), 1u);
}

}  // namespace
}  // namespace flintwise
