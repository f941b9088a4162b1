// The connect handshake and Disconnect of both programs.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;

// Fixture that runs each test against one of the two programs, chosen by the bool given to make().
// SetUp seeds the terminal with "old line" so each test can see whether connecting cleared it.
// port_name() gives the device name each program is expected to open, from linux_.
class ConnectTest : public WindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        make(GetParam());
        // A known line in the terminal: a successful handshake must empty it, and a failed one
        // must leave it.
        fake->terminal = {"old line"};
    }
    // Expected open name: the Linux program opens /dev/ttyUSB0 and the Windows program opens COM5,
    // as the fixture sets them up.
    std::string port_name() const { return linux_ ? "/dev/ttyUSB0" : "COM5"; }
    // Runs a click as the platform does, so an error that leaves it reaches the error dialog.
    void click_connect() {
        dispatch_event(*fake, [this] { window->ButtonConnectClick(); });
    }
};

// Each ConnectTest runs twice: false builds the Windows program and true the Linux one. The name
// generator turns these into the suffixes "Windows" and "Linux".
INSTANTIATE_TEST_SUITE_P(BothPrograms, ConnectTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linux" : "Windows"; });

// One row of the handshake table: when the fake device sends 'g', whether it sends other bytes
// between polls, and the expected outcome.
struct HandshakeCase {
    const char* name;
    // Polls are counted from 1, as the "g at the first poll" row shows, so 0 never equals p.polls.
    long g_at_poll;      // 0: never
    bool foreign_chars;  // "q" on every other poll
    bool connected;
    // Polls the port should have seen when the wait ends. This is the poll that brought the 'g',
    // or poll_limit when no 'g' came in time.
    long polls;
};

// A 'g' at poll_limit - 1 still connects, even with 'q' bytes around it. A 'g' exactly at
// poll_limit is too late: the wait ends there without connecting, the same as silence or foreign
// bytes only.
TEST_P(ConnectTest, HandshakeOutcomes) {
    const HandshakeCase cases[] = {
        {"g at the first poll", 1, false, true, 1},
        {"g one poll before the limit", poll_limit - 1, true, true, poll_limit - 1},
        {"g at the limit counts as the limit", poll_limit, false, false, poll_limit},
        {"foreign characters only", 0, true, false, poll_limit},
        {"silence", 0, false, false, poll_limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for every row, so each case gets a fresh window and the "old line"
        // terminal. The port is reset and its log joined to the window's event list, so port
        // actions and history lines can be compared in one order.
        SetUp();
        port = FakeSerialPort{};
        port.event_log = &fake->events;
        // The script is asked once per poll with the port's state. It returns 'g' on the chosen
        // poll, otherwise 'q' when foreign_chars is set, otherwise nothing.
        port.script = [&c](const FakeSerialPort& p) -> std::optional<std::uint8_t> {
            if (p.polls == c.g_at_poll) return 'g';
            if (c.foreign_chars) return 'q';
            return std::nullopt;
        };
        // The upload button starts disabled so that the check below proves every outcome, success
        // or failure, enables it again.
        fake->control(Control::ButtonStartBootloader).enabled = false;

        window->ButtonConnectClick();

        EXPECT_EQ(port.polls, c.polls);
        EXPECT_EQ(window->Connected(), c.connected);
        EXPECT_EQ(port.open, c.connected);
        EXPECT_TRUE(fake->IsEnabled(Control::ButtonStartBootloader));
        if (c.connected) {
            EXPECT_THAT(fake->history, ElementsAre("Waiting MCU response...", "Connected."));
            // On success the window answers the 'g' with exactly one byte, 'r'. On failure nothing
            // is written.
            EXPECT_EQ(written(), std::vector<std::uint8_t>{'r'});
            EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Disconnect");
            EXPECT_TRUE(fake->terminal.empty());
        } else {
            EXPECT_THAT(fake->history, ElementsAre("Waiting MCU response...", "Disconnected."));
            EXPECT_TRUE(port.written.empty());
            EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Connect");
            EXPECT_THAT(fake->terminal, ElementsAre("old line"));  // not cleared at the limit
        }
    }
}

TEST_P(ConnectTest, WaitingStateWhilePolling) {
    // Look at the window from inside the wait (the poll's script runs there).
    std::string caption;
    // This starts true, so the later EXPECT_FALSE passes only if a poll really saw the upload
    // button disabled.
    bool upload_enabled = true;
    port.script = [&](const FakeSerialPort& p) -> std::optional<std::uint8_t> {
        caption = fake->GetCaption(Control::ButtonConnect);
        upload_enabled = fake->IsEnabled(Control::ButtonStartBootloader);
        // The 'g' on poll 3 ends the wait, so the recorded caption and button state come from poll
        // 3, while the wait is still running.
        return p.polls == 3 ? std::optional<std::uint8_t>('g') : std::nullopt;
    };
    window->ButtonConnectClick();
    EXPECT_EQ(caption, "Waiting... Disconnect");
    EXPECT_FALSE(upload_enabled);
    EXPECT_EQ(port.open_name, port_name());
    // Exactly one read-timeout setting is expected: 10 on Linux and 0 on Windows.
    EXPECT_THAT(port.read_timeouts_seen, ElementsAre(linux_ ? 10 : 0));
    // Windows clears both buffers after opening; the Linux open does that itself.
    EXPECT_EQ(port.purge_calls, linux_ ? 0 : 1);
}

// Connects, then changes the terminal and disables upload. clear_records leaves only what the
// disconnect itself does. The port closes before "Disconnected." is logged, and the upload button
// is left as it was, unlike after a handshake.
TEST_P(ConnectTest, DisconnectClosesClearsAndLeavesUploadButton) {
    connect();
    fake->terminal = {"a byte"};
    fake->control(Control::ButtonStartBootloader).enabled = false;
    clear_records();
    window->ButtonConnectClick();
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(window->Connected());
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Connect");
    EXPECT_TRUE(fake->terminal.empty());
    EXPECT_THAT(fake->events, ElementsAre("port closed", "history: Disconnected."));
    EXPECT_FALSE(fake->IsEnabled(Control::ButtonStartBootloader));
}

// A failed open logs only the "Unable to open" line, with no "Waiting" line. Caption, upload
// button and terminal stay untouched, and the buffer purge is never reached.
TEST_P(ConnectTest, FailingOpenLeavesOnlyItsLine) {
    port.open_error = "no such port";
    fake->control(Control::ButtonStartBootloader).enabled = false;
    window->ButtonConnectClick();
    EXPECT_THAT(fake->events, ElementsAre("history: Unable to open COM port: " + port_name() + "."));
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Connect");
    EXPECT_FALSE(fake->IsEnabled(Control::ButtonStartBootloader));
    EXPECT_THAT(fake->terminal, ElementsAre("old line"));
    EXPECT_FALSE(window->Connected());
    EXPECT_EQ(port.purge_calls, 0);
}

TEST_P(ConnectTest, NestedClickEndsTheWait) {
    firmware.ready = false;
    // The device never answers, so a second click on the 100th event processing ends the wait. On
    // Linux that is poll 100, one processing per poll. On Windows the lamp takes 2 processings and
    // each poll 2 more, so 2 + 2 × 49 = 100 lands on poll 49.
    fake->at_process(100, [this] { window->ButtonConnectClick(); });
    window->ButtonConnectClick();
    EXPECT_THAT(fake->history, ElementsAre("Waiting MCU response...", "Disconnected."));
    EXPECT_FALSE(port.open);
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Connect");
    EXPECT_TRUE(fake->IsEnabled(Control::ButtonStartBootloader));
    // Windows processes events twice when the connection lamp lights and twice per poll
    // (through the receive lamp); Linux once per poll.
    EXPECT_EQ(port.polls, linux_ ? 100 : 49);
}

TEST_P(ConnectTest, SecondClickAfterNestedDisconnectStartsNoSecondWait) {
    firmware.ready = false;
    // The click at processing 10 disconnects. The one at 12 runs while the first click's call is
    // still unwinding and must not open the port again: open_calls stays 1 and no second "Waiting"
    // line appears.
    fake->at_process(10, [this] { window->ButtonConnectClick(); });
    fake->at_process(12, [this] { window->ButtonConnectClick(); });
    window->ButtonConnectClick();
    EXPECT_THAT(fake->history, ElementsAre("Waiting MCU response...", "Disconnected."));
    EXPECT_EQ(port.open_calls, 1);
    EXPECT_FALSE(port.open);
}

TEST(WindowsConnect, DisconnectNestedInTheAnswerLeavesTheButtonReadingConnect) {
    // The transmit lamp processes events inside the write of "r": a click that then disconnects
    // must not be followed by the caption of a connection that is gone.
    WindowRig rig;
    rig.make(false);
    // Hooks the write of the 'r' answer: the next event processing clicks Connect. The disconnect
    // therefore lands after "Connected." is logged and before the first click has finished.
    rig.port.on_write = [&rig](std::uint8_t byte) {
        if (byte == 'r') rig.fake->at_next_process([&rig] { rig.window->ButtonConnectClick(); });
    };
    rig.window->ButtonConnectClick();
    EXPECT_THAT(rig.fake->history, ElementsAre("Waiting MCU response...", "Connected.", "Disconnected."));
    EXPECT_FALSE(rig.port.open);
    // The outer click must not set the "Disconnect" caption after the nested click already closed
    // the port.
    EXPECT_EQ(rig.fake->GetCaption(Control::ButtonConnect), "Connect");
    EXPECT_TRUE(rig.fake->IsEnabled(Control::ButtonStartBootloader));
}

TEST_P(ConnectTest, SerialErrorInTheWaitLeavesStateForDisconnect) {
    firmware.ready = false;
    // The read at count 5 throws. click_connect lets the error reach the error event, leaving the
    // port open and the waiting caption showing.
    port.fail_read_at = 5;
    click_connect();
    EXPECT_THAT(fake->events, ElementsAre("history: Waiting MCU response...", "error: read: device gone"));
    EXPECT_TRUE(port.open);
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Waiting... Disconnect");
    EXPECT_FALSE(fake->IsEnabled(Control::ButtonStartBootloader));
    // A click now mends it: on Linux too, as the caption reads "Waiting... Disconnect".
    click_connect();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(fake->history.back(), "Disconnected.");
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Connect");
}

TEST_P(ConnectTest, SerialErrorSendingTheAnswerIsNotCaught) {
    // The first write, the 'r' answer, throws after "Connected." is already logged. The error is
    // not caught on the way, so the caption stays at the waiting text.
    port.fail_write_at = 1;
    click_connect();
    EXPECT_THAT(fake->events, ElementsAre("history: Waiting MCU response...", "history: Connected.",
                                          "error: write: device gone"));
    EXPECT_EQ(fake->GetCaption(Control::ButtonConnect), "Waiting... Disconnect");
}

// On Linux the click branches on the button caption alone, and only on an exact match. "Connect"
// with the port already open still runs a full connect, and lowercase "disconnect" also runs a
// connect rather than a disconnect.
TEST(LinuxConnect, BranchFollowsTheCaption) {
    struct Case {
        const char* caption;
        bool port_open;
        bool disconnects;
    };
    const Case cases[] = {
        {"Disconnect", true, true},
        {"Waiting... Disconnect", true, true},
        {"Connect", true, false},
        {"disconnect", false, false},  // case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        FakeWindow fake(1);
        FakeSerialPort port;
        port.script = [](const FakeSerialPort&) { return std::optional<std::uint8_t>('g'); };
        TForm_Main win(fake, port);
        fake.port_text = "/dev/ttyS0";
        // Baud index 9 picks 115200, per the rate table in RateTableAndReuse, so the connect
        // reaches the port.
        fake.baud_index = 9;
        fake.control(Control::ButtonConnect).caption = c.caption;
        port.open = c.port_open;
        win.ButtonConnectClick();
        if (c.disconnects) {
            EXPECT_THAT(fake.history, ElementsAre("Disconnected."));
            EXPECT_FALSE(port.open);
        } else {
            EXPECT_THAT(fake.history, ElementsAre("Waiting MCU response...", "Connected."));
            EXPECT_TRUE(port.open);
        }
    }
}

// Windows branches on whether the port is open. A "Disconnect" caption over a closed port still
// connects, and the next click disconnects.
TEST(WindowsConnect, BranchFollowsThePortNotTheCaption) {
    FakeWindow fake(7);
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    TTessel win(fake, port, ports, setup);
    fake.control(Control::ButtonConnect).caption = "Disconnect";
    port.script = [](const FakeSerialPort&) { return std::optional<std::uint8_t>('g'); };
    win.ButtonConnectClick();
    EXPECT_THAT(fake.history, ElementsAre("Waiting MCU response...", "Connected."));
    win.ButtonConnectClick();
    EXPECT_EQ(fake.history.back(), "Disconnected.");
    EXPECT_FALSE(port.open);
}

TEST(WindowsConnect, OpensTheStoredPortWithItsSettings) {
    FakeWindow fake(7);
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    TTessel win(fake, port, ports, setup);
    win.SetComPortName("COM12");
    win.ComPortSettings().baud_rate = BaudRate::br115200;
    win.ComPortSettings().parity.bits = ParityBits::prEven;
    // The open is made to fail, so the test checks only what Open was given and the one history
    // line.
    port.open_error = "busy";
    win.ButtonConnectClick();
    EXPECT_EQ(port.open_name, "COM12");
    EXPECT_EQ(port.open_settings.baud_rate, BaudRate::br115200);
    EXPECT_EQ(port.open_settings.parity.bits, ParityBits::prEven);
    EXPECT_THAT(fake.history, ElementsAre("Unable to open COM port: COM12."));
}

TEST(LinuxConnect, RateTableAndReuse) {
    struct Step {
        int baud_index;
        int expected_rate;  // 0: refused before the port is opened
    };
    // No rate chosen before the first Connect is refused, as configuring at 0 baud would hang
    // the line up; once chosen, no choice keeps the last rate.
    const Step steps[] = {{-1, 0}, {10, 0}, {0, 300}, {5, 9600}, {-1, 9600}, {8, 57600},
                          {9, 115200}, {10, 115200}, {3, 2400}};
    FakeWindow fake(1);
    FakeSerialPort port;
    // A device that answers at once: a Connect at rate 0 must not reach it.
    port.script = [](const FakeSerialPort&) { return std::optional<std::uint8_t>('g'); };
    TForm_Main win(fake, port);
    fake.control(Control::ButtonConnect).caption = "Connect";
    fake.control(Control::ButtonStartBootloader).enabled = false;
    // Indexes -1 and 10 before any valid pick leave the rate at 0, and no open is tried. After
    // that, 0 gives 300, 5 gives 9600, 8 gives 57600, 9 gives 115200 and 3 gives 2400. A later -1
    // or 10 keeps the previous rate.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.baud_index);
        fake.baud_index = s.baud_index;
        fake.port_text = "/dev/ttyS3";
        fake.history.clear();
        // Refused opens keep every step a first Connect; the rate is what Open was asked for.
        if (s.expected_rate != 0) port.open_error = "refused";
        const int opens_before = port.open_calls;
        win.ButtonConnectClick();
        EXPECT_THAT(fake.history, ElementsAre("Unable to open COM port: /dev/ttyS3."));
        EXPECT_FALSE(win.Connected());
        EXPECT_FALSE(port.open);
        EXPECT_EQ(fake.GetCaption(Control::ButtonConnect), "Connect");
        EXPECT_FALSE(fake.IsEnabled(Control::ButtonStartBootloader));
        // BaudRate() reports the held rate, which stays 0 until the first valid pick.
        EXPECT_EQ(win.BaudRate(), s.expected_rate);
        if (s.expected_rate == 0) {
            EXPECT_EQ(port.open_calls, opens_before);
            continue;
        }
        EXPECT_EQ(port.open_calls, opens_before + 1);
        // Every open uses 8 data bits, no parity and one stop bit, whatever the rate.
        EXPECT_EQ(baud_value(port.open_settings), s.expected_rate);
        EXPECT_EQ(port.open_settings.data_bits, DataBits::dbEight);
        EXPECT_EQ(port.open_settings.parity.bits, ParityBits::prNone);
        EXPECT_EQ(port.open_settings.stop_bits, StopBits::sbOneStopBit);
        EXPECT_EQ(port.open_name, "/dev/ttyS3");
    }
}

TEST(LinuxConnect, NoDeviceChosenNamesNothing) {
    FakeWindow fake(1);
    FakeSerialPort port;
    TForm_Main win(fake, port);
    port.open_error = "no such file";
    win.ButtonConnectClick();
    // No device was chosen, so the name in the message is empty.
    EXPECT_THAT(fake.history, ElementsAre("Unable to open COM port: ."));
    EXPECT_FALSE(win.Connected());
}

// Button_CloseComClick closes only the port: Connected(), the caption and the history are left as
// the handshake set them. A second click with nothing open does not close again, so close_calls
// stays 1.
TEST(LinuxConnect, HiddenCloseButtonClosesThePortOnly) {
    FakeWindow fake(1);
    FakeSerialPort port;
    port.script = [](const FakeSerialPort&) { return std::optional<std::uint8_t>('g'); };
    TForm_Main win(fake, port);
    fake.port_text = "/dev/ttyS0";
    fake.baud_index = 9;
    win.ButtonConnectClick();
    const auto history = fake.history;
    win.Button_CloseComClick();
    EXPECT_FALSE(port.open);
    EXPECT_TRUE(win.Connected());
    EXPECT_EQ(fake.GetCaption(Control::ButtonConnect), "Disconnect");
    EXPECT_EQ(fake.history, history);
    win.Button_CloseComClick();  // nothing held: nothing happens
    EXPECT_EQ(port.close_calls, 1);
}

}  // namespace
}  // namespace flintwise::testing
