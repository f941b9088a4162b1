// The signal lamps, the activity panel, the Linux details buttons, close requests and errors of
// nested handlers.
#include "ui_fixtures.h"

#include "ui/event_dispatch.h"
#include "ui/lamped_serial_port.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;

// ---- lamps --------------------------------------------------------------------------------

struct LampRecorder : LampListener {
    // Each entry keeps one notification in arrival order, so a test can compare the whole
    // sequence, repeats included.
    std::vector<std::pair<Lamp, bool>> seen;
    void LampChanged(Lamp lamp, bool on) override { seen.emplace_back(lamp, on); }
};

TEST(LampedPort, NotifiesWhereTheLampComponentsWould) {
    FakeSerialPort inner;
    LampRecorder lamps;
    // The wrapper forwards every call to the fake port and reports lamp changes to the recorder.
    LampedSerialPort port(inner, lamps);
    using P = std::pair<Lamp, bool>;

    // With open_error set, the fake's Open throws. The wrapper lets the SerialError through
    // without lighting the connection lamp.
    inner.open_error = "busy";
    EXPECT_THROW(port.Open("COM1", {}), SerialError);
    EXPECT_TRUE(lamps.seen.empty());  // a failed open gives no notification
    port.Close();
    EXPECT_TRUE(lamps.seen.empty());  // nor does closing a closed port

    port.Open("COM1", {});
    EXPECT_THAT(lamps.seen, ElementsAre(P{Lamp::connection, true}));
    lamps.seen.clear();

    inner.incoming = {'a', 'b'};
    EXPECT_EQ(port.ReadByte(0), 'a');  // 'b' still waits: no notification
    EXPECT_TRUE(lamps.seen.empty());
    EXPECT_EQ(port.ReadByte(0), 'b');
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
    // The read that emptied the queue and the read that found nothing each report receive off, so
    // repeated offs are not merged.
    EXPECT_THAT(lamps.seen, ElementsAre(P{Lamp::receive, false}, P{Lamp::receive, false}));
    lamps.seen.clear();

    const std::uint8_t byte = 0x55;
    port.Write(&byte, 1);
    port.Purge();
    // The write lit the transmit lamp and Purge added nothing.
    EXPECT_THAT(lamps.seen, ElementsAre(P{Lamp::transmit, true}));
    lamps.seen.clear();

    port.Open("COM2", {});  // reopening switches the old connection off first
    port.Close();
    EXPECT_THAT(lamps.seen, ElementsAre(P{Lamp::connection, false}, P{Lamp::connection, true},
                                        P{Lamp::connection, false}));
}

// Traces lamp images and event processing through a connect.
TEST(Lamps, LitImagesFollowThePortAndEveryNotificationProcessesEvents) {
    WindowRig f;
    f.make(false);
    FakeWindow& fake = *f.fake;
    std::vector<std::pair<bool, long>> rx_at_read;  // Rx lit and events processed, at each read
    // The script samples the Rx image and the processing count at each poll. It answers 'g' on the
    // second poll and nothing before it, so exactly two reads happen.
    f.port.script = [&](const FakeSerialPort& p) -> std::optional<std::uint8_t> {
        rx_at_read.emplace_back(fake.IsVisible(Control::RxOn), fake.process_calls);
        return p.polls == 2 ? std::optional<std::uint8_t>('g') : std::nullopt;
    };
    // The event thread reports a received character before the second read.
    fake.at_process(4, [&f] { f.tessel->ComLedRxChange(true); });
    f.window->ButtonConnectClick();

    EXPECT_TRUE(fake.IsVisible(Control::ConnectedOn));
    EXPECT_TRUE(fake.IsVisible(Control::TxOn));  // the "r" answer
    // Rx is off at the end even though the nested handler lit it between the two reads.
    EXPECT_FALSE(fake.IsVisible(Control::RxOn));
    // Opening: 2 processings; first read: 2 more; the nested receive-on inside those: 1.
    ASSERT_EQ(rx_at_read.size(), 2u);
    EXPECT_EQ(rx_at_read[0], std::make_pair(false, 2L));
    EXPECT_EQ(rx_at_read[1], std::make_pair(true, 5L));
    EXPECT_EQ(fake.process_calls, 5 + 2 + 2);  // the second read, then the write of "r"

    // Tx stays lit after the connect until a change to false arrives.
    f.tessel->ComLedTxChange(false);
    EXPECT_FALSE(fake.IsVisible(Control::TxOn));
    f.window->ButtonConnectClick();  // Disconnect
    EXPECT_FALSE(fake.IsVisible(Control::ConnectedOn));
}

// A notification that repeats the shown state leaves the image alone but still processes events
// once: two calls give two processings.
TEST(Lamps, RepeatedStateStillProcessesEvents) {
    FakeWindow fake(7);
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    TTessel win(fake, port, ports, setup);
    fake.SetVisible(Control::RxOn, false);
    win.ComLedRxChange(false);
    win.ComLedRxChange(false);
    EXPECT_FALSE(fake.IsVisible(Control::RxOn));
    EXPECT_EQ(fake.process_calls, 2);
}

// ---- activity panel (Windows) -----------------------------------------------------------------

class ActivityPanel : public WindowFixture {
protected:
    // widths_set is cleared after FormCreate, so only the timer's steps are recorded. The group
    // box then starts in the hidden colour.
    void SetUp() override {
        make(false);
        tessel->FormCreate();  // 688 full, 489 narrow
        fake->widths_set.clear();
        fake->control(Control::AdvGroupBox8).colour = activity_hidden_colour;
    }
    // Runs timer steps while the timer runs, at most n.
    void run_timer(int n = 100) {
        // Stops at the first step that disables the timer. n only bounds a timer that never stops.
        for (int i = 0; i < n && fake->timer_enabled; ++i) tessel->Timer1Timer();
    }
};

// Growing from 489 gives 509, 529, …, 669 in steps of 20, then a short step of 19 to 688.
// Shrinking mirrors this: 668 down to 508, then 19 to 489.
TEST_F(ActivityPanel, GrowsToTheFullWidthAndShrinksBack) {
    // The first click sets tag 1 and caption "Hide Activity", switches the colour at once and
    // starts the timer.
    tessel->AdvGlowButton1Click();
    EXPECT_EQ(fake->GetCaption(Control::AdvGlowButton1), "Hide Activity");
    EXPECT_EQ(fake->GetTag(Control::AdvGlowButton1), 1);
    EXPECT_EQ(fake->control(Control::AdvGroupBox8).colour, activity_shown_colour);
    EXPECT_TRUE(fake->timer_enabled);
    run_timer();
    // 489 + 20 k, the last step short of 20 and exactly on the full width.
    std::vector<int> growing;
    for (int w = 509; w < 688; w += 20) growing.push_back(w);
    growing.push_back(688);
    EXPECT_EQ(fake->widths_set, growing);
    EXPECT_FALSE(fake->timer_enabled);

    fake->widths_set.clear();
    tessel->AdvGlowButton1Click();
    EXPECT_EQ(fake->GetCaption(Control::AdvGlowButton1), "Show Activity");
    EXPECT_EQ(fake->GetTag(Control::AdvGlowButton1), 0);
    run_timer();
    std::vector<int> shrinking;
    for (int w = 668; w > 489; w -= 20) shrinking.push_back(w);
    shrinking.push_back(489);
    EXPECT_EQ(fake->widths_set, shrinking);
    // The colour goes back just before the last width is set.
    ASSERT_FALSE(fake->activity_colours.empty());
    // Each entry pairs the colour with the width at the moment it changed. The hidden colour came
    // back at 508, the step before 489.
    EXPECT_EQ(fake->activity_colours.back(), std::make_pair(activity_hidden_colour, 508));
    EXPECT_EQ(fake->control(Control::AdvGroupBox8).colour, activity_hidden_colour);
}

// Reversing keeps the current width. After 549 the steps go 529, 509, 489 with no jump to either
// end.
TEST_F(ActivityPanel, ClickWhileMovingTurnsBackFromWhereItIs) {
    tessel->AdvGlowButton1Click();
    run_timer(3);  // 509, 529, 549
    tessel->AdvGlowButton1Click();
    // Turning back to shrink leaves the shown colour; it changes only near the end of the shrink.
    EXPECT_EQ(fake->control(Control::AdvGroupBox8).colour, activity_shown_colour);
    fake->widths_set.clear();
    run_timer();
    EXPECT_THAT(fake->widths_set, ElementsAre(529, 509, 489));
    tessel->AdvGlowButton1Click();
    tessel->AdvGlowButton1Click();  // two clicks before a step: the direction stays
    const int restarts = fake->timer_restarts;
    fake->widths_set.clear();
    run_timer();
    // The two clicks cancel out: one step writes 489 and the timer stops without another restart.
    EXPECT_THAT(fake->widths_set, ElementsAre(489));
    EXPECT_EQ(fake->timer_restarts, restarts);
}

// ---- details buttons (Linux) ------------------------------------------------------------------

TEST(DetailsButtons, SwitchWidthAndButtons) {
    // Opening the details widens the Linux form to 738 and swaps which button shows. Closing
    // returns it to 504 and swaps them back.
    WindowRig f;
    f.make(true);
    f.form_main->BitBtn_openClick();
    EXPECT_EQ(f.fake->window_width, 738);
    EXPECT_FALSE(f.fake->IsVisible(Control::BitBtn_open));
    EXPECT_TRUE(f.fake->IsVisible(Control::BitBtn_Close));
    f.form_main->BitBtn_CloseClick();
    EXPECT_EQ(f.fake->window_width, 504);
    EXPECT_TRUE(f.fake->IsVisible(Control::BitBtn_open));
    EXPECT_FALSE(f.fake->IsVisible(Control::BitBtn_Close));
}

// ---- close requests -----------------------------------------------------------------------

class CloseRequestTest : public WindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the program, false for Windows and true for Linux, and each gets the
    // same port text.
    void SetUp() override {
        make(GetParam());
        fake->port_text = "/dev/ttyS0";
    }
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, CloseRequestTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linux" : "Windows"; });

// With no work running, the request is granted at once and the window makes no close call of its
// own.
TEST_P(CloseRequestTest, IdleWindowClosesAtOnce) {
    EXPECT_TRUE(window->CloseRequest());
    EXPECT_EQ(fake->close_calls, 0);
}

// With firmware.ready false the connect keeps waiting. The request, made inside the 30th event
// processing, is refused. The connect then closes the port, reports the disconnect and closes the
// window once. polls < 100 shows the wait ended soon after the request.
TEST_P(CloseRequestTest, InTheConnectWaitDisconnectsThenCloses) {
    firmware.ready = false;
    std::optional<bool> answer;
    fake->at_process(30, [&] { answer = window->CloseRequest(); });
    window->ButtonConnectClick();
    EXPECT_EQ(answer, false);
    EXPECT_THAT(fake->events, ElementsAre("history: Waiting MCU response...", "port closed",
                                          "history: Disconnected.", "close"));
    EXPECT_TRUE(fake->IsEnabled(Control::ButtonStartBootloader));
    EXPECT_EQ(fake->close_calls, 1);
    EXPECT_LT(port.polls, 100);
}

TEST_P(CloseRequestTest, InAnUploadStopsWithoutReportThenCloses) {
    open_image(image_bytes(6));
    connect();
    fake->SetChecked(Control::CheckBoxClose, true);  // still only one close
    std::optional<bool> answer;
    // The request is made during the next event processing after the first poll of the third
    // request, in the middle of the upload.
    firmware.on_poll = [&](long request, long poll) {
        if (request == 3 && poll == 1) fake->at_next_process([&] { answer = window->CloseRequest(); });
    };
    clear_records();
    window->ButtonStartBootloaderClick();
    EXPECT_EQ(answer, false);
    std::vector<std::string> expected{"history: Uploading...", "history: Finishing...",
                                      "history: Completed successfully."};
    // The two programs order the ending differently. Linux reports "Disconnected." before closing
    // the port; Windows closes the port first.
    if (linux_) {
        expected.insert(expected.end(), {"history: Disconnected.", "port closed", "close"});
    } else {
        expected.insert(expected.end(), {"port closed", "history: Disconnected.", "close"});
    }
    EXPECT_EQ(fake->events, expected);
    // Only the 'r' and the bytes that went out before the upload stopped were written.
    EXPECT_EQ(written(), (std::vector<std::uint8_t>{'r', 0x30, 0x31, 0x32, 0x33}));
}

TEST_P(CloseRequestTest, DuringTheReportClosesAfterTheClosingSteps) {
    open_image(image_bytes(1));
    connect();
    std::optional<bool> answer;
    // The first modal dialog shown during the upload makes the request. Later dialogs leave answer
    // as it is.
    fake->on_modal = [&] {
        if (!answer) answer = window->CloseRequest();
    };
    clear_records();
    window->ButtonStartBootloaderClick();
    EXPECT_EQ(answer, false);
    ASSERT_GE(fake->events.size(), 2u);
    // The refused request still ends in exactly one close, after the port is closed.
    EXPECT_EQ(fake->events.back(), "close");
    EXPECT_EQ(fake->close_calls, 1);
    EXPECT_FALSE(port.open);
}

// ---- nested errors ------------------------------------------------------------------------

TEST(NestedHandlers, AFailureIsShownAndTheUploadGoesOn) {
    // A load of a malformed hex file runs inside event processing during the second request. Its
    // error is shown as an event, and the upload still reports success and disconnects.
    WindowRig f;
    f.make(false);
    f.open_image(image_bytes(2));
    const std::string broken = f.files.write("broken.hex", bad_digit_hex);
    f.connect();
    f.firmware.on_poll = [&](long request, long poll) {
        if (request == 2 && poll == 1)
            f.fake->at_next_process([&] { f.window->LoadIntelHexFile(broken); });
    };
    f.clear_records();
    f.window->ButtonStartBootloaderClick();
    EXPECT_THAT(f.fake->history, ElementsAre("Uploading...", "Finishing...", "Completed successfully.",
                                             "Disconnected."));
    EXPECT_THAT(f.fake->events, ::testing::Contains("error: '$3G' is not a valid integer value"));
    // The byte in hand went out; the image emptied by the failed load sends nothing more.
    const auto sent = f.written();
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 3),
              (std::vector<std::uint8_t>{'r', 0x30, 0x31}));
    // The first three bytes are checked above. The 63 that follow come after the failed load.
    EXPECT_EQ(sent.size(), 3u + 63u);
}

}  // namespace
}  // namespace flintwise::testing
