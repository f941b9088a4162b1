// "Change Settings" of the Windows window: the setup dialog's choices, the rate held at 115200,
// and the history lines.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// After the first show: port COM3 at 115200, the rest as designed except the flow fields the
// group choice must never touch (DTR, DSR flow and the XON/XOFF characters).
struct SetupRig : WindowRig {
    // Sets up the Windows window with port COM3 at 115200. DTR, DSR flow and the XON/XOFF
    // characters get values the flow group must leave alone. Three ports are available, and the
    // labels show the current port and rate.
    SetupRig() {
        make(false);
        tessel->SetComPortName("COM3");
        LineSettings& s = tessel->ComPortSettings();
        s.baud_rate = BaudRate::br115200;
        s.flow.control_dtr = DtrControl::dtrEnable;
        s.flow.out_dsr_flow = true;
        s.flow.xon_char = 1;
        s.flow.xoff_char = 2;
        ports.ports = {"COM1", "COM3", "COM4"};
        fake->control(Control::JvLabel6).caption = "COM3";
        fake->control(Control::JvLabel7).caption = "115200";
    }
};

// Puts the rig's four preset flow values into f, so expected settings match the rig on the fields
// no group choice may change.
FlowControlSettings untouched_fields(FlowControlSettings f) {
    f.control_dtr = DtrControl::dtrEnable;
    f.out_dsr_flow = true;
    f.xon_char = 1;
    f.xoff_char = 2;
    return f;
}

// The expected flow after picking kind k: the rig's preset fields with the group applied by
// apply_flow_control_kind.
FlowControlSettings flow_group(FlowControlKind k) {
    FlowControlSettings f = untouched_fields({});
    apply_flow_control_kind(f, k);
    return f;
}

// Field-by-field equality over the flow settings the tests care about, including the four preset
// fields.
bool same_flow(const FlowControlSettings& a, const FlowControlSettings& b) {
    return a.out_cts_flow == b.out_cts_flow && a.out_dsr_flow == b.out_dsr_flow &&
           a.control_dtr == b.control_dtr && a.control_rts == b.control_rts &&
           a.xon_xoff_out == b.xon_xoff_out && a.xon_xoff_in == b.xon_xoff_in &&
           a.dsr_sensitivity == b.dsr_sensitivity && a.tx_continue_on_xoff == b.tx_continue_on_xoff &&
           a.xon_char == b.xon_char && a.xoff_char == b.xoff_char;
}

// One setup case: the dialog's result and the expected history, port, line settings and flow.
struct SetupCase {
    const char* name;
    std::optional<SetupChoice> picked;  // nullopt is "Cancel"
    std::vector<std::string> history;
    std::string port;
    DataBits data_bits;
    StopBits stop_bits;
    ParityBits parity;
    FlowControlSettings flow;
};
// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// Builds a dialog result. The defaults are 8 data bits, no parity, software flow, COM3 and one
// stop bit.
SetupChoice choice(BaudRate rate, DataBits data = DataBits::dbEight,
                   ParityBits parity = ParityBits::prNone,
                   FlowControlKind flow = FlowControlKind::fcSoftware, std::string port = "COM3",
                   StopBits stop = StopBits::sbOneStopBit) {
    return {std::move(port), rate, data, stop, parity, flow};
}

class ChangeSettings : public ::testing::TestWithParam<SetupCase>, public SetupRig {};

// The fake dialog copies the row's choice into what it showed and returns true, or returns false
// for Cancel. Whatever is picked, the rate ends at 115200 and its label reads 115200. Any other
// rate first logs an "Invalid baud rate" line and a "Baud rate set to" line.
TEST_P(ChangeSettings, TakesTheChoicesAndHoldsTheRate) {
    const SetupCase& c = GetParam();
    setup.user = [&c](SetupChoice& shown) {
        if (!c.picked) return false;
        shown = *c.picked;
        return true;
    };
    tessel->ButtonSetupPortClick();

    EXPECT_THAT(fake->history, ElementsAreArray(c.history));
    const LineSettings& s = tessel->ComPortSettings();
    EXPECT_EQ(tessel->ComPortName(), c.port);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel6), c.port);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel7), "115200");
    EXPECT_EQ(s.baud_rate, BaudRate::br115200);
    EXPECT_EQ(s.data_bits, c.data_bits);
    EXPECT_EQ(s.stop_bits, c.stop_bits);
    EXPECT_EQ(s.parity.bits, c.parity);
    EXPECT_TRUE(same_flow(s.flow, c.flow));
}

// The expected flow for Cancel and for picks of software or custom flow: default fields plus the
// four the rig preset.
const FlowControlSettings software = untouched_fields({});

INSTANTIATE_TEST_SUITE_P(
    Choices, ChangeSettings,
    ::testing::Values(
        SetupCase{"Cancel", std::nullopt, {"Setup: Port COM3."}, "COM3", DataBits::dbEight,
                  StopBits::sbOneStopBit, ParityBits::prNone, software},
        SetupCase{"Rate9600",
                  choice(BaudRate::br9600),
                  {"Invalid baud rate for Harrowgate firmware: 9600.", "Baud rate set to: 115200.",
                   "Setup: Port COM3."},
                  "COM3", DataBits::dbEight, StopBits::sbOneStopBit, ParityBits::prNone, software},
        SetupCase{"RateCustom",
                  choice(BaudRate::brCustom),
                  {"Invalid baud rate for Harrowgate firmware: Custom.",
                   "Baud rate set to: 115200.", "Setup: Port COM3."},
                  "COM3", DataBits::dbEight, StopBits::sbOneStopBit, ParityBits::prNone, software},
        SetupCase{"SevenEvenHardware",
                  choice(BaudRate::br115200, DataBits::dbSeven, ParityBits::prEven,
                         FlowControlKind::fcHardware),
                  {"Setup: Port COM3."}, "COM3", DataBits::dbSeven, StopBits::sbOneStopBit,
                  ParityBits::prEven, flow_group(FlowControlKind::fcHardware)},
        SetupCase{"NoFlowControlOtherPortTwoStopBits",
                  choice(BaudRate::br115200, DataBits::dbEight, ParityBits::prNone,
                         FlowControlKind::fcNone, "COM4", StopBits::sbTwoStopBits),
                  {"Setup: Port COM4."}, "COM4", DataBits::dbEight, StopBits::sbTwoStopBits,
                  ParityBits::prNone, flow_group(FlowControlKind::fcNone)},
        SetupCase{"CustomFlowChangesNothing",
                  choice(BaudRate::br115200, DataBits::dbEight, ParityBits::prNone,
                         FlowControlKind::fcCustom),
                  {"Setup: Port COM3."}, "COM3", DataBits::dbEight, StopBits::sbOneStopBit,
                  ParityBits::prNone, software}));

// Plain fixture for setup tests that take no table.
class Setup : public ::testing::Test, public SetupRig {};

TEST_F(Setup, TheDialogShowsThePortsCurrentValues) {
    tessel->ComPortSettings().parity.bits = ParityBits::prMark;
    // RTS toggle belongs to no flow group, so the dialog must show "Custom".
    tessel->ComPortSettings().flow.control_rts = RtsControl::rtsToggle;  // no group: "Custom"
    tessel->ButtonSetupPortClick();
    ASSERT_EQ(setup.shown.size(), 1u);
    const SetupChoice& shown = setup.shown[0];
    EXPECT_EQ(shown.port, "COM3");
    EXPECT_EQ(shown.baud_rate, BaudRate::br115200);
    EXPECT_EQ(shown.data_bits, DataBits::dbEight);
    EXPECT_EQ(shown.stop_bits, StopBits::sbOneStopBit);
    EXPECT_EQ(shown.parity, ParityBits::prMark);
    EXPECT_EQ(shown.flow_control, FlowControlKind::fcCustom);
    EXPECT_THAT(setup.ports_offered[0], ElementsAre("COM1", "COM3", "COM4"));
}

// While connected the click only logs "Disconnect first.". No dialog opens, the port list is not
// read, and the 9600 rate is neither forced to 115200 nor shown on the label.
TEST_F(Setup, WhileConnectedOnlyAsksToDisconnect) {
    connect();
    clear_records();
    tessel->ComPortSettings().baud_rate = BaudRate::br9600;
    tessel->ButtonSetupPortClick();
    EXPECT_THAT(fake->history, ElementsAre("Disconnect first."));
    EXPECT_TRUE(setup.shown.empty());
    EXPECT_EQ(ports.calls, 0);
    EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br9600);
    EXPECT_EQ(fake->GetCaption(Control::JvLabel7), "115200");
}

// A port-list failure reaches the error event through dispatch_event. No dialog opens, and the
// rate stays at 9600.
TEST_F(Setup, AFailedPortListShowsTheErrorAndChangesNothing) {
    ports.error = "Serial port list: Access is denied.";
    tessel->ComPortSettings().baud_rate = BaudRate::br9600;
    dispatch_event(*fake, [this] { tessel->ButtonSetupPortClick(); });
    EXPECT_THAT(fake->events, ElementsAre("error: Serial port list: Access is denied."));
    EXPECT_TRUE(setup.shown.empty());
    EXPECT_EQ(tessel->ComPortSettings().baud_rate, BaudRate::br9600);
}

}  // namespace
}  // namespace flintwise::testing
