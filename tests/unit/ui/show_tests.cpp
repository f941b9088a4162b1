// The first show of the Windows window: the remembered file, the run-time look, the port check
// against the ports present, and the firmware's rate.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Captions the two labels carry before the show; tests compare against them to tell whether the
// show's label stage ran.
constexpr const char* design_port_caption = "COM1";
constexpr const char* design_rate_caption = "115200";

// The Windows window as creation leaves it, with the design captions of the two labels.
struct ShowRig : WindowRig {
    // Builds the window without showing it, stores COM1 and the design captions, then runs
    // FormCreate; clear_records comes last so later checks see only what the show records.
    ShowRig() {
        make(false);
        tessel->SetComPortName("COM1");
        fake->control(Control::JvLabel6).caption = design_port_caption;
        fake->control(Control::JvLabel7).caption = design_rate_caption;
        fake->status_bar_width = 10000;
        tessel->FormCreate();
        clear_records();
    }
    void show() {
        // Runs FormShow through dispatch_event, so a failure it raises becomes an "error: " event
        // instead of escaping the test.
        dispatch_event(*fake, [this] { tessel->FormShow(); });
    }
    // Stages 2 to 5 ran: the look, the port check, the rate and the labels.
    bool finished_stages() const {
        // Each stage leaves its own mark: the reflection label hidden, a group box with the panel
        // look, exactly one port-list call, the rate br115200, and JvLabel6 showing the port name.
        return !fake->IsVisible(Control::AdvReflectionLabel1) &&
               fake->control(Control::AdvGroupBox1).panel_look && ports.calls == 1 &&
               tessel->ComPortSettings().baud_rate == BaudRate::br115200 &&
               fake->GetCaption(Control::JvLabel6) == tessel->ComPortName();
    }
};

class FirstShow : public ::testing::Test, public ShowRig {};

// Only the nine group boxes change look; AdvGroupBox2 takes a different colour from the other
// eight, and the PIC family radio group keeps its design look.
TEST_F(FirstShow, GivesTheBoxesTheirRunTimeLook) {
    EXPECT_TRUE(fake->IsVisible(Control::AdvReflectionLabel1));
    show();
    EXPECT_FALSE(fake->IsVisible(Control::AdvReflectionLabel1));
    for (Control box : {Control::AdvGroupBox1, Control::AdvGroupBox2, Control::AdvGroupBox3,
                        Control::AdvGroupBox4, Control::AdvGroupBox5, Control::AdvGroupBox6,
                        Control::AdvGroupBox7, Control::AdvGroupBox8, Control::AdvGroupBox9}) {
        SCOPED_TRACE(static_cast<int>(box));
        EXPECT_TRUE(fake->control(box).panel_look);
        EXPECT_EQ(fake->control(box).colour,
                  box == Control::AdvGroupBox2 ? 14474460u : 16448250u);
    }
    EXPECT_FALSE(fake->control(Control::RadioGroupPICFamily).panel_look);
}

// Starting from br9600 and a "9600" caption, the show ends at br115200 and "115200" with no event,
// so no message tells the user.
TEST_F(FirstShow, ForcesTheFirmwareRateSilently) {
    tessel->ComPortSettings().baud_rate = BaudRate::br9600;
    fake->control(Control::JvLabel7).caption = "9600";
    show();
    EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br115200);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel7), "115200");
    EXPECT_TRUE(fake->events.empty());
}

// ---- the port check ------------------------------------------------------------------------

struct PortCase {
    const char* name;
    std::vector<std::string> present;
    std::string stored;
    std::string port;                  // afterwards, also the caption of JvLabel6
    std::vector<std::string> history;
};
// Lets gtest print a case by its name instead of dumping its fields.
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class PortCheck : public ::testing::TestWithParam<PortCase>, public ShowRig {};

// A stored port found among the present ones is kept; otherwise the first listed port is taken and
// two history lines record the unknown name and the new one.
TEST_P(PortCheck, KeepsAPresentPortOrTakesTheFirst) {
    const PortCase& c = GetParam();
    ports.ports = c.present;
    tessel->SetComPortName(c.stored);
    show();
    EXPECT_EQ(tessel->ComPortName(), c.port);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel6), c.port);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel7), "115200");
    EXPECT_THAT(fake->history, ElementsAreArray(c.history));
    EXPECT_TRUE(finished_stages());
}

// Names are matched whole and without regard to case: "com3" matches "COM3" and keeps its own
// spelling, while "COM1" does not match "COM10". "First" means first in the list, so COM10 beats
// COM2. With no ports present, the name becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortCheck,
    ::testing::Values(
        PortCase{"Present", {"COM1", "COM2"}, "COM1", "COM1", {}},
        PortCase{"FirstInTextOrder", {"COM10", "COM2", "COM3"}, "COM7", "COM10",
                 {"Unknown COM port: COM7.", "COM port set to: COM10."}},
        PortCase{"OtherCaseKeepsItsOwn", {"COM1", "COM3"}, "com3", "com3", {}},
        PortCase{"WholeNamesOnly", {"COM10", "COM11"}, "COM1", "COM10",
                 {"Unknown COM port: COM1.", "COM port set to: COM10."}},
        PortCase{"NoPortPresent", {}, "COM1", "",
                 {"Unknown COM port: COM1.", "COM port set to: ."}},
        PortCase{"StoredEmptyName", {"COM4"}, "", "COM4",
                 {"Unknown COM port: .", "COM port set to: COM4."}}));

// The error is raised after the look stage and before the port, rate and label stages, which is
// why the look changed but the name, rate and both captions did not.
TEST_F(FirstShow, AFailedPortListLeavesInThePortCheck) {
    ports.error = "Serial port list: Access is denied.";
    tessel->ComPortSettings().baud_rate = BaudRate::br9600;
    tessel->SetComPortName("COM7");
    show();
    EXPECT_THAT(fake->events, ElementsAre("error: Serial port list: Access is denied."));
    EXPECT_FALSE(fake->IsVisible(Control::AdvReflectionLabel1)) << "the look came before";
    EXPECT_TRUE(fake->control(Control::AdvGroupBox9).panel_look);
    EXPECT_EQ(tessel->ComPortName(), "COM7");
    EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br9600);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel6), design_port_caption);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel7), design_rate_caption);
}

// ---- the remembered file -------------------------------------------------------------------

struct RememberedCase {
    const char* name;
    std::string file;  // made in the temp folder as kind; "" is no remembered file
    FileKind kind;
    std::vector<std::string> events;  // "{}" is the path, "WARN" any warning
    // True when the status bar shows ": " followed by the path.
    bool status_set;
    std::vector<std::uint8_t> image;
    bool finished;  // stages 2 to 5 ran
};
void PrintTo(const RememberedCase& c, std::ostream* os) { *os << c.name; }

class RememberedFile : public ::testing::TestWithParam<RememberedCase>, public ShowRig {};

TEST_P(RememberedFile, IsReopenedWhenItPassesTheOpenTest) {
    const RememberedCase& c = GetParam();
    std::string path;
    if (!c.file.empty()) {
        files.folder("work.hex");
        path = make_file(files, c.file, c.kind, hex_text({0x12, 0x34}));
    }
    fake->open_dialog_file_name = path;
    show();

    std::vector<std::string> events;
    for (std::string e : c.events) {
        // Only the first "{}" in an expected event is replaced with the created file's path.
        if (const auto at = e.find("{}"); at != std::string::npos) e.replace(at, 2, path);
        events.push_back(e);
    }
    // Asserted rather than expected, so the loop below never indexes past either list.
    ASSERT_EQ(fake->events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "WARN")
            EXPECT_EQ(fake->events[i].rfind("warning: ", 0), 0u) << fake->events[i];
        else
            EXPECT_EQ(fake->events[i], events[i]);
    }
    // If no file was opened, the status keeps the no-files text.
    EXPECT_EQ(fake->status_text, c.status_set ? ": " + path : no_files_opened_text);
    EXPECT_EQ(tessel->Image(), c.image);
    EXPECT_EQ(finished_stages(), c.finished);
    if (!c.finished) {
        // A loader error leaves the design look, the stored rate and the design captions.
        EXPECT_TRUE(fake->IsVisible(Control::AdvReflectionLabel1));
        EXPECT_FALSE(fake->control(Control::AdvGroupBox2).panel_look);
        // Zero port-list calls show the port check never began.
        EXPECT_EQ(ports.calls, 0);
        // br9600 is the rate this rig holds after FormCreate, so it proves the rate stage never
        // ran.
        EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br9600);
        EXPECT_EQ(fake->GetCaption(Control::JvLabel6), design_port_caption);
        EXPECT_EQ(fake->GetCaption(Control::JvLabel7), design_rate_caption);
    }
}

// A checksum error only adds a warning after the "Opened" line, and the show goes on. A non-hex
// digit raises at once, so the stages after loading never run. A missing file, a folder, or no
// file opens nothing and stays silent.
INSTANTIATE_TEST_SUITE_P(
    Files, RememberedFile,
    ::testing::Values(
        RememberedCase{"UpperCaseExtension", "PROG.HEX", FileKind::good, {"history: Opened: {}"},
                       true, {0x12, 0x34}, true},
        RememberedCase{"ChecksumErrorLineBeforeWarning", "bad.hex", FileKind::bad_checksum,
                       {"history: Opened: {}", "WARN"}, true, {}, true},
        RememberedCase{"NonHexPairLeavesAtOnce", "bad.hex", FileKind::bad_digit,
                       {"history: Opened: {}", "error: '$3G' is not a valid integer value"},
                       true, {}, false},
        RememberedCase{"Deleted", "gone.hex", FileKind::missing, {}, false, {}, true},
        RememberedCase{"FolderNamedHex", "work.hex/prog", FileKind::good, {}, false, {}, true},
        RememberedCase{"NoneRemembered", "", FileKind::missing, {}, false, {}, true}));

// Uses a plain WindowRig without clear_records, so the history keeps the command-line open from
// FormCreate and then the remembered file from FormShow.
TEST(FirstShowAfterCommandLine, BothFilesAreLoggedAndTheRememberedOneLoaded) {
    WindowRig f;
    f.make(false);
    f.tessel->SetComPortName("COM1");
    f.fake->status_bar_width = 10000;
    const std::string a = f.files.write("a.hex", hex_text({0xA1}));
    const std::string b = f.files.write("b.hex", hex_text({0xB1, 0xB2}));
    f.fake->args = {a};
    f.tessel->FormCreate();
    f.fake->open_dialog_file_name = b;
    // Called directly rather than through dispatch_event, so any failure it raised would fail the
    // test.
    f.tessel->FormShow();
    EXPECT_THAT(f.fake->history, ElementsAre("Opened: " + a, "Opened: " + b));
    EXPECT_EQ(f.fake->status_text, ": " + b);
    // The image and status are b's because b is loaded after a.
    EXPECT_EQ(f.tessel->Image(), (std::vector<std::uint8_t>{0xB1, 0xB2}));
}

}  // namespace
}  // namespace flintwise::testing
