// Creation of both windows, the Windows version caption and the command-line file.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;

// Windows FormCreate with no arguments turns on file drops and narrows the window while the tag
// keeps the full width. It hides the family group, lists one MCU and resets the family index from
// 2 to 0. It logs no events.
TEST(WindowsCreate, WithoutArguments) {
    WindowRig f;
    f.make(false);
    // The two 32-bit halves give the caption's four numbers, high 16 bits first: 0x00010000 gives
    // 1.0 and 0x00000002 gives 0.2.
    f.fake->file_version = std::make_pair(0x00010000u, 0x00000002u);
    f.fake->family_index = 2;
    f.tessel->FormCreate();
    EXPECT_TRUE(f.fake->accepts_drops);
    EXPECT_EQ(f.fake->window_tag, 688);     // the full width, as laid out
    EXPECT_EQ(f.fake->window_width, 489);   // 354 + 129 + 6
    EXPECT_EQ(f.fake->window_caption, "Harrowgate Bootloader v1.0.0.2");
    EXPECT_FALSE(f.fake->IsVisible(Control::RadioGroupPICFamily));
    EXPECT_THAT(f.fake->mcu_items, ElementsAre("<P align=\"center\">PIC16</P>"));
    EXPECT_EQ(f.fake->mcu_selected, 0);
    EXPECT_EQ(f.fake->family_index, 0);
    EXPECT_EQ(f.fake->status_text, ": No files opened.");
    EXPECT_TRUE(f.fake->events.empty());
}

// Without a version the caption ends at "v". Otherwise each half splits into two 16-bit parts:
// 0x0001000A gives 1.10, 0x0000000C gives 0.12, and 0xFFFFFFFF gives 65535.65535.
TEST(WindowsCreate, VersionCaption) {
    struct Case {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> version;
        const char* caption;
    };
    const Case cases[] = {
        {std::nullopt, "Harrowgate Bootloader v"},
        {std::make_pair(0x0001000Au, 0x0000000Cu), "Harrowgate Bootloader v1.10.0.12"},
        {std::make_pair(0xFFFFFFFFu, 0u), "Harrowgate Bootloader v65535.65535.0.0"},
    };
    for (const auto& c : cases) {
        WindowRig f;
        f.make(false);
        f.fake->file_version = c.version;
        f.tessel->FormCreate();
        EXPECT_EQ(f.fake->window_caption, c.caption);
    }
}

using Kind = FileKind;

// Only the first command-line argument is considered, and it loads only if it is an existing file
// whose extension is .hex in any case. A folder, a missing file or another extension loads nothing
// and logs nothing. A checksum failure warns, then still logs the Opened line and sets the status,
// with an empty image.
TEST(WindowsCreate, CommandLineFile) {
    struct Case {
        const char* name;
        std::vector<const char*> args;  // the first is made as `kind` in the temp folder
        Kind kind;
        std::vector<std::string> events;  // {} is the argument
        bool status_set;
        std::vector<std::uint8_t> image;
    };
    const Case cases[] = {
        {"upper-case extension", {"blink.HEX"}, Kind::good, {"history: Opened: {}"}, true,
         {0xFF, 0x3F, 0xFF, 0x3F, 0x12, 0x34}},  // family 0 fills odd gaps with 0x3F
        {"folder named .hex", {"x.hex"}, Kind::folder, {}, false, {}},
        {"missing", {"gone.hex"}, Kind::missing, {}, false, {}},
        {"other extension", {"blink.hex.bak"}, Kind::good, {}, false, {}},
        {"only the first argument counts", {"notes.txt", "blink.hex"}, Kind::good, {}, false, {}},
        {"checksum failure", {"bad.hex"}, Kind::bad_checksum,
         {"warning: CRC check failed. Invalid CRC at line 0 in file 'bad.hex'.\r\nNo data will be loaded.",
          "history: Opened: {}"}, true, {}},
        {"loader error", {"bad.hex"}, Kind::bad_digit,
         {"error: '$3G' is not a valid integer value"}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig f;
        f.make(false);
        // A wide status bar keeps the path from being shortened, so the status can be compared
        // with ": " plus the full path.
        f.fake->status_bar_width = 10000;
        f.fake->family_index = 2;
        const std::string path = make_file(f.files, c.args[0], c.kind, ":020004001234B4\r\n");
        // blink.hex always exists, so in the "only the first argument counts" row a loadable
        // second argument is really present and ignored.
        f.files.write("blink.hex", ":020004001234B4\r\n");
        f.fake->args = {path};
        for (std::size_t i = 1; i < c.args.size(); ++i) f.fake->args.push_back(f.files.file(c.args[i]));

        // Run through dispatch_event so a loader exception becomes the recorded "error:" event.
        dispatch_event(*f.fake, [&f] { f.tessel->FormCreate(); });

        std::vector<std::string> events;
        for (auto e : c.events) {
            if (auto at = e.find("{}"); at != std::string::npos) e.replace(at, 2, path);
            events.push_back(e);
        }
        EXPECT_EQ(f.fake->events, events);
        EXPECT_EQ(f.fake->status_text, c.status_set ? ": " + path : ": No files opened.");
        EXPECT_EQ(f.window->Image(), c.image);
        // Every case resets the family index to 0, whether or not a file was loaded.
        EXPECT_EQ(f.fake->family_index, 0);
    }
}

TEST(WindowsCreate, RelativeArgumentStaysRelative) {
    WindowRig f;
    f.make(false);
    f.fake->status_bar_width = 10000;
    f.files.write("blink.HEX", ":020000001234B8\r\n");
    const auto before = std::filesystem::current_path();
    // The current directory is switched to the temp folder so the bare name resolves, then
    // restored straight after FormCreate, before any check.
    std::filesystem::current_path(f.files.path());
    f.fake->args = {"blink.HEX"};
    f.tessel->FormCreate();
    std::filesystem::current_path(before);
    EXPECT_EQ(f.fake->status_text, ": blink.HEX");
    EXPECT_THAT(f.fake->history, ElementsAre("Opened: blink.HEX"));
    // With data at address 0 the image is just the two data bytes, with no filler before them.
    EXPECT_EQ(f.window->Image(), (std::vector<std::uint8_t>{0x12, 0x34}));
}

// The Linux FormCreate sets only the caption, title label, family and width. It ignores the
// arguments, turns on no drops and writes no status. FormClose then changes nothing visible and
// does not close the window.
TEST(LinuxCreate, CaptionTitleFamilyAndNothingElse) {
    WindowRig f;
    f.make(true);
    f.fake->args = {"ignored.hex"};
    f.form_main->FormCreate();
    EXPECT_EQ(f.fake->window_caption, "Harrowgate Bootloader v1.00");
    EXPECT_EQ(f.fake->GetCaption(Control::Label_ime), "Flintwise");
    EXPECT_EQ(f.fake->family_index, 0);
    EXPECT_EQ(f.fake->window_width, 504);
    EXPECT_FALSE(f.fake->accepts_drops);
    EXPECT_TRUE(f.fake->events.empty());
    EXPECT_EQ(f.fake->status_text, "");

    f.form_main->FormClose();
    EXPECT_TRUE(f.fake->events.empty());
    EXPECT_EQ(f.fake->close_calls, 0);
    EXPECT_EQ(f.fake->window_caption, "Harrowgate Bootloader v1.00");
}

}  // namespace
}  // namespace flintwise::testing
