// The GTK window on its own: the layout as built, the window operations' read-back, the logs,
// the dialogs and the event boundary, under a real X display.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>

#include "platform/gtk/arrow_glyph.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/program_icon.h"
#include "tests/gtk/gtk_test_support.h"

namespace flintwise {
namespace {

using gtk_test::DialogDriver;
using gtk_test::pump_until;
using gtk_test::settle;

// The step panels draw a 1-pixel border; their children count from inside it.
constexpr int panel_border = 1;

// Each test gets a freshly built GtkMainWindow that is shown, mapped and laid out before the test
// body runs; tests read allocations and widget state straight after SetUp.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so window_ stays null and the body does not run; TearDown
        // still runs and must cope with that.
        FLINTWISE_REQUIRE_DISPLAY();
        window_ = std::make_unique<GtkMainWindow>();
        window_->Show();
        // Mapping depends on the X server, so it is awaited with the bounded pump; a failed ASSERT
        // ends SetUp and the test fails instead of hanging.
        ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window_->Toplevel()); }))
            << "the main window was not mapped within 30 s";
        // Lets the first size negotiation and allocation finish, so positions and sizes read in
        // the test body are final.
        settle();
    }
    void TearDown() override {
        // The window is destroyed first, so the settle below processes the events its destruction
        // queued before the next test builds its own window.
        window_.reset();
        // Guarded because without a display no toolkit call may be made.
        if (gtk_test::toolkit_ready()) settle();
    }

    // A missing name is reported as a non-fatal failure, but nullptr is still returned, so callers
    // that cast the result must expect it.
    GtkWidget* find(const char* name) {
        GtkWidget* w = window_->Find(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string history() { return text_of("MemoHistoryWindow"); }
    std::string terminal() { return text_of("MemoTerminalWindow"); }
    // Reads the whole buffer of the named text view through the shared helper.
    std::string text_of(const char* view) { return gtk_test::text_view_text(find(view)); }
    // Labels give their text and buttons their label; any other widget, or a caption the toolkit
    // reports as null, gives "".
    static std::string caption_of(GtkWidget* w) {
        const char* text = GTK_IS_LABEL(w)    ? gtk_label_get_text(GTK_LABEL(w))
                           : GTK_IS_BUTTON(w) ? gtk_button_get_label(GTK_BUTTON(w))
                                              : nullptr;
        return text ? text : "";
    }

    // Owned by the fixture; one test replaces it with a new window for each of its rows.
    std::unique_ptr<GtkMainWindow> window_;
};

// ---- layout --------------------------------------------------------------------------------

struct LayoutRow {
    // The widget's name as given to Placed and Find; Placed can return a wrapper (for a log, the
    // scrolled window), while Find returns the named widget itself.
    const char* name;
    const char* parent;  // "" for the window itself
    int x, y, width, height;  // width and height 0: the widget's own size
    const char* caption;      // nullptr: no caption to check
    // Checked on the placed widget; hidden rows are checked through their container's child
    // properties instead of an allocation.
    bool visible;
    // Checked on the named widget itself; in the table only Button_CloseCom is expected
    // insensitive.
    bool sensitive;
};

// Panel children are given from the panel's inside, so Label1 at 6,6 in Panel2 is expected at 7,7
// from Panel2's origin; BitBtn_open and BitBtn_Close share one place and only one of them is
// visible.
const LayoutRow layout[] = {
    {"Label_ime", "", 16, 8, 468, 40, "Flintwise for AVR", true, true},
    {"Panel2", "", 5, 53, 489, 65, nullptr, true, true},
    {"Panel1", "", 5, 124, 248, 65, nullptr, true, true},
    {"Panel3", "", 5, 194, 248, 65, nullptr, true, true},
    {"Panel4", "", 5, 265, 248, 65, nullptr, true, true},
    {"Label1", "Panel2", 6, 6, 0, 0, "1", true, true},
    {"Label2", "Panel2", 38, 13, 47, 39, "Setup Port", true, true},
    {"Label10", "Panel2", 121, 1, 0, 0, "Port:", true, true},
    {"ComboBox_Port", "Panel2", 121, 16, 131, 31, nullptr, true, true},
    {"Label11", "Panel2", 298, 1, 0, 0, "Baudrate:", true, true},
    {"ComboBox_Baudrate", "Panel2", 298, 16, 136, 31, nullptr, true, true},
    {"Label4", "Panel1", 6, 4, 0, 0, "2", true, true},
    {"Label5", "Panel1", 38, 12, 74, 39, "Connect with MCU", true, true},
    {"ButtonConnect", "Panel1", 121, 10, 116, 40, "Connect", true, true},
    {"Label6", "Panel3", 6, 3, 0, 0, "3", true, true},
    {"Label7", "Panel3", 37, 13, 69, 39, "Choose HEX File", true, true},
    {"ButtonOpenHex", "Panel3", 121, 11, 116, 40, "Browse for Hex", true, true},
    {"Label8", "Panel4", 6, 3, 0, 0, "4", true, true},
    {"Label9", "Panel4", 38, 11, 85, 39, "Start Bootloader", true, true},
    {"ButtonStartBootloader", "Panel4", 122, 11, 116, 40, "Begin Upload", true, true},
    {"Label13", "", 264, 128, 0, 0, "History  Window:", true, true},
    {"MemoHistoryWindow", "", 264, 148, 230, 180, nullptr, true, true},
    {"Label14", "", 5, 336, 0, 0, "Progress:", true, true},
    {"ProgressBar1", "", 5, 356, 435, 24, nullptr, true, true},
    {"BitBtn_open", "", 451, 347, 43, 44, nullptr, true, true},
    {"BitBtn_Close", "", 451, 347, 43, 44, nullptr, false, true},
    {"StatusBar1", "", 0, 397, 504, 21, nullptr, true, true},
    {"Label12", "", 510, 32, 0, 0, "Terminal Activity:", true, true},
    {"MemoTerminalWindow", "", 508, 53, 217, 327, nullptr, true, true},
    {"RadioGroupPICFamily", "", 112, 0, 160, 31, nullptr, false, true},
    {"CheckBoxClose", "", 364, 337, 130, 24, "CheckBoxClose", false, true},
    {"Button_CloseCom", "", 280, 336, 75, 25, "UART D", false, false},
};

TEST_F(MainWindowTest, EveryComponentStandsAtItsPlaceWithItsCaptionAndState) {
    GtkWidget* top = window_->Toplevel();
    for (const LayoutRow& row : layout) {
        SCOPED_TRACE(row.name);
        // ASSERT inside the loop ends the whole test at the first missing widget, since later rows
        // would only add noise.
        GtkWidget* w = window_->Placed(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(gtk_widget_get_visible(w) != 0, row.visible);
        EXPECT_EQ(gtk_widget_get_sensitive(window_->Find(row.name)) != 0, row.sensitive);
        if (row.caption) {
            EXPECT_EQ(caption_of(window_->Find(row.name)), row.caption);
        }
        // An empty parent string marks a widget placed directly in the window.
        const bool in_panel = *row.parent != 0;
        GtkWidget* parent = in_panel ? window_->Placed(row.parent) : top;
        // The panel's border is added because translated coordinates count from the panel's outer
        // edge.
        const int expect_x = row.x + (in_panel ? panel_border : 0);
        const int expect_y = row.y + (in_panel ? panel_border : 0);
        if (row.visible) {
            int x = -1, y = -1;
            // Translation fails while the two widgets share no realized toplevel, which would
            // leave x and y at -1.
            ASSERT_TRUE(gtk_widget_translate_coordinates(w, parent, 0, 0, &x, &y));
            EXPECT_EQ(x, expect_x);
            EXPECT_EQ(y, expect_y);
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            // A width or height of 0 in the table means the widget keeps its own size, so nothing
            // is compared.
            if (row.width) {
                EXPECT_EQ(a.width, row.width);
            }
            if (row.height) {
                EXPECT_EQ(a.height, row.height);
            }
        } else {
            // Hidden widgets get no allocation; their place is what the container holds.
            int x = -1, y = -1, rw = -1, rh = -1;
            // The place stored in the container counts from the container's own origin, and the
            // child properties are read from the widget's actual parent.
            gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(w)), w, "x", &x, "y", &y,
                                    nullptr);
            gtk_widget_get_size_request(w, &rw, &rh);
            // Subtracting the border again gives back the table's values, e.g. CheckBoxClose is
            // expected at x 364, y 337 as stored.
            EXPECT_EQ(x, expect_x - (in_panel ? panel_border : 0));
            EXPECT_EQ(y, expect_y - (in_panel ? panel_border : 0));
            // A hidden widget's size is its explicit size request; every hidden row in the table
            // gives a non-zero size for it.
            EXPECT_EQ(rw, row.width);
            EXPECT_EQ(rh, row.height);
        }
    }
}

TEST_F(MainWindowTest, WindowIsFixedAt504By418AtItsPlace) {
    GtkWidget* top = window_->Toplevel();
    GtkAllocation a;
    gtk_widget_get_allocation(top, &a);
    EXPECT_EQ(a.width, 504);
    EXPECT_EQ(a.height, 418);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(top)));
    int x = 0, y = 0;
    // The origin is the window's position on the screen, so the window must stand at 384,438.
    gdk_window_get_origin(gtk_widget_get_window(top), &x, &y);
    EXPECT_EQ(x, 384);
    EXPECT_EQ(y, 438);
    // 504 is the narrow starting width, the one with the terminal out of view.
    EXPECT_EQ(window_->GetWindowWidth(), 504);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(top)), "Flintwise v1.00");
}

TEST_F(MainWindowTest, ListsHoldTheirItemsInOrderWithNothingChosen) {
    struct ListRow {
        const char* name;
        std::vector<std::string> items;
    };
    const ListRow lists[] = {
        {"ComboBox_Port",
         {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyS4", "/dev/ttyS5",
          "/dev/ttyS6", "/dev/ttyS7", "/dev/ttyS8", "/dev/ttyS9", "/dev/ttyUSB0", "/dev/ttyUSB1",
          "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB4"}},
        {"ComboBox_Baudrate",
         {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}},
        {"RadioGroupPICFamily", {"P16", "P18", "P24", "P32", "AVR"}},
    };
    for (const ListRow& list : lists) {
        SCOPED_TRACE(list.name);
        GtkWidget* box = find(list.name);
        // A drop-down list without free text.
        ASSERT_TRUE(GTK_IS_COMBO_BOX_TEXT(box));
        EXPECT_FALSE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(box)));
        // -1 is the combo box's index for no active item.
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(box)), -1);
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(box));
        std::vector<std::string> items;
        GtkTreeIter it;
        // Walks the model's rows from the first; gtk_tree_model_iter_next returns false after the
        // last row.
        for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok;
             ok = gtk_tree_model_iter_next(model, &it)) {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &it, 0, &text, -1);
            items.push_back(text ? text : "");
            // gtk_tree_model_get hands out a copy of the string, which is freed here; a row
            // without text gives null and is kept as "".
            g_free(text);
        }
        EXPECT_EQ(items, list.items);
    }
    // With nothing chosen the port reads as empty text and both indices as -1.
    EXPECT_EQ(window_->GetPortText(), "");
    EXPECT_EQ(window_->GetBaudIndex(), -1);
    EXPECT_EQ(window_->GetFamilyIndex(), -1);

    // Index 11 counts from 0: ttyS0 to ttyS9 take 0 to 9, ttyUSB0 is 10, so 11 is /dev/ttyUSB1.
    gtk_combo_box_set_active(GTK_COMBO_BOX(find("ComboBox_Port")), 11);
    // Index 9 is "115200"; GetBaudIndex reports the index, not the rate.
    gtk_combo_box_set_active(GTK_COMBO_BOX(find("ComboBox_Baudrate")), 9);
    EXPECT_EQ(window_->GetPortText(), "/dev/ttyUSB1");
    EXPECT_EQ(window_->GetBaudIndex(), 9);
}

TEST_F(MainWindowTest, TitleNumeralsAndStepCaptionsAreBoldRedSerif) {
    struct FontRow {
        const char* name;
        int pixels;  // 0: the face's default height
    };
    const FontRow rows[] = {{"Label_ime", 25}, {"Label1", 35}, {"Label4", 35}, {"Label6", 35},
                            {"Label8", 35},    {"Label2", 0},  {"Label5", 0},  {"Label7", 0},
                            {"Label9", 0}};
    for (const FontRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The widget's style reflects the font and colours the window set on it.
        GtkStyle* style = gtk_widget_get_style(find(row.name));
        const PangoFontDescription* font = style->font_desc;
        EXPECT_STREQ(pango_font_description_get_family(font), "DejaVu Serif");
        EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_BOLD);
        if (row.pixels) {
            EXPECT_TRUE(pango_font_description_get_size_is_absolute(font));
            // An absolute size is stored in Pango units, so 35 pixels reads as 35 * PANGO_SCALE.
            EXPECT_EQ(pango_font_description_get_size(font), row.pixels * PANGO_SCALE);
        }
        // Colour channels are 16-bit, so 0xFFFF, 0, 0 is full red.
        EXPECT_EQ(style->fg[GTK_STATE_NORMAL].red, 0xFFFF);
        EXPECT_EQ(style->fg[GTK_STATE_NORMAL].green, 0);
        EXPECT_EQ(style->fg[GTK_STATE_NORMAL].blue, 0);
    }
    // The captions wrap within their labels.
    EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(find("Label5"))));
}

TEST_F(MainWindowTest, DetailButtonsCarryArrowGlyphsAndHints) {
    struct GlyphRow {
        const char* name;
        const char* hint;
    };
    for (const GlyphRow& row : {GlyphRow{"BitBtn_open", "Show Details"},
                                GlyphRow{"BitBtn_Close", "Hide Details"}}) {
        SCOPED_TRACE(row.name);
        GtkWidget* button = find(row.name);
        // The tooltip text is a copy that is freed after the check; STREQ fails cleanly if it is
        // null.
        gchar* hint = gtk_widget_get_tooltip_text(button);
        EXPECT_STREQ(hint, row.hint);
        g_free(hint);
        // The button's only child must be an image whose pixbuf is 32 by 32; the pixbuf is not
        // referenced by the getter, so it is not released here.
        GtkWidget* image = gtk_bin_get_child(GTK_BIN(button));
        ASSERT_TRUE(GTK_IS_IMAGE(image));
        GdkPixbuf* glyph = gtk_image_get_pixbuf(GTK_IMAGE(image));
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(glyph), 32);
        EXPECT_EQ(gdk_pixbuf_get_height(glyph), 32);
    }
}

TEST_F(MainWindowTest, ButtonCaptionsShowWholeWithinTheirButtonsWhichKeepTheirPlaces) {
    struct CaptionRow {
        Control control;
        const char* name;
        const char* text;
        bool plain;  // one line in the button's own face, as the toolkit lays a caption out
    };
    // Rows run in order, each caption replacing the previous one; "Waiting... Disconnect" appears
    // twice so the switch back and forth is checked to give the same result each time.
    const CaptionRow rows[] = {
        {Control::ButtonConnect, "ButtonConnect", "Connect", true},
        {Control::ButtonConnect, "ButtonConnect", "Waiting... Disconnect", false},
        {Control::ButtonConnect, "ButtonConnect", "Disconnect", true},
        {Control::ButtonConnect, "ButtonConnect", "Waiting... Disconnect", false},
        {Control::ButtonConnect, "ButtonConnect", "Connect", true},
        {Control::ButtonOpenHex, "ButtonOpenHex", "Browse for Hex", true},
        {Control::ButtonStartBootloader, "ButtonStartBootloader", "Stop upload", true},
        {Control::ButtonStartBootloader, "ButtonStartBootloader", "Begin upload", true},
        {Control::ButtonStartBootloader, "ButtonStartBootloader", "Begin Upload", true},
    };
    // Each button's allocation before any caption change; emplace keeps the first entry when a
    // name repeats, so later rows compare against the original.
    std::map<std::string, GtkAllocation> designed;
    for (const CaptionRow& row : rows) {
        GtkAllocation a;
        gtk_widget_get_allocation(find(row.name), &a);
        designed.emplace(row.name, a);
    }
    for (const CaptionRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " \"" << row.text << "\"");
        // The settle lets the new caption's size request and the button's allocation be recomputed
        // before they are read.
        window_->SetCaption(row.control, row.text);
        settle();
        EXPECT_EQ(window_->GetCaption(row.control), row.text);
        GtkWidget* button = find(row.name);
        GtkAllocation a;
        gtk_widget_get_allocation(button, &a);
        const GtkAllocation& d = designed.at(row.name);
        // The button keeps its exact place and size, so a longer caption can neither grow it nor
        // push its neighbours.
        EXPECT_EQ(a.x, d.x);
        EXPECT_EQ(a.y, d.y);
        EXPECT_EQ(a.width, d.width);
        EXPECT_EQ(a.height, d.height);

        // SetCaption must keep a plain label as the button's child, not swap in another widget.
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
        ASSERT_TRUE(GTK_IS_LABEL(child));
        GtkLabel* caption = GTK_LABEL(child);
        EXPECT_STREQ(gtk_label_get_text(caption), row.text);
        PangoLayout* layout = gtk_label_get_layout(caption);
        // No ellipsis: the caption is shown whole rather than cut with dots.
        EXPECT_FALSE(pango_layout_is_ellipsized(layout));
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        int x = 0, y = 0;
        // The layout's offsets plus its logical extents give the text's rectangle in the same
        // coordinates as the child's allocation.
        gtk_label_get_layout_offsets(caption, &x, &y);
        // The room inside the button's frame and focus line, as the button allocates it.
        GtkAllocation inner;
        gtk_widget_get_allocation(child, &inner);
        SCOPED_TRACE(testing::Message() << "text " << x + logical.x << "," << y + logical.y << " "
                                        << logical.width << "x" << logical.height << " in "
                                        << inner.x << "," << inner.y << " " << inner.width << "x"
                                        << inner.height);
        // The four bounds keep the whole text rectangle inside the room the button gives its
        // label.
        EXPECT_GE(x + logical.x, inner.x);
        EXPECT_GE(y + logical.y, inner.y);
        EXPECT_LE(x + logical.x + logical.width, inner.x + inner.width);
        EXPECT_LE(y + logical.y + logical.height, inner.y + inner.height);
        // Centred, as the toolkit centres a caption of one line.
        EXPECT_NEAR(2 * (x + logical.x) + logical.width, 2 * inner.x + inner.width, 2);
        EXPECT_NEAR(2 * (y + logical.y) + logical.height, 2 * inner.y + inner.height, 2);

        // Plain rows must use the toolkit's default layout: one line, no wrapping, the button's
        // own face and no size request on the label.
        if (row.plain) {
            EXPECT_EQ(pango_layout_get_line_count(layout), 1);
            EXPECT_FALSE(gtk_label_get_line_wrap(caption));
            EXPECT_TRUE(pango_font_description_equal(gtk_widget_get_style(child)->font_desc,
                                                     gtk_widget_get_style(button)->font_desc));
            int rw = 0, rh = 0;
            gtk_widget_get_size_request(child, &rw, &rh);
            // -1 by -1 means no size request has been set on the label.
            EXPECT_EQ(rw, -1);
            EXPECT_EQ(rh, -1);
        } else {
            // Smaller, if at all, only so far that it stays readable.
            const int own = pango_font_description_get_size(gtk_widget_get_style(button)->font_desc);
            const int shown = pango_font_description_get_size(gtk_widget_get_style(child)->font_desc);
            EXPECT_LE(shown, own);
            // At least 70 percent of the button's own size: with 10240 Pango units the shown size
            // must be 7168 or more.
            EXPECT_GE(shown * 10, own * 7) << shown << " of " << own;
        }
    }
}

// ---- window operations ---------------------------------------------------------------------

TEST_F(MainWindowTest, WhatAnOperationSetsIsReadBackAtOnce) {
    struct CaptionRow {
        Control control;
        const char* text;
    };
    // The last row checks that an empty caption also reads back as empty.
    for (const CaptionRow& row : {CaptionRow{Control::ButtonConnect, "Waiting... Disconnect"},
                                  CaptionRow{Control::ButtonStartBootloader, "Stop upload"},
                                  CaptionRow{Control::Label_ime, "Flintwise"},
                                  CaptionRow{Control::ButtonConnect, ""}}) {
        window_->SetCaption(row.control, row.text);
        EXPECT_EQ(window_->GetCaption(row.control), row.text);
    }
    // A caption set through the Control enum reaches the label widget itself.
    EXPECT_EQ(caption_of(find("Label_ime")), "Flintwise");

    for (Control c : {Control::ButtonConnect, Control::ComboBox_Port, Control::ButtonOpenHex,
                      Control::ButtonStartBootloader, Control::Button_CloseCom}) {
        // false, true, false runs both transitions from the starting state and back.
        for (bool on : {false, true, false}) {
            window_->SetEnabled(c, on);
            EXPECT_EQ(window_->IsEnabled(c), on);
        }
    }
    // Visibility is run true, false, true, checking both transitions.
    for (Control c : {Control::BitBtn_open, Control::BitBtn_Close}) {
        for (bool on : {true, false, true}) {
            window_->SetVisible(c, on);
            EXPECT_EQ(window_->IsVisible(c), on);
        }
    }
    // Tags start at 0 and are kept per control, so setting one leaves another at 0.
    EXPECT_EQ(window_->GetTag(Control::ButtonStartBootloader), 0);
    window_->SetTag(Control::ButtonStartBootloader, 1);
    EXPECT_EQ(window_->GetTag(Control::ButtonStartBootloader), 1);
    EXPECT_EQ(window_->GetTag(Control::ButtonConnect), 0);

    // The checkbox starts unchecked.
    EXPECT_FALSE(window_->IsChecked(Control::CheckBoxClose));
    window_->SetChecked(Control::CheckBoxClose, true);
    EXPECT_TRUE(window_->IsChecked(Control::CheckBoxClose));

    window_->SetWindowCaption("Harrowgate Bootloader v1.00");
    EXPECT_EQ(window_->GetWindowCaption(), "Harrowgate Bootloader v1.00");
    // The window tag is an integer read back as it was set.
    window_->SetWindowTag(738);
    EXPECT_EQ(window_->GetWindowTag(), 738);

    // Indices 0, 4 and 2 cover both ends and a middle entry, and the combo box itself must show
    // the same index.
    for (int index : {0, 4, 2}) {
        window_->SetFamilyIndex(index);
        EXPECT_EQ(window_->GetFamilyIndex(), index);
        EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(find("RadioGroupPICFamily"))), index);
    }
    // 5 is one past the last of the five families.
    window_->SetFamilyIndex(5);  // past the list: no entry
    EXPECT_EQ(window_->GetFamilyIndex(), -1);
}

TEST_F(MainWindowTest, ProgressIsHeldWithinZeroAndItsMaximum) {
    enum class Op { max, position, step };
    struct Step {
        Op op;
        int value;
        int expect_max;
        int expect_position;
    };
    // Traced: a position is held within 0 and the maximum (51 gives 50, -3 gives 0), a step stops
    // at the maximum, lowering the maximum to 20 pulls position 30 down to 20, and a negative
    // maximum becomes 0.
    const Step steps[] = {
        {Op::position, 0, 50, 0},    // the layout's maximum 50
        {Op::step, 0, 50, 1},        // step 1
        {Op::position, 49, 50, 49},  {Op::step, 0, 50, 50}, {Op::step, 0, 50, 50},
        {Op::position, 51, 50, 50},  {Op::position, -3, 50, 0},
        {Op::position, 30, 50, 30},  {Op::max, 20, 20, 20},  // lowered with the maximum
        {Op::max, -5, 0, 0},         {Op::step, 0, 0, 0},     {Op::max, 63, 63, 0},
        {Op::position, 21, 63, 21},
    };
    GtkProgressBar* bar = GTK_PROGRESS_BAR(find("ProgressBar1"));
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(s.op) << " " << s.value);
        if (s.op == Op::max) window_->SetProgressMax(s.value);
        if (s.op == Op::position) window_->SetProgressPosition(s.value);
        if (s.op == Op::step) window_->StepProgress();
        EXPECT_EQ(window_->GetProgressMax(), s.expect_max);
        EXPECT_EQ(window_->GetProgressPosition(), s.expect_position);
        // A maximum of 0 gives fraction 0 and avoids dividing by zero; position 21 of 63 gives one
        // third.
        const double fraction =
            s.expect_max ? static_cast<double>(s.expect_position) / s.expect_max : 0.0;
        EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(bar), fraction);
    }
}

TEST_F(MainWindowTest, LogsKeepEveryLineInOrderAndOnlyTheTerminalIsCleared) {
    std::string expect_history, expect_terminal;
    for (int i = 0; i < 1000; ++i) {
        const std::string h = "line " + std::to_string(i);
        // Odd and even lines get different indents, as terminal output does during an upload.
        const std::string t = (i % 2 ? "         xx: " : "                     yy: ") +
                              std::to_string(i % 256);
        window_->AppendHistoryLine(h);
        window_->AppendTerminalLine(t);
        // The expected text joins lines with "\n" and has no newline after the last one.
        expect_history += (i ? "\n" : "") + h;
        expect_terminal += (i ? "\n" : "") + t;
    }
    EXPECT_EQ(history(), expect_history);
    EXPECT_EQ(terminal(), expect_terminal);
    // The view follows the end once the event loop has caught up.
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(window_->Placed("MemoHistoryWindow")));
    auto at_end = [&] {
        const double upper = gtk_adjustment_get_upper(scroll);
        const double page = gtk_adjustment_get_page_size(scroll);
        // True only when the content is taller than one page and the page's bottom lies within one
        // pixel of the end; a log that fits one page never counts as at its end.
        return upper > page && gtk_adjustment_get_value(scroll) + page >= upper - 1;
    };
    // Scrolling to the end happens in the event loop, so it is awaited rather than checked at
    // once.
    EXPECT_TRUE(pump_until(at_end)) << "the history log was not scrolled to its end in 30 s";

    // Clearing the terminal must leave the history untouched.
    window_->ClearTerminal();
    EXPECT_EQ(terminal(), "");
    EXPECT_EQ(history(), expect_history);
    // The first line after a clear starts the log afresh; an empty line still counts as one.
    window_->AppendTerminalLine("");
    window_->AppendTerminalLine("         xx: 0A");
    // The empty first line stays a line of its own, so the text starts with "\n".
    EXPECT_EQ(terminal(), "\n         xx: 0A");

    // The logs are read-only for the user.
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(find("MemoHistoryWindow"))));
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(find("MemoTerminalWindow"))));
}

TEST_F(MainWindowTest, TheHistoryStopsFollowingTheEndWhileTheUserHasScrolledUp) {
    GtkWidget* scroller = window_->Placed("MemoHistoryWindow");
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
    auto at_end = [&] {
        const double upper = gtk_adjustment_get_upper(scroll);
        const double page = gtk_adjustment_get_page_size(scroll);
        return upper > page && gtk_adjustment_get_value(scroll) + page >= upper - 1;
    };
    // Builds a scroll event aimed at the text view's window and hands it straight to the scrolled
    // window, as a wheel turn would; returns whether it was handled. The event holds the window
    // reference, released when the event is freed.
    auto wheel = [&](GdkScrollDirection direction) {
        GdkEvent* e = gdk_event_new(GDK_SCROLL);
        e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(find("MemoHistoryWindow"))));
        e->scroll.direction = direction;
        e->scroll.send_event = TRUE;
        const gboolean r = gtk_widget_event(scroller, e);
        gdk_event_free(e);
        return r;
    };
    // 300 lines make the history much taller than its view.
    for (int i = 0; i < 300; ++i) window_->AppendHistoryLine("line " + std::to_string(i));
    // Wait until the view has measured every line, not only its first estimate.
    settle();
    // The scrollbar must be shown as well, because the end moves while the view is still measuring
    // lines.
    ASSERT_TRUE(pump_until([&] {
        return at_end() && gtk_widget_get_visible(gtk_scrolled_window_get_vscrollbar(
                               GTK_SCROLLED_WINDOW(scroller)));
    })) << "the history log was not scrolled to its end in 30 s";

    // Each wheel turn must be handled, or the view would not have left the end.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(wheel(GDK_SCROLL_UP));
    settle();
    // The line at the top of the view: the view keeps it in place while it re-measures others.
    GtkTextView* view = GTK_TEXT_VIEW(find("MemoHistoryWindow"));
    auto top_line = [&] {
        GdkRectangle shown;
        gtk_text_view_get_visible_rect(view, &shown);
        GtkTextIter at;
        gtk_text_view_get_line_at_y(view, &at, shown.y, nullptr);
        return gtk_text_iter_get_line(&at);
    };
    const int read_at = top_line();
    ASSERT_FALSE(at_end());
    ASSERT_LT(read_at, 290);
    // Lines appended while scrolled up must not move the line at the top of the view.
    for (int i = 0; i < 100; ++i) window_->AppendHistoryLine("more " + std::to_string(i));
    settle();
    EXPECT_EQ(top_line(), read_at) << "new lines pulled the view away";

    // Back at the end, the view follows again.
    ASSERT_TRUE(pump_until([&] {
        // Retried while the view still measures the lines above and moves the end away.
        gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
        wheel(GDK_SCROLL_DOWN);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return at_end();
    })) << "the view could not be scrolled back to the end in 30 s";
    // With following resumed, new lines must bring the view to the end again.
    for (int i = 0; i < 100; ++i) window_->AppendHistoryLine("last " + std::to_string(i));
    EXPECT_TRUE(pump_until(at_end)) << "the view did not follow the end again";
}

TEST_F(MainWindowTest, TextInAnotherEncodingIsShownNotRefused) {
    // The byte 0xE9 followed by '.' is not valid UTF-8, so the line cannot be shown as given.
    const std::string latin1_path = "Opened: /tmp/caf\xE9.hex";
    window_->AppendHistoryLine(latin1_path);
    window_->SetStatusText("/tmp/caf\xE9.hex");
    // The status text keeps the exact bytes it was given, while the history shows valid UTF-8.
    EXPECT_EQ(window_->GetStatusText(), "/tmp/caf\xE9.hex");  // kept as given
    const std::string shown = history();
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
    // rfind from position 0 checks the prefix; the part around the odd byte is left unchecked.
    EXPECT_EQ(shown.rfind("Opened: /tmp/caf", 0), 0u);
    EXPECT_NE(shown.find(".hex"), std::string::npos);
}

TEST_F(MainWindowTest, WindowWidthSwitchesAndTheStatusBarSpansIt) {
    for (int width : {738, 504, 738}) {
        SCOPED_TRACE(width);
        window_->SetWindowWidth(width);
        EXPECT_EQ(window_->GetWindowWidth(), width);
        GtkAllocation a, bar;
        // Resizing goes through the window manager, so both allocations are awaited before they
        // are compared.
        EXPECT_TRUE(pump_until([&] {
            gtk_widget_get_allocation(window_->Toplevel(), &a);
            gtk_widget_get_allocation(find("StatusBar1"), &bar);
            return a.width == width && bar.width == width;
        })) << "window and status bar are " << a.width << " and " << bar.width
            << " wide after 30 s";
        gtk_widget_get_allocation(window_->Toplevel(), &a);
        // The height stays 418 at both widths.
        EXPECT_EQ(a.height, 418);
        EXPECT_EQ(window_->StatusBarWidth(), width);
    }
}

TEST_F(MainWindowTest, StatusTextIsShownWholeAndMeasured) {
    EXPECT_EQ(window_->GetStatusText(), "");
    const std::string path = "/home/user/projects/blink/firmware/build/blink-release.hex";
    window_->SetStatusText(path);
    EXPECT_EQ(window_->GetStatusText(), path);
    // What the bar shows.
    bool shown = false;
    // Searches every descendant, internal children included, for a label showing the exact path.
    for (GtkWidget* w : gtk_test::descendants(find("StatusBar1"))) {
        if (GTK_IS_LABEL(w) && path == gtk_label_get_text(GTK_LABEL(w))) shown = true;
    }
    EXPECT_TRUE(shown);
    // Empty text measures 0; a longer text measures wider, and this path still fits within the
    // bar.
    EXPECT_EQ(window_->StatusTextWidth(""), 0);
    const int short_width = window_->StatusTextWidth("blink.hex");
    EXPECT_GT(short_width, 0);
    EXPECT_GT(window_->StatusTextWidth(path), short_width);
    EXPECT_LT(window_->StatusTextWidth(path), window_->StatusBarWidth());
}

// ---- dialogs -------------------------------------------------------------------------------

TEST_F(MainWindowTest, MessageBoxesAreModalWithTheirKindTextAndOneOkButton) {
    struct BoxRow {
        // A pointer to one of the window's dialog members, called below on window_ with the row's
        // text.
        void (GtkMainWindow::*show)(const std::string&);
        GtkMessageType type;
        const char* text;
    };
    const BoxRow rows[] = {
        {&GtkMainWindow::ShowMessage, GTK_MESSAGE_INFO, "Uploading program has finished."},
        {&GtkMainWindow::ShowWarning, GTK_MESSAGE_WARNING, "CRC check failed. Invalid CRC at line 3"},
        {&GtkMainWindow::ShowErrorDialog, GTK_MESSAGE_ERROR, "'G1' is not a valid integer value"},
    };
    for (const BoxRow& row : rows) {
        SCOPED_TRACE(row.text);
        GtkMessageType seen_type = GTK_MESSAGE_OTHER;
        std::string seen_text;
        bool modal = false;
        int ok_buttons = 0;
        // The driver is set up before the call, so its timer is running when the modal dialog
        // enters its own loop.
        DialogDriver driver(window_->Toplevel(), [&](GtkWidget* dialog) {
            // Any other window is refused, and the driver tries again on its next tick.
            if (!GTK_IS_MESSAGE_DIALOG(dialog)) return false;
            gchar* text = nullptr;
            // The message type is read as an enum into seen_type; the text comes as a copy and is
            // freed.
            g_object_get(dialog, "message-type", &seen_type, "text", &text, nullptr);
            seen_text = text ? text : "";
            g_free(text);
            modal = gtk_window_get_modal(GTK_WINDOW(dialog));
            for (GtkWidget* w : gtk_test::descendants(dialog)) {
                // Every visible button in the dialog is counted, internal ones included, so
                // exactly one means the OK button stands alone.
                if (GTK_IS_BUTTON(w) && gtk_widget_get_visible(w)) ++ok_buttons;
            }
            // The response ends the dialog's run, so the show call below can return.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            return true;
        });
        (window_.get()->*row.show)(row.text);
        // done means act returned true, so the dialog was really seen and answered.
        EXPECT_TRUE(driver.done());
        EXPECT_FALSE(driver.gave_up());
        EXPECT_EQ(seen_type, row.type);
        EXPECT_EQ(seen_text, row.text);
        EXPECT_TRUE(modal);
        EXPECT_EQ(ok_buttons, 1);
    }
}

TEST_F(MainWindowTest, OpenDialogReturnsTheTypedFileAndAddsTheDefaultExtension) {
    gtk_test::TempDir dir;
    // The returned full paths are typed into the chooser and expected back.
    const std::string existing = dir.write("blink.hex", ":00000001FF\n");
    const std::string bare = dir.write("firmware", ":00000001FF\n");
    struct DialogRow {
        const char* what;
        std::string typed;  // empty: cancel
        bool confirmed;
        std::string name_after;
    };
    // Rows run in order, each dialog starting from the name the previous one left; the cancelled
    // row therefore keeps the existing file. The default extension is added only for a missing
    // file without one: newprog becomes newprog.hex, while firmware and other.ihx stay as typed.
    const DialogRow rows[] = {
        {"existing file", existing, true, existing},
        {"cancelled", "", false, existing},
        {"existing file without extension", bare, true, bare},
        {"missing file without extension", dir.path() + "/newprog", true,
         dir.path() + "/newprog.hex"},
        {"missing file with extension", dir.path() + "/other.ihx", true,
         dir.path() + "/other.ihx"},
    };
    for (const DialogRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The name before the dialog opens, so type_into_chooser can wait until the chooser shows
        // it selected.
        const std::string preset = window_->GetOpenDialogFileName();
        DialogDriver driver(window_->Toplevel(), [&](GtkWidget* dialog) {
            if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog)) return false;
            if (row.typed.empty()) {
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                return true;
            }
            // type_into_chooser returns false while the chooser is not ready, and the driver calls
            // again on its next tick.
            return gtk_test::type_into_chooser(dialog, row.typed, preset);
        });
        EXPECT_EQ(window_->ExecuteOpenDialog(), row.confirmed);
        EXPECT_TRUE(driver.done());
        EXPECT_FALSE(driver.gave_up());
        // A cancelled dialog leaves the name as it was before.
        EXPECT_EQ(window_->GetOpenDialogFileName(), row.confirmed ? row.name_after : preset);
    }
}

TEST_F(MainWindowTest, OpenDialogStartsAtItsLastFile) {
    gtk_test::TempDir dir;
    const std::string file = dir.write("last.hex", ":00000001FF\n");
    window_->SetOpenDialogFileName(file);
    std::string shown;
    DialogDriver driver(window_->Toplevel(), [&](GtkWidget* dialog) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog)) return false;
        // The chooser loads its folder in the background before it can report the selection.
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        shown = name ? name : "";
        g_free(name);
        // Keeps waiting until the chooser reports the preset file as its selection.
        if (shown != file) return false;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return true;
    });
    // Cancelling returns false and keeps the last file name.
    EXPECT_FALSE(window_->ExecuteOpenDialog());
    EXPECT_TRUE(driver.done()) << "the chooser showed " << shown;
    EXPECT_EQ(window_->GetOpenDialogFileName(), file);
}

// ---- events --------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClicksRunTheirHandlersAndDisabledButtonsIgnoreThem) {
    // Records the handlers in the order they ran.
    std::vector<std::string> ran;
    MainWindowEvents events;
    events.connect_click = [&] { ran.push_back("connect"); };
    events.open_hex_click = [&] { ran.push_back("open"); };
    events.start_click = [&] { ran.push_back("start"); };
    events.show_details_click = [&] { ran.push_back("details"); };
    window_->SetEvents(std::move(events));
    struct ClickRow {
        const char* button;
        Control control;
        bool enabled;
        const char* handler;  // nullptr: nothing may run
    };
    // The disabled rows come after the enabled ones; those two buttons are then left disabled for
    // the rest of the test.
    const ClickRow rows[] = {
        {"ButtonConnect", Control::ButtonConnect, true, "connect"},
        {"ButtonOpenHex", Control::ButtonOpenHex, true, "open"},
        {"ButtonStartBootloader", Control::ButtonStartBootloader, true, "start"},
        {"BitBtn_open", Control::BitBtn_open, true, "details"},
        {"ButtonConnect", Control::ButtonConnect, false, nullptr},
        {"ButtonOpenHex", Control::ButtonOpenHex, false, nullptr},
    };
    for (const ClickRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.button << (row.enabled ? " enabled" : " disabled"));
        // The settle puts the sensitivity change into effect before the click's events arrive.
        window_->SetEnabled(row.control, row.enabled);
        settle();
        ran.clear();
        // click only queues events; the handler runs once the event loop processes them.
        gtk_test::click(find(row.button));
        if (row.handler) {
            EXPECT_TRUE(pump_until([&] { return !ran.empty(); }))
                << "the click did not reach its handler within 30 s";
            // Exactly one handler ran, and it was the expected one.
            EXPECT_EQ(ran, std::vector<std::string>{row.handler});
        } else {
            // The settle processes the queued click; nothing may have run.
            settle();
            EXPECT_TRUE(ran.empty());
        }
    }
}

TEST_F(MainWindowTest, AClickDuringAHandlersEventProcessingRunsNestedInsideIt) {
    // As a Stop click does during an upload: the running handler processes events at every
    // poll, and the second click on the same button runs inside it.
    int depth = 0, deepest = 0, runs = 0;
    bool stopped = false;
    MainWindowEvents events;
    // The first run queues a second click on the same button and polls, as an upload does, until
    // the nested run sets stopped; the 30 s limit keeps a lost click from hanging the test.
    events.start_click = [&] {
        ++runs;
        // deepest records the nesting, so 2 shows the second run happened inside the first.
        deepest = std::max(deepest, ++depth);
        if (depth == 1) {
            gtk_test::click(window_->Find("ButtonStartBootloader"));
            const gint64 limit = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
            while (!stopped && g_get_monotonic_time() < limit) {
                window_->ProcessMessages();
                // A 1 ms pause between polls, as an upload's waiting does.
                g_usleep(1000);
            }
        } else {
            stopped = true;
        }
        --depth;
    };
    window_->SetEvents(std::move(events));
    gtk_test::click(find("ButtonStartBootloader"));
    // Waits until both runs have returned.
    EXPECT_TRUE(pump_until([&] { return runs == 2 && depth == 0; }))
        << "the nested click did not run within 30 s";
    EXPECT_TRUE(stopped);
    EXPECT_EQ(deepest, 2);
}

TEST_F(MainWindowTest, BetweenFramesEveryLineIsInTheLogAndAClickRunsInTheVeryNextPoll) {
    // An upload appends a line and processes events thousands of times a second; the toolkit
    // paints and lays out once a frame, but the buffer and the input must not wait for it.
    int stops = 0;
    MainWindowEvents events;
    events.start_click = [&] { ++stops; };
    window_->SetEvents(std::move(events));
    bool timer_ran = false;
    std::string expected;
    // Every 50 lines the buffer must already hold every line, with no frame in between.
    for (int i = 0; i < 400; ++i) {
        const std::string line = (i % 2 ? "         xx: " : "                     yy: ") + std::to_string(i);
        window_->AppendTerminalLine(line);
        expected += (i ? "\n" : "") + line;
        if (i % 50 == 0) {
            ASSERT_EQ(terminal(), expected) << "after line " << i;
        }
        if (i == 200) {
            window_->ProcessMessages();  // the frame starts afresh here
            window_->AppendTerminalLine("x");
            window_->ProcessMessages();
            gtk_test::click(find("ButtonStartBootloader"));
            // A zero timeout is ready at once and must run in the very next poll.
            g_timeout_add(0, [](gpointer ran) -> gboolean {
                *static_cast<bool*>(ran) = true;
                return FALSE;
            }, &timer_ran);
            window_->ProcessMessages();
            EXPECT_EQ(stops, 1) << "the click waited for the end of the frame";
            EXPECT_TRUE(timer_ran) << "the timer waited for the end of the frame";
            // The extra "x" line is added to the expected text only after the checks.
            expected += "\nx";
        }
        window_->ProcessMessages();
    }
    EXPECT_EQ(terminal(), expected);
    // Exactly one click ran the handler across all 400 lines.
    EXPECT_EQ(stops, 1);
    // Once the lines stop, the view catches up with the end.
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(window_->Placed("MemoTerminalWindow")));
    EXPECT_TRUE(pump_until([&] {
        return gtk_adjustment_get_upper(v) > gtk_adjustment_get_page_size(v) &&
               gtk_adjustment_get_value(v) + gtk_adjustment_get_page_size(v) >=
                   gtk_adjustment_get_upper(v) - 1;
    })) << "the terminal log did not follow its end within 30 s";
}

TEST_F(MainWindowTest, BetweenFramesTheToolkitsIdleWorkWaitsAndEveryEventAboveItRuns) {
    // Line layout and resizing run as idles below the events; between frames a poll leaves them
    // for the frame's end but still runs every event that is ready, also one that a handler
    // makes ready after processing events of its own inside it.
    struct Seen {
        GtkMainWindow* window;
        bool toolkit_idle = false;
        bool nested_ran = false;
        bool added_after_nested = false;
    };
    // Trials are repeated up to 20 times to find 3 whose polls finished within a frame.
    int valid_trials = 0;
    for (int trial = 0; trial < 20 && valid_trials < 3; ++trial) {
        Seen seen{window_.get()};
        // The 20 ms pause puts the following poll a frame's length after the last one.
        g_usleep(20000);
        const gint64 frame_start = g_get_monotonic_time();
        window_->ProcessMessages();  // a frame's end: the toolkit catches up here
        // An idle at G_PRIORITY_HIGH_IDLE + 10, the priority GTK uses for its resize work, stands
        // for the toolkit's idle work.
        g_idle_add_full(G_PRIORITY_HIGH_IDLE + 10, [](gpointer s) -> gboolean {
            static_cast<Seen*>(s)->toolkit_idle = true;
            return FALSE;
        }, &seen, nullptr);
        // This timeout queues a nested timeout, polls inside itself where that one must run, then
        // queues another that must still run within the same outer poll.
        g_timeout_add(0, [](gpointer s) -> gboolean {
            auto* seen = static_cast<Seen*>(s);
            g_timeout_add(0, [](gpointer s) -> gboolean {
                static_cast<Seen*>(s)->nested_ran = true;
                return FALSE;
            }, seen);
            seen->window->ProcessMessages();
            g_timeout_add(0, [](gpointer s) -> gboolean {
                static_cast<Seen*>(s)->added_after_nested = true;
                return FALSE;
            }, seen);
            return FALSE;
        }, &seen);
        window_->ProcessMessages();
        // 12000 us is 12 ms; only trials that fast assert that the idle waited, since a slower
        // poll may reach the frame's end.
        const bool within_frame = g_get_monotonic_time() - frame_start < 12000;
        EXPECT_TRUE(seen.nested_ran);
        EXPECT_TRUE(seen.added_after_nested) << "an event ready in this poll waited for the next";
        if (within_frame) {
            ++valid_trials;
            EXPECT_FALSE(seen.toolkit_idle) << "the toolkit's idle work ran between frames";
        }
        // The idle must still run later, and it runs before seen goes out of scope at the end of
        // the iteration.
        EXPECT_TRUE(pump_until([&] { return seen.toolkit_idle; }));
    }
    EXPECT_GT(valid_trials, 0) << "no poll came within its frame";
}

TEST_F(MainWindowTest, AFailureLeavingAHandlerIsShownInTheErrorDialog) {
    MainWindowEvents events;
    // The thrown message must reach the error dialog unchanged.
    events.connect_click = [] { throw std::runtime_error("'ZZ' is not a valid integer value"); };
    window_->SetEvents(std::move(events));
    GtkMessageType type = GTK_MESSAGE_OTHER;
    std::string text;
    DialogDriver driver(window_->Toplevel(), [&](GtkWidget* dialog) {
        if (!GTK_IS_MESSAGE_DIALOG(dialog)) return false;
        gchar* t = nullptr;
        g_object_get(dialog, "message-type", &type, "text", &t, nullptr);
        text = t ? t : "";
        g_free(t);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return true;
    });
    // Emits clicked directly, without pointer events.
    gtk_button_clicked(GTK_BUTTON(find("ButtonConnect")));
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(type, GTK_MESSAGE_ERROR);
    EXPECT_EQ(text, "'ZZ' is not a valid integer value");
    // A failing handler must not close the window.
    EXPECT_FALSE(window_->Closed());
}

// Runs the real event loop until the window ends it, with a bounded guard.
bool run_main_loop_until_closed(GtkMainWindow& window) {
    // A 30 s guard quits the loop and flags the timeout; the result is true only if the loop ended
    // before the guard and the window reports closed.
    bool timed_out = false;
    guint guard = g_timeout_add_seconds(
        30, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            gtk_main_quit();
            return FALSE;
        },
        &timed_out);
    gtk_main();
    // A guard that has fired already removed itself by returning FALSE, so it is removed here only
    // when it has not fired.
    if (!timed_out) g_source_remove(guard);
    return !timed_out && window.Closed();
}

TEST_F(MainWindowTest, CloseAskedInsideAHandlerWaitsUntilTheHandlerHasReturned) {
    int form_closes = 0;
    // Starts true, so the test fails unless the handler itself sees the window still open.
    bool closed_inside = true;
    bool loop_ran_after_close = false;
    MainWindowEvents events;
    events.start_click = [&] {
        window_->CloseWindow();
        window_->ProcessMessages();
        closed_inside = window_->Closed();
        // Level 1 means the handler ran inside the single main loop started by
        // run_main_loop_until_closed.
        loop_ran_after_close = gtk_main_level() == 1;
    };
    events.form_close = [&] { ++form_closes; };
    window_->SetEvents(std::move(events));
    // The idle clicks the button once gtk_main is running.
    g_idle_add([](gpointer b) -> gboolean {
        gtk_button_clicked(GTK_BUTTON(b));
        return FALSE;
    }, find("ButtonStartBootloader"));
    EXPECT_TRUE(run_main_loop_until_closed(*window_)) << "the window did not close within 30 s";
    EXPECT_FALSE(closed_inside);
    EXPECT_TRUE(loop_ran_after_close);
    // The form's close handler runs exactly once, after the handler that asked for it.
    EXPECT_EQ(form_closes, 1);
    EXPECT_FALSE(gtk_widget_get_visible(window_->Toplevel()));
}

TEST_F(MainWindowTest, UserCloseEndsTheLoopAtOnceOrAfterTheRunningHandler) {
    struct CloseRow {
        const char* what;
        bool inside_handler;
    };
    for (const CloseRow& row : {CloseRow{"at rest", false}, CloseRow{"during a wait", true}}) {
        SCOPED_TRACE(row.what);
        // A fresh window for each row, so neither handlers nor state carry over; the reset
        // destroys the previous one.
        window_ = std::make_unique<GtkMainWindow>();
        window_->Show();
        ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window_->Toplevel()); }));
        int requests = 0;
        int form_closes = 0;
        bool waiting = false;
        bool ended_wait = false;
        MainWindowEvents events;
        // A handler that waits, as an upload does, until the close request ends it.
        events.start_click = [&] {
            waiting = true;
            // The handler queues a delete event for the toplevel, as a window manager sends on a
            // user close, and then waits while processing events.
            GdkEvent* e = gdk_event_new(GDK_DELETE);
            // The event holds the window reference; gdk_event_put queues a copy, so the original
            // is freed here.
            e->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_->Toplevel())));
            gdk_event_put(e);
            gdk_event_free(e);
            pump_until([&] { return ended_wait; }, 30);
            waiting = false;
        };
        // Returns whether the close may go ahead: at rest it may; during a wait it is refused but
        // ends the wait, and the window must still close once the handler returns.
        events.close_request = [&] {
            ++requests;
            if (!waiting) return true;
            ended_wait = true;
            return false;
        };
        events.form_close = [&] { ++form_closes; };
        window_->SetEvents(std::move(events));
        if (row.inside_handler) {
            g_idle_add([](gpointer b) -> gboolean {
                gtk_button_clicked(GTK_BUTTON(b));
                return FALSE;
            }, find("ButtonStartBootloader"));
        } else {
            // At rest the delete event is queued before the loop starts.
            GdkEvent* e = gdk_event_new(GDK_DELETE);
            e->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_->Toplevel())));
            gdk_event_put(e);
            gdk_event_free(e);
        }
        EXPECT_TRUE(run_main_loop_until_closed(*window_)) << "the window did not close in 30 s";
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(form_closes, 1);
        // The wait was ended only in the row that clicked.
        EXPECT_EQ(ended_wait, row.inside_handler);
    }
}

// ---- glyphs --------------------------------------------------------------------------------

TEST(ArrowGlyph, LeftArrowMirrorsTheRightOneWhichPointsRight) {
    // The caller owns both pixbufs and releases them at the end.
    GdkPixbuf* right = make_arrow_glyph(ArrowDirection::right);
    GdkPixbuf* left = make_arrow_glyph(ArrowDirection::left);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    // Reads the alpha byte of a pixel, which requires 4 channels of 8 bits; rows are addressed by
    // rowstride, which can exceed width * 4.
    auto alpha = [](GdkPixbuf* p, int x, int y) {
        return gdk_pixbuf_get_pixels(p)[y * gdk_pixbuf_get_rowstride(p) + x * 4 + 3];
    };
    int opaque = 0;
    int tallest_column = -1, tallest = 0;  // the head's base is the tallest column
    for (int x = 0; x < 32; ++x) {
        int column = 0;
        for (int y = 0; y < 32; ++y) {
            // Column x of the right arrow must match column 31 - x of the left one.
            EXPECT_EQ(alpha(right, x, y), alpha(left, 31 - x, y)) << x << "," << y;
            if (alpha(right, x, y) == 255) ++opaque, ++column;
        }
        // Ties keep the first tallest column.
        if (column > tallest) tallest = column, tallest_column = x;
    }
    EXPECT_GT(opaque, 150);
    // The head's base must lie in the right half, so the arrow points right.
    EXPECT_GE(tallest_column, 16);
    EXPECT_GE(tallest, 20);
    EXPECT_EQ(alpha(right, 0, 0), 0);  // the corners stay transparent
    EXPECT_EQ(alpha(right, 31, 31), 0);
    g_object_unref(right);
    g_object_unref(left);
}

// ---- icon ----------------------------------------------------------------------------------

TEST(ProgramIcon, TheWindowIconIsThe48PixelImageOfTheProgramIcon) {
    // A size of 0 means the build carries no icon data.
    if (program_icon_size == 0) GTEST_SKIP() << "built without assets/flintwise.ico";
    // Asks for the 48-pixel image of the program icon.
    GdkPixbuf* icon = icon_image(program_icon_data, program_icon_size, 48);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 48);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 48);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));  // the 32-bit image, not the 256-colour one
    g_object_unref(icon);
    // The 16-pixel image is requested from the same data.
    GdkPixbuf* small = icon_image(program_icon_data, program_icon_size, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(small), 16);
    g_object_unref(small);
}

TEST(ProgramIcon, DamagedIconBytesGiveNoImageAndNoCrash) {
    // sizeof counts the terminating zero as well.
    const unsigned char not_an_icon[] = "BM this is a bitmap, not an icon";
    EXPECT_EQ(icon_image(not_an_icon, sizeof not_an_icon, 48), nullptr);
    // No data and size 0 must also give no image.
    EXPECT_EQ(icon_image(nullptr, 0, 48), nullptr);
    // A directory that claims 200 images in 22 bytes.
    const unsigned char short_directory[22] = {0, 0, 1, 0, 200, 0, 48, 48};
    EXPECT_EQ(icon_image(short_directory, sizeof short_directory, 48), nullptr);
    // An entry whose image lies past the end of the file.
    unsigned char past_end[22] = {0, 0, 1, 0, 1, 0, 48, 48, 0, 0, 1, 0, 32, 0};
    past_end[14] = 0xFF;  // 255 bytes of image
    past_end[18] = 22;    // at offset 22, where the file ends
    EXPECT_EQ(icon_image(past_end, sizeof past_end, 48), nullptr);
    // The shortened copy is tried only when the real icon is longer than 200 bytes.
    if (program_icon_size > 200) {
        // The real icon cut short inside its first image.
        EXPECT_EQ(icon_image(program_icon_data, 200, 48), nullptr);
    }
}

TEST_F(MainWindowTest, TheWindowCarriesTheProgramIcon) {
    if (program_icon_size == 0) GTEST_SKIP() << "built without assets/flintwise.ico";
    // The getter adds no reference, so the pixbuf is not released here.
    GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(window_->Toplevel()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 48);
}

}  // namespace
}  // namespace flintwise
