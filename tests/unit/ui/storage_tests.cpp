// The settings storage of the Windows window: the file a run writes, reading values back, the
// window placement, and never losing the user's file.
#include "ui_fixtures.h"

#include <map>

#include "tests/fakes/fake_placement.h"
#include "tests/fakes/fake_settings_file.h"
#include "ui/event_dispatch.h"
#include "ui/form_storage.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;
using test::crlf;

// One run of the Windows program around the storage, in the order the platform keeps.
struct StorageRig : WindowRig {
    StorageRig() {
        make(false);
        tessel->SetComPortName("COM1");  // the window design's port
        storage = std::make_unique<FormStorage>(*tessel, *fake, placement, file);
        tessel->SetShowEndStep([this] { storage->FirstShowEnded(); });
    }
    // Creation and the first show's restore; a raised failure lands in the error dialog.
    void start() {
        storage->ReadFile();
        dispatch_event(*fake, [this] { tessel->FormCreate(); });
        dispatch_event(*fake, [this] { storage->Restore(); });
    }
    // The first show's handler; unless a close accepted during it ends the run first, the
    // window then appears.
    void show(bool appears = true) {
        dispatch_event(*fake, [this] { tessel->FormShow(); });
        placement.appeared = appears;
    }
    // The accepted close and the program's end.
    void finish() {
        storage->Save();
        storage->WriteFile();
    }

    // Every stored value as the window holds it, written as the file writes it.
    std::map<std::string, std::string> held() const {
        const LineSettings& s = tessel->ComPortSettings();
        auto b = [](bool v) { return std::string(v ? "TRUE" : "FALSE"); };
        auto n = [](int v) { return std::to_string(v); };
        return {
            {"Port", tessel->ComPortName()},
            {"BaudRate", std::string(enum_name(s.baud_rate))},
            {"DataBits", std::string(enum_name(s.data_bits))},
            {"StopBits", std::string(enum_name(s.stop_bits))},
            {"Parity.Bits", std::string(enum_name(s.parity.bits))},
            {"Parity.Check", b(s.parity.check)},
            {"Parity.Replace", b(s.parity.replace)},
            {"Parity.ReplaceChar", n(s.parity.replace_char)},
            {"Flow.OutCTSFlow", b(s.flow.out_cts_flow)},
            {"Flow.OutDSRFlow", b(s.flow.out_dsr_flow)},
            {"Flow.ControlDTR", std::string(enum_name(s.flow.control_dtr))},
            {"Flow.ControlRTS", std::string(enum_name(s.flow.control_rts))},
            {"Flow.XonXoffOut", b(s.flow.xon_xoff_out)},
            {"Flow.XonXoffIn", b(s.flow.xon_xoff_in)},
            {"Flow.DSRSensitivity", b(s.flow.dsr_sensitivity)},
            {"Flow.TxContinueOnXoff", b(s.flow.tx_continue_on_xoff)},
            {"Flow.XonChar", n(s.flow.xon_char)},
            {"Flow.XoffChar", n(s.flow.xoff_char)},
            {"Family", n(fake->family_index)},
            {"Close", b(fake->control(Control::CheckBoxClose).checked)},
            {"InitialDir", fake->open_dialog_initial_dir},
            {"FileName", fake->open_dialog_file_name},
        };
    }

    FakePlacement placement;
    FakeSettingsFile file;
    std::unique_ptr<FormStorage> storage;
};

// The design's values, as held() gives them after FormCreate.
std::map<std::string, std::string> design_values() {
    StorageRig rig;
    rig.start();
    return rig.held();
}

class Storage : public ::testing::Test, public StorageRig {};

// The sections of the parity and flow-control fields as the window design writes them.
const std::string design_line_sections =
    "[frmTessel\\ComPort1_Parity]\n"
    "Bits=prNone\n"
    "Check=FALSE\n"
    "Replace=FALSE\n"
    "ReplaceChar=0\n"
    "\n"
    "[frmTessel\\ComPort1_FlowControl]\n"
    "FlowControl=fcSoftware\n"
    "OutCTSFlow=FALSE\n"
    "OutDSRFlow=FALSE\n"
    "ControlDTR=dtrDisable\n"
    "ControlRTS=rtsDisable\n"
    "XonXoffOut=TRUE\n"
    "XonXoffIn=TRUE\n"
    "DSRSensitivity=FALSE\n"
    "TxContinueOnXoff=FALSE\n"
    "XonChar=17\n"
    "XoffChar=19\n"
    "\n";

// ---- the file a run writes -----------------------------------------------------------------

TEST_F(Storage, FirstRunWritesTheNewFileInTheOrderOfItsKeys) {
    start();
    show();
    finish();
    ASSERT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.writes[0], crlf("[frmTessel]\n"
                                   "FormVersion=0\n"
                                   "ShowCmd=1\n"
                                   "Flags=0\n"
                                   "PixelsPerInch=96\n"
                                   "MinMaxPos(1920x1080)=-1,-1,-1,-1\n"
                                   "MinMaxPos=-1,-1,-1,-1\n"
                                   "NormPos(1920x1080)=234,120,723,520\n"
                                   "NormPos=234,120,723,520\n"
                                   "ComPort1_Port=COM1\n"
                                   "ComPort1_BaudRate=br115200\n"
                                   "ComPort1_DataBits=dbEight\n"
                                   "ComPort1_StopBits=sbOneStopBit\n"
                                   "RadioGroupPICFamily_ItemIndex=0\n"
                                   "CheckBoxClose_Checked=FALSE\n"
                                   "OpenDialog1_InitialDir=\n"
                                   "OpenDialog1_FileName=\n"
                                   "\n" +
                                   design_line_sections));
    EXPECT_TRUE(fake->events.empty());
}

TEST_F(Storage, AHandEditedFileKeepsItsSectionsAndLosesItsComments) {
    file.holds(
        "; my settings\r\n"
        "[FRMTESSEL]\r\n"
        "comport1_databits=DBSEVEN\r\n"
        "\r\n"
        "ComPort1_BaudRate=13\r\n"
        "   \r\n"
        "RadioGroupPICFamily_ItemIndex=7\r\n"
        "; why not\r\n"
        "CheckBoxClose_Checked=yes\r\n"
        "[Mine]\r\n"
        "Colour=blue\r\n"
        "Size = 3 \r\n");
    start();
    EXPECT_EQ(tessel->ComPortSettings().data_bits, DataBits::dbSeven);
    EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br115200);
    EXPECT_EQ(fake->family_index, 3);
    EXPECT_TRUE(fake->IsChecked(Control::CheckBoxClose));
    placement.placement = {2, 2, -32000, -32000, -1, -1, 50, 60, 539, 460};  // minimized
    finish();
    ASSERT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.writes[0], crlf("[FRMTESSEL]\n"
                                   "comport1_databits=dbSeven\n"
                                   "ComPort1_BaudRate=br115200\n"
                                   "RadioGroupPICFamily_ItemIndex=3\n"
                                   "CheckBoxClose_Checked=TRUE\n"
                                   "FormVersion=0\n"
                                   "ShowCmd=2\n"
                                   "Flags=2\n"
                                   "PixelsPerInch=96\n"
                                   "MinMaxPos(1920x1080)=-32000,-32000,-1,-1\n"
                                   "MinMaxPos=-32000,-32000,-1,-1\n"
                                   "NormPos(1920x1080)=50,60,539,460\n"
                                   "NormPos=50,60,539,460\n"
                                   "ComPort1_Port=COM1\n"
                                   "ComPort1_StopBits=sbOneStopBit\n"
                                   "OpenDialog1_InitialDir=\n"
                                   "OpenDialog1_FileName=\n"
                                   "\n"
                                   "[Mine]\n"
                                   "Colour=blue\n"
                                   "Size=3\n"
                                   "\n" +
                                   design_line_sections));
}

TEST_F(Storage, PositionsForAnotherScreenSizeStay) {
    file.holds(
        "[frmTessel]\r\n"
        "MinMaxPos(1280x1024)=1,2,3,4\r\n"
        "MinMaxPos=1,2,3,4\r\n"
        "NormPos(1280x1024)=10,20,499,420\r\n"
        "NormPos=10,20,499,420\r\n");
    start();
    EXPECT_EQ(placement.placement.left, 10) << "the plain key places the window";
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel", "NormPos(1280x1024)"), "10,20,499,420");
    EXPECT_EQ(written.Get("frmTessel", "MinMaxPos(1280x1024)"), "1,2,3,4");
    EXPECT_EQ(written.Get("frmTessel", "NormPos(1920x1080)"), "10,20,499,420");
    EXPECT_EQ(written.Get("frmTessel", "MinMaxPos(1920x1080)"), "1,2,3,4");
}

TEST_F(Storage, ChangeSettingsChoicesReachTheFile) {
    start();
    show();
    setup.user = [](SetupChoice& c) {
        c.data_bits = DataBits::dbSeven;
        c.parity = ParityBits::prEven;
        c.flow_control = FlowControlKind::fcHardware;
        return true;
    };
    tessel->ButtonSetupPortClick();
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_DataBits"), "dbSeven");
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_BaudRate"), "br115200");
    EXPECT_EQ(written.Get("frmTessel\\ComPort1_Parity", "Bits"), "prEven");
    const std::string flow = "frmTessel\\ComPort1_FlowControl";
    EXPECT_EQ(written.Get(flow, "FlowControl"), "fcHardware");
    EXPECT_EQ(written.Get(flow, "ControlRTS"), "rtsHandshake");
    EXPECT_EQ(written.Get(flow, "OutCTSFlow"), "TRUE");
    EXPECT_EQ(written.Get(flow, "XonXoffOut"), "FALSE");
    EXPECT_EQ(written.Get(flow, "XonXoffIn"), "FALSE");
}

// ---- reading values back -------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string text;  // lines of the file; "[frmTessel]" is put first unless it opens a section
    std::map<std::string, std::string> changed;  // what differs from the design afterwards
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StorageRead : public ::testing::TestWithParam<ReadCase>, public StorageRig {};

TEST_P(StorageRead, AppliesWhatItCanReadAndLeavesTheRest) {
    const ReadCase& c = GetParam();
    file.holds(crlf(c.text.front() == '[' ? c.text : "[frmTessel]\n" + c.text));
    start();
    std::map<std::string, std::string> expected = design_values();
    for (const auto& [key, value] : c.changed) {
        ASSERT_TRUE(expected.count(key)) << key;
        expected[key] = value;
    }
    EXPECT_EQ(held(), expected);
    EXPECT_TRUE(fake->events.empty()) << "an unreadable value shows nothing";
}

const std::string parity = "[frmTessel\\ComPort1_Parity]\n";
const std::string flow = "[frmTessel\\ComPort1_FlowControl]\n";

INSTANTIATE_TEST_SUITE_P(
    Values, StorageRead,
    ::testing::Values(
        ReadCase{"SectionAndKeysInOtherCase",
                 "[FRMTESSEL]\ncomport1_databits=DBSEVEN\nComPort1_BaudRate=13\n",
                 {{"DataBits", "dbSeven"}, {"BaudRate", "br115200"}}},
        ReadCase{"EmptyEnumerationIsTheFirst", "ComPort1_DataBits=\n", {{"DataBits", "dbFive"}}},
        ReadCase{"NumberOutsideTheListIsSkipped",
                 "ComPort1_DataBits=9\nComPort1_StopBits=-1\nComPort1_BaudRate=16\n", {}},
        ReadCase{"UnknownNameIsSkipped", "ComPort1_DataBits=dbNine\nComPort1_BaudRate=13x\n", {}},
        ReadCase{"PortAndTextsAsTheyAre",
                 "ComPort1_Port=com3\nOpenDialog1_InitialDir=C:\\work\n"
                 "OpenDialog1_FileName=C:\\work\\a b.hex\n",
                 {{"Port", "com3"}, {"InitialDir", "C:\\work"}, {"FileName", "C:\\work\\a b.hex"}}},
        ReadCase{"EmptyPortName", "ComPort1_Port=\n", {{"Port", ""}}},
        ReadCase{"FamilyNotANumber", "RadioGroupPICFamily_ItemIndex=abc\n", {}},
        ReadCase{"FamilyAboveTheList", "RadioGroupPICFamily_ItemIndex=7\n", {{"Family", "3"}}},
        ReadCase{"FamilyBelowNoEntry", "RadioGroupPICFamily_ItemIndex=-5\n", {{"Family", "-1"}}},
        ReadCase{"FamilyInTheList", "RadioGroupPICFamily_ItemIndex=2\n", {{"Family", "2"}}},
        ReadCase{"CloseYesInLowerCase", "CheckBoxClose_Checked=yes\n", {{"Close", "TRUE"}}},
        ReadCase{"CloseY", "CheckBoxClose_Checked=y\n", {{"Close", "TRUE"}}},
        ReadCase{"CloseAnyNumberButZero", "CheckBoxClose_Checked=-3\n", {{"Close", "TRUE"}}},
        ReadCase{"CloseUnreadable", "CheckBoxClose_Checked=maybe\n", {}},
        // An empty boolean is neither word nor number: the design's TRUE stays TRUE.
        ReadCase{"EmptyBooleansLeaveTheirFields",
                 "CheckBoxClose_Checked=\n" + flow + "XonXoffOut=\nXonXoffIn=\n" + parity +
                     "Check=\n",
                 {}},
        ReadCase{"ParityFieldsOneByOne",
                 parity + "Bits=PREVEN\nCheck=TRUE\nReplace=1\nReplaceChar=300\n",
                 {{"Parity.Bits", "prEven"}, {"Parity.Check", "TRUE"}, {"Parity.Replace", "TRUE"}}},
        ReadCase{"CharacterCodes", flow + "XonChar=65\nXoffChar=\n",
                 {{"Flow.XonChar", "65"}, {"Flow.XoffChar", "0"}}},
        ReadCase{"FlowGroupThenSingleFields",
                 flow + "FlowControl=fcHardware\nXonXoffIn=TRUE\nControlDTR=dtrHandshake\n",
                 {{"Flow.ControlRTS", "rtsHandshake"}, {"Flow.OutCTSFlow", "TRUE"},
                  {"Flow.XonXoffOut", "FALSE"}, {"Flow.ControlDTR", "dtrHandshake"}}},
        ReadCase{"FlowGroupLastOverridesFields",
                 flow + "XonXoffIn=FALSE\nOutDSRFlow=TRUE\nFlowControl=2\n",
                 {{"Flow.XonXoffIn", "FALSE"}, {"Flow.XonXoffOut", "FALSE"},
                  {"Flow.OutDSRFlow", "TRUE"}}},
        ReadCase{"FlowCustomChangesNothing", flow + "FlowControl=fcCustom\n", {}},
        ReadCase{"LastDuplicateKeyCounts", "ComPort1_Port=COM2\ncomport1_port=COM3\n",
                 {{"Port", "COM3"}}},
        ReadCase{"LastDuplicateSectionCounts",
                 "[frmTessel]\nComPort1_Port=COM2\nComPort1_StopBits=sbTwoStopBits\n"
                 "[FrmTessel]\nComPort1_Port=COM4\n",
                 {{"Port", "COM4"}}},
        ReadCase{"LaterFormVersion", "FormVersion=1\nComPort1_Port=COM3\n", {{"Port", "COM3"}}},
        ReadCase{"NegativeFormVersionRestoresNothing",
                 "FormVersion=-1\nComPort1_Port=COM3\nRadioGroupPICFamily_ItemIndex=2\n", {}}));

// ---- the window placement ------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    std::string text;                             // lines of section frmTessel
    std::optional<WindowPlacement> placed;        // what the window was given, if anything
    int minimized = 0;                            // posted minimize requests
    int maximized = 0;
    std::string error = "";                       // the default error dialog's text, if any
    bool properties = true;                       // the stored properties were applied
    int screen_width = 1920;
    int pixels_per_inch = 96;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class StoragePlacement : public ::testing::TestWithParam<PlacementCase>, public StorageRig {};

TEST_P(StoragePlacement, PlacesTheWindowFromTheFile) {
    const PlacementCase& c = GetParam();
    placement.screen_width = c.screen_width;
    placement.pixels_per_inch = c.pixels_per_inch;
    file.holds(crlf("[frmTessel]\n" + c.text + "ComPort1_Port=COM3\n"));
    start();
    if (c.placed) {
        ASSERT_EQ(placement.set_calls.size(), 1u);
        const WindowPlacement& got = placement.set_calls[0];
        const WindowPlacement& want = *c.placed;
        EXPECT_EQ(std::vector<int>({got.min_x, got.min_y, got.max_x, got.max_y, got.left, got.top,
                                    got.right, got.bottom}),
                  std::vector<int>({want.min_x, want.min_y, want.max_x, want.max_y, want.left,
                                    want.top, want.right, want.bottom}));
    } else {
        EXPECT_TRUE(placement.set_calls.empty());
    }
    EXPECT_EQ(placement.minimize_requests, c.minimized);
    EXPECT_EQ(placement.maximize_calls, c.maximized);
    if (c.error.empty())
        EXPECT_TRUE(fake->events.empty());
    else
        EXPECT_THAT(fake->events, ElementsAre("error: " + c.error));
    EXPECT_EQ(tessel->ComPortName(), c.properties ? "COM3" : "COM1");
}

// The fake window starts at 234, 120, 489 x 400, its minimized and maximized positions -1.
WindowPlacement at(int left, int top, int min_x = -1, int min_y = -1, int max_x = -1,
                   int max_y = -1) {
    return {1, 0, min_x, min_y, max_x, max_y, left, top, left + 489, top + 400};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoragePlacement,
    ::testing::Values(
        PlacementCase{"NormalPlaceKeepsTheSize", "MinMaxPos=1,2,3,4\nNormPos=10,20,999,999\n",
                      at(10, 20, 1, 2, 3, 4)},
        PlacementCase{"ScreenSizedKeysFirst",
                      "NormPos(1920x1080)=30,40,0,0\nNormPos=10,20,0,0\nMinMaxPos=5,6,7,8\n",
                      at(30, 40, 5, 6, 7, 8)},
        PlacementCase{"AnotherScreenSizeTakesThePlainKey",
                      "NormPos(1920x1080)=30,40,0,0\nNormPos=10,20,0,0\n", at(10, 20), 0, 0, "",
                      true, 1280},
        PlacementCase{"NonNumericPieces", "MinMaxPos=5,x\nNormPos=,7\n", at(234, 7, 5, 0, 0, 0)},
        // The far edge of a place at the end of int would overflow: the window moves back.
        PlacementCase{"LeftAtTheEndOfInt", "NormPos=2147483647,0\n", at(2147483647 - 489, 0)},
        PlacementCase{"TopAtTheEndOfInt", "NormPos=0,2147483647\n",
                      WindowPlacement{1, 0, -1, -1, -1, -1, 0, 2147483647 - 400, 489, 2147483647}},
        PlacementCase{"LeftAtTheStartOfInt", "NormPos=-2147483648,5\n", at(-2147483647 - 1, 5)},
        PlacementCase{"SamePixelsPerInch", "PixelsPerInch=96\nNormPos=10,20,0,0\n", at(10, 20)},
        PlacementCase{"AnotherPixelsPerInch", "PixelsPerInch=96\nNormPos=10,20,0,0\n",
                      std::nullopt, 0, 0, "", true, 1920, 120},
        PlacementCase{"NoPositionsNoPlacement", "PixelsPerInch=x\nNormPos=\n", std::nullopt},
        PlacementCase{"ShowCmdMinimized", "ShowCmd=2\n", std::nullopt, 1},
        PlacementCase{"ShowCmdShowMinNoActive", "ShowCmd=7\n", std::nullopt, 1},
        PlacementCase{"ShowCmdMaximized", "ShowCmd=3\n", std::nullopt, 0, 1},
        PlacementCase{"ShowCmdRestore", "ShowCmd=9\n", std::nullopt},
        PlacementCase{"NegativeFormVersion", "FormVersion=-1\nNormPos=10,20,0,0\nShowCmd=3\n",
                      std::nullopt, 0, 0, "", false},
        PlacementCase{"FormVersionNotAnInteger", "FormVersion=zero\nNormPos=10,20,0,0\n",
                      std::nullopt, 0, 0, "'zero' is not a valid integer value", false},
        PlacementCase{"PixelsPerInchNotAnInteger", "PixelsPerInch=96dpi\nNormPos=10,20,0,0\n",
                      std::nullopt, 0, 0, "'96dpi' is not a valid integer value", false},
        PlacementCase{"ShowCmdNotAnInteger", "NormPos=10,20,0,0\nShowCmd=1.0\nShowCmd=max\n",
                      at(10, 20), 0, 0, "'max' is not a valid integer value", false}));

TEST_F(Storage, SaveWritesCorrectValuesOverBadOnes) {
    file.holds(crlf("[frmTessel]\nFormVersion=-4\nShowCmd=max\nComPort1_Port=COM3\n"));
    start();
    EXPECT_EQ(tessel->ComPortName(), "COM1");
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel", "FormVersion"), "0");
    EXPECT_EQ(written.Get("frmTessel", "ShowCmd"), "1");
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_Port"), "COM1");
}

// ---- a save before the restore applied everything -----------------------------------------

// The user's file: a place, a port, the family, the close option, a file and a parity.
const std::string users_file =
    "[frmTessel]\n"
    "FormVersion=0\n"
    "@"  // the case's own lines
    "NormPos=40,30,529,430\n"
    "ComPort1_Port=COM3\n"
    "RadioGroupPICFamily_ItemIndex=2\n"
    "CheckBoxClose_Checked=TRUE\n"
    "OpenDialog1_FileName=C:\\fw\\prog.hex\n"
    "[frmTessel\\ComPort1_Parity]\n"
    "Bits=prEven\n";

struct EarlyCase {
    const char* name;
    std::string lines;                      // in place of the "@" of users_file
    bool restore;                           // the restore ran before the save
    std::map<std::string, std::string> written;  // "section|key" -> value in the written file
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class StorageEarlySave : public ::testing::TestWithParam<EarlyCase>, public StorageRig {};

TEST_P(StorageEarlySave, KeepsWhatTheRestoreDidNotReach) {
    const EarlyCase& c = GetParam();
    std::string text = users_file;
    text.replace(text.find('@'), 1, c.lines);
    file.holds(crlf(text));
    storage->ReadFile();
    dispatch_event(*fake, [this] { tessel->FormCreate(); });
    if (c.restore) dispatch_event(*fake, [this] { storage->Restore(); });
    finish();
    ASSERT_EQ(file.writes.size(), 1u);
    const IniFile written = IniFile::Parse(file.text);
    for (const auto& [where, value] : c.written) {
        const std::string section = where.substr(0, where.find('|'));
        const std::string key = where.substr(where.find('|') + 1);
        EXPECT_EQ(written.Get(section, key), value) << where;
    }
    // Keys the file lacked are written as in every run.
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_StopBits"), "sbOneStopBit");
    EXPECT_EQ(written.Get("frmTessel\\ComPort1_FlowControl", "XonChar"), "17");
}

const std::map<std::string, std::string> users_values = {
    {"frmTessel|ComPort1_Port", "COM3"},
    {"frmTessel|RadioGroupPICFamily_ItemIndex", "2"},
    {"frmTessel|CheckBoxClose_Checked", "TRUE"},
    {"frmTessel|OpenDialog1_FileName", "C:\\fw\\prog.hex"},
    {"frmTessel\\ComPort1_Parity|Bits", "prEven"},
};
// What the window holds after its creation, as the file stores it.
const std::map<std::string, std::string> windows_values = {
    {"frmTessel|FormVersion", "0"},
    {"frmTessel|ComPort1_Port", "COM1"},
    {"frmTessel|RadioGroupPICFamily_ItemIndex", "0"},
    {"frmTessel|CheckBoxClose_Checked", "FALSE"},
    {"frmTessel|OpenDialog1_FileName", ""},
    {"frmTessel\\ComPort1_Parity|Bits", "prNone"},
    {"frmTessel|NormPos", "234,120,723,520"},
};
std::map<std::string, std::string> with(std::map<std::string, std::string> m,
                                        const std::map<std::string, std::string>& more) {
    for (const auto& [k, v] : more) m[k] = v;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StorageEarlySave,
    ::testing::Values(
        // A close under a dialog of FormCreate: the save runs before any restore.
        EarlyCase{"CloseBeforeTheFirstShow", "ShowCmd=3\n", false,
                  with(users_values, {{"frmTessel|NormPos", "40,30,529,430"},
                                      {"frmTessel|ShowCmd", "3"}})},
        EarlyCase{"ShowCmdStopsTheRestore", "ShowCmd=abc\n", true,
                  with(users_values, {{"frmTessel|ShowCmd", "1"},
                                      {"frmTessel|NormPos", "40,30,529,430"}})},
        EarlyCase{"PixelsPerInchStopsTheRestore", "PixelsPerInch=abc\nShowCmd=3\n", true,
                  with(users_values, {{"frmTessel|PixelsPerInch", "96"},
                                      {"frmTessel|NormPos", "40,30,529,430"},
                                      {"frmTessel|ShowCmd", "3"}})},
        EarlyCase{"FormVersionStopsTheRestore", "FormVersion=x\n", true,
                  with(users_values, {{"frmTessel|FormVersion", "0"}})},
        // An older layout is not taken at all, and the run's values replace it.
        EarlyCase{"NegativeFormVersionSavesTheWindow", "FormVersion=-1\n", true, windows_values},
        // The same older layout, the window closed before its first show.
        EarlyCase{"NegativeFormVersionCloseBeforeTheFirstShow", "FormVersion=-1\n", false,
                  windows_values}));

// ---- the run after a cut-short one ---------------------------------------------------------

// One run of its own: the ports present and the file it finds.
std::unique_ptr<StorageRig> run_with(const std::vector<std::string>& ports, const std::string& text) {
    auto rig = std::make_unique<StorageRig>();
    rig->ports.ports = ports;
    rig->file.holds(text);
    return rig;
}

// What the restore left: every stored value and the window's place and show state.
std::map<std::string, std::string> restored(const StorageRig& rig) {
    std::map<std::string, std::string> values = rig.held();
    const WindowPlacement& p = rig.placement.placement;
    std::string place;
    for (int n : {p.min_x, p.min_y, p.max_x, p.max_y, p.left, p.top, p.right, p.bottom})
        place += std::to_string(n) + " ";
    values["place"] = place;
    values["shown"] = std::to_string(rig.placement.minimize_requests) + " minimized, " +
                      std::to_string(rig.placement.maximize_calls) + " maximized";
    return values;
}

struct NextRunCase {
    const char* name;
    std::string kept;  // the user's lines: keys of frmTessel, then sections of their own
    std::string stop;  // the line that stops the restore; empty: a close before the first show
    std::vector<std::string> ports = {"COM1"};
};
void PrintTo(const NextRunCase& c, std::ostream* os) { *os << c.name; }

class StorageNextRun : public ::testing::TestWithParam<NextRunCase> {};

// A run whose restore was cut short (and that may have shown its window) must leave the next
// run, once shown, what a whole run on the user's file would have left it.
TEST_P(StorageNextRun, RestoresWhatAWholeRunWouldHaveLeft) {
    const NextRunCase& c = GetParam();
    auto whole = run_with(c.ports, crlf("[frmTessel]\n" + c.kept));
    whole->start();
    whole->show();
    whole->finish();
    auto after_whole = run_with(c.ports, whole->file.text);
    after_whole->start();
    after_whole->show();

    auto cut = run_with(c.ports, crlf("[frmTessel]\n" + c.stop + c.kept));
    if (c.stop.empty()) {
        cut->storage->ReadFile();
        dispatch_event(*cut->fake, [&cut] { cut->tessel->FormCreate(); });
    } else {
        cut->start();
        ASSERT_EQ(cut->fake->events.size(), 1u) << "the stopping key is reported";
        cut->show();
    }
    cut->finish();
    ASSERT_EQ(cut->file.writes.size(), 1u);
    auto after_cut = run_with(c.ports, cut->file.text);
    after_cut->start();
    EXPECT_TRUE(after_cut->fake->events.empty()) << "the bad key was replaced";
    after_cut->show();

    EXPECT_EQ(restored(*after_cut), restored(*after_whole)) << cut->file.text;
}

const std::string flow_section_line = "[frmTessel\\ComPort1_FlowControl]\n";
const std::string plain_place = "NormPos=50,60,539,442\nMinMaxPos=1,2,3,4\n";

INSTANTIATE_TEST_SUITE_P(
    Cuts, StorageNextRun,
    ::testing::Values(
        // Written on another screen: only the plain keys hold the place.
        NextRunCase{"PlainPlaceAfterPixelsPerInch", plain_place, "PixelsPerInch=abc\n"},
        NextRunCase{"PlainPlaceAfterFormVersion", plain_place, "FormVersion=x\n"},
        NextRunCase{"PlainPlaceAfterAnEarlyClose", plain_place, ""},
        NextRunCase{"PlaceOnlyForThisScreen", "NormPos(1920x1080)=70,80,0,0\n", "PixelsPerInch=abc\n"},
        // The first show falls back from the design's COM1 to the first port present.
        NextRunCase{"PortPresentAfterTheShowsFallback", "ComPort1_Port=COM5\n", "FormVersion=x\n",
                    {"COM3", "COM5"}},
        // A group key alone, or single fields alone: the next run must not read a design value
        // written after them.
        NextRunCase{"FlowGroupAlone", flow_section_line + "FlowControl=fcHardware\n", "ShowCmd=abc\n"},
        NextRunCase{"FlowFieldsAlone", flow_section_line + "XonXoffOut=FALSE\nXonChar=20\n",
                    "FormVersion=x\n"},
        NextRunCase{"FlowFieldsAloneAfterAnEarlyClose",
                    flow_section_line + "ControlRTS=rtsHandshake\nOutCTSFlow=TRUE\n", ""}));

TEST_F(Storage, WhatTheShowSetsByItselfNeverReplacesAStoredValue) {
    // The restore stops before the port and the rate; the show then falls back from the
    // design's COM1 to COM3 and forces the firmware's rate.
    ports.ports = {"COM3", "COM5"};
    file.holds(crlf("[frmTessel]\nShowCmd=abc\nComPort1_Port=COM5\nComPort1_BaudRate=br9600\n"));
    start();
    show();
    ASSERT_EQ(tessel->ComPortName(), "COM3");
    ASSERT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br115200);
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_Port"), "COM5");
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_BaudRate"), "br9600");
}

TEST_F(Storage, ChangeSettingsAfterACutShortRestoreIsTheRunsOwn) {
    // The show falls back to COM3; the user then picks COM4 and no flow control.
    ports.ports = {"COM3", "COM4", "COM5"};
    file.holds(crlf("[frmTessel]\nFormVersion=x\nComPort1_Port=COM5\n" + flow_section_line +
                    "FlowControl=fcHardware\nOutCTSFlow=TRUE\nXonChar=20\n"));
    start();
    show();
    ASSERT_EQ(tessel->ComPortName(), "COM3");
    setup.user = [](SetupChoice& c) {
        c.port = "COM4";
        c.flow_control = FlowControlKind::fcNone;
        return true;
    };
    tessel->ButtonSetupPortClick();
    finish();

    auto next = run_with(ports.ports, file.text);
    next->start();
    EXPECT_EQ(next->tessel->ComPortName(), "COM4");
    const FlowControlSettings& flow = next->tessel->ComPortSettings().flow;
    EXPECT_EQ(flow_control_kind(flow), FlowControlKind::fcNone) << file.text;
    EXPECT_FALSE(flow.out_cts_flow);
    EXPECT_EQ(flow.xon_char, 20) << "a field the choice does not set stays the user's";
}

// A run cut short before the placement, on a screen of 96 pixels per inch, with a place stored
// at 120: where does the next run open?
struct PlaceCase {
    const char* name;
    std::string place;  // the stored place keys
    std::optional<std::pair<int, int>> moved_to;  // where the user moved the window, if at all
    std::string pixels_per_inch;  // written
    std::pair<int, int> next_run_at;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class StoragePixelsPerInch : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(StoragePixelsPerInch, APlaceIsWrittenWithThePixelsPerInchItWasTakenAt) {
    const PlaceCase& c = GetParam();
    auto cut = run_with({"COM1"}, crlf("[frmTessel]\nFormVersion=x\nPixelsPerInch=120\n" + c.place));
    cut->start();
    cut->show();
    if (c.moved_to) {
        WindowPlacement& p = cut->placement.placement;
        p = {p.show_cmd, p.flags, p.min_x, p.min_y, p.max_x, p.max_y, c.moved_to->first,
             c.moved_to->second, c.moved_to->first + 489, c.moved_to->second + 400};
    }
    cut->finish();
    const IniFile written = IniFile::Parse(cut->file.text);
    EXPECT_EQ(written.Get("frmTessel", "PixelsPerInch"), c.pixels_per_inch) << cut->file.text;

    auto next = run_with({"COM1"}, cut->file.text);
    next->start();
    next->show();
    EXPECT_EQ(std::make_pair(next->placement.placement.left, next->placement.placement.top),
              c.next_run_at)
        << cut->file.text;
}

INSTANTIATE_TEST_SUITE_P(
    Places, StoragePixelsPerInch,
    ::testing::Values(
        PlaceCase{"MovedFromTheStoredPlace", "NormPos=50,60,539,442\n", std::make_pair(300, 200),
                  "96", {300, 200}},
        PlaceCase{"MovedWithNoPlaceStored", "", std::make_pair(300, 200), "96", {300, 200}},
        // Nothing of the place is this run's: the file keeps it as it was, taken at 120.
        PlaceCase{"NotMoved", "NormPos=50,60,539,442\n", std::nullopt, "120", {234, 120}}));

TEST_F(Storage, BeforeTheWindowAppearsTheStoredShowStateStands) {
    struct Case {
        const char* name;
        std::string show_cmd;  // stored
        bool appears;          // the run ends once the window has appeared
        int window_show_cmd;   // the window's own at the save
        std::string written;
    };
    const Case cases[] = {
        // A close accepted during the first show: the hidden window reads normal.
        {"maximized", "3", false, 1, "3"},
        {"minimized", "2", false, 1, "2"},
        {"not a number", "max", false, 1, "1"},
        // Once it has appeared, the window's own state is the one to keep.
        {"restored by the user", "3", true, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = run_with({"COM1"}, crlf("[frmTessel]\nFormVersion=0\nShowCmd=" + c.show_cmd + "\n"));
        rig->start();
        rig->show(c.appears);
        rig->placement.placement.show_cmd = c.window_show_cmd;
        rig->finish();
        EXPECT_EQ(IniFile::Parse(rig->file.text).Get("frmTessel", "ShowCmd"), c.written);
    }
    // The next run after the close is maximized as the stored state asks.
    auto cut = run_with({"COM1"}, crlf("[frmTessel]\nFormVersion=0\nShowCmd=3\n"));
    cut->start();
    cut->show(false);
    cut->finish();
    auto next = run_with({"COM1"}, cut->file.text);
    next->start();
    EXPECT_EQ(next->placement.maximize_calls, 1);
}

TEST_F(Storage, WhatTheRunChangesAfterACutShortRestoreIsSaved) {
    file.holds(crlf("[frmTessel]\nShowCmd=abc\nComPort1_Port=COM3\n"
                    "RadioGroupPICFamily_ItemIndex=2\nOpenDialog1_FileName=C:\\old.hex\n"
                    "[frmTessel\\ComPort1_Parity]\nBits=prOdd\n"));
    start();
    show();
    // The user then picks another parity and another file.
    setup.user = [](SetupChoice& c) {
        c.parity = ParityBits::prEven;
        return true;
    };
    tessel->ButtonSetupPortClick();
    fake->open_dialog_file_name = "C:\\new.hex";
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel\\ComPort1_Parity", "Bits"), "prEven");
    EXPECT_EQ(written.Get("frmTessel", "OpenDialog1_FileName"), "C:\\new.hex");
    EXPECT_EQ(written.Get("frmTessel", "ComPort1_BaudRate"), "br115200") << "forced at the show";
    EXPECT_EQ(written.Get("frmTessel", "RadioGroupPICFamily_ItemIndex"), "2") << "untouched";
}

TEST_F(Storage, PathsAreStoredInTheFormTheFileCanHold) {
    // A name the file's code page lacks is stored as the file gives it (a short name here).
    file.storable = {{"C:\\fw\\pr\xC5\x8Dg.hex", "C:\\fw\\PR_G~1.HEX"},
                     {"C:\\fw\xC5\x8D", "C:\\FW_~1"}};
    start();
    fake->open_dialog_file_name = "C:\\fw\\pr\xC5\x8Dg.hex";  // prōg.hex
    fake->open_dialog_initial_dir = "C:\\fw\xC5\x8D";
    finish();
    const IniFile written = IniFile::Parse(file.text);
    EXPECT_EQ(written.Get("frmTessel", "OpenDialog1_FileName"), "C:\\fw\\PR_G~1.HEX");
    EXPECT_EQ(written.Get("frmTessel", "OpenDialog1_InitialDir"), "C:\\FW_~1");
}

TEST_F(Storage, RestoreAndSaveEachRunOnce) {
    file.holds(crlf("[frmTessel]\nComPort1_Port=COM3\n"));
    start();
    tessel->SetComPortName("COM8");
    storage->Restore();
    EXPECT_EQ(tessel->ComPortName(), "COM8") << "a second restore does nothing";
    storage->Save();
    tessel->SetComPortName("COM9");
    storage->Save();
    storage->WriteFile();
    EXPECT_EQ(IniFile::Parse(file.text).Get("frmTessel", "ComPort1_Port"), "COM8");
    // The session's end writes the file, and the program's end after it must not again.
    storage->WriteFile();
    EXPECT_EQ(file.writes.size(), 1u);
}

TEST_F(Storage, TheFileIsWrittenInTheEncodingItWasReadIn) {
    using Encoding = SettingsFile::Encoding;
    for (const Encoding encoding : {Encoding::utf8, Encoding::ansi}) {
        StorageRig rig;
        rig.file.holds(crlf("[Mine]\nName=\xC5\x8D\n"), false, encoding);
        rig.file.storable = {{"C:\\pr\xC5\x8Dg.hex", "C:\\PR_G~1.HEX"}};
        rig.start();
        rig.fake->open_dialog_file_name = "C:\\pr\xC5\x8Dg.hex";
        rig.finish();
        ASSERT_EQ(rig.file.write_encodings, std::vector<Encoding>{encoding});
        EXPECT_EQ(IniFile::Parse(rig.file.text).Get("frmTessel", "OpenDialog1_FileName"),
                  encoding == Encoding::utf8 ? "C:\\pr\xC5\x8Dg.hex" : "C:\\PR_G~1.HEX");
    }
    // A new file is ANSI text.
    start();
    finish();
    EXPECT_EQ(file.write_encodings, std::vector<Encoding>{Encoding::ansi});
}

// ---- never losing the user's file ----------------------------------------------------------

TEST_F(Storage, AReadOnlyFileIsRestoredButNeverWritten) {
    const std::string text = crlf("[frmTessel]\n; mine\nComPort1_Port=COM3\n");
    file.holds(text, true);
    start();
    EXPECT_EQ(tessel->ComPortName(), "COM3");
    show();
    finish();
    EXPECT_TRUE(file.writes.empty());
    EXPECT_EQ(file.text, text);
}

TEST_F(Storage, AnUnreadableFileStartsFromTheDesignAndIsNotWrittenOver) {
    file.contents.state = SettingsFile::State::unreadable;
    start();
    EXPECT_EQ(held(), design_values());
    show();
    finish();
    EXPECT_TRUE(file.writes.empty());
}

TEST_F(Storage, AFailingWriteEndsTheRunQuietly) {
    file.holds(crlf("[frmTessel]\nComPort1_Port=COM3\n"));
    const std::string before = file.text;
    file.write_fails = true;
    start();
    finish();
    EXPECT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.text, before);
    EXPECT_TRUE(fake->events.empty());

    StorageRig other;
    other.file.write_throws = true;
    other.start();
    other.storage->Save();
    EXPECT_NO_THROW(other.storage->WriteFile());
    EXPECT_EQ(other.file.writes.size(), 1u);
    EXPECT_TRUE(other.fake->events.empty());
}

TEST_F(Storage, NothingIsWrittenOverAFileThatWasNeverRead) {
    enum class Read { never, unreadable, raised };
    for (const auto& [how, name] : {std::pair{Read::never, "never read"},
                                    std::pair{Read::unreadable, "unreadable"},
                                    std::pair{Read::raised, "the read raised"}}) {
        SCOPED_TRACE(name);
        StorageRig rig;
        rig.file.contents.state = SettingsFile::State::unreadable;
        rig.file.read_throws = how == Read::raised;
        if (how != Read::never) {
            rig.start();
            rig.show();
            ASSERT_EQ(rig.file.reads, 1);
        }
        // The run changes what the file would keep, and ends.
        rig.tessel->SetComPortName("COM4");
        rig.fake->open_dialog_file_name = "C:\\fw\\new.hex";
        rig.finish();
        EXPECT_TRUE(rig.file.writes.empty());
    }
}

}  // namespace
}  // namespace flintwise::testing
