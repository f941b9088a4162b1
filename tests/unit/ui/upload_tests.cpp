// The upload of both programs: one table of scenarios, then the refusals and the odd ones out.
#include "ui_fixtures.h"

#include <sstream>

#include "ui/event_dispatch.h"

namespace flintwise::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What a scenario does while the upload runs. Each trigger acts once and is queued on the fake
// window's next process call, so the click or load arrives during one of the upload's waits rather
// than from inside the port read or write that noticed it.
enum class Trigger {
    none,
    stop_in_wait,   // a Stop click at poll `poll` of the wait for request `request`
    stop_in_write,  // a Stop click inside write number `write` (through the transmit lamp)
    load_in_wait,   // a load of a `load_size`-byte image (0xA0, 0xA1, ...) in that wait
};

// One row of the scenario table. Its firmware fields are copied into the rig's Firmware, its
// trigger fields arm a hook, and its expected fields are short strings that the test expands into
// full byte, line and event lists.
struct UploadCase {
    const char* name;
    bool linux_program;
    int image_size;
    // Firmware
    long silent_from = 0;
    // Zero means no request is late, so late_poll only matters when late_request names a request
    // counted from 1.
    long late_request = 0;
    long late_poll = 1;
    std::set<long> foreign_before = {};
    // What happens during the upload
    Trigger trigger = Trigger::none;
    // Which request's wait and which poll of that wait fire a stop_in_wait or load_in_wait
    // trigger.
    long request = 0;
    long poll = 1;
    // The write count at which stop_in_write fires. The written byte is already in port.written,
    // so write 3 leaves 'r', 0x30 and 0x31.
    long write = 0;
    // Size of the image in other.hex, with bytes 0xA0, 0xA1, ...; a size of 0 gives a file with
    // only the end record.
    int load_size = 0;
    // Sets CheckBoxClose after connecting; the expected window close then shows up as an X event.
    bool close_when_finished = false;
    // Expected: the bytes after "r" ("30 31 FFx63"), the terminal lines ("y30 x31"), the events
    // (U F C T D: the history lines; R: the report; P: the port closed; X: the window closed),
    // the progress maximum at the start, the number of steps, the last maximum.
    const char* writes = "";
    // Space-separated tokens: a leading y or x picks the terminal line's prefix, and the rest is
    // the hex byte shown.
    const char* terminal = "";
    // One letter per expected event, in the order it is expected; R stands for one event on
    // Windows and two on Linux.
    const char* events = "";
    // first_max is the first progress maximum set after the click; last_max is the maximum left at
    // the end.
    int first_max = 0;
    // Progress steps made during the upload. The finished Windows rows show 63 plus half the image
    // size rounded down, so seven bytes gives 66.
    int steps = 0;
    int last_max = 0;
    // When it is -1 the poll count is not checked.
    long polls = -1;  // polls during the upload, when it matters
};

// Every expected byte list starts with the 'r' the upload writes first. FFxN expands to N bytes of
// 0xFF, and any other token is read as hex, so "30 FFx2" gives 'r', 0x30, 0xFF, 0xFF.
std::vector<std::uint8_t> parse_writes(const std::string& spec) {
    std::vector<std::uint8_t> bytes{'r'};
    std::istringstream in(spec);
    std::string token;
    while (in >> token) {
        if (token.size() > 3 && token.substr(0, 3) == "FFx") {
            bytes.insert(bytes.end(), std::stoul(token.substr(3)), 0xFF);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
        }
    }
    return bytes;
}

// Tokens from >> are never empty, so token[0] is always present. "y30" becomes even_line followed
// by "30", and "x31" becomes odd_line followed by "31".
std::vector<std::string> parse_terminal(const std::string& spec) {
    std::vector<std::string> lines;
    std::istringstream in(spec);
    std::string token;
    while (in >> token) lines.push_back((token[0] == 'y' ? even_line : odd_line) + token.substr(1));
    return lines;
}

// Stop rows show that a stop still sends the byte in hand and its partner. For example, "stop in
// the even wait" writes four bytes even though request 3 never arrives before the click. Time-out
// rows have no R, and a stop in the limit's own poll is reported as a time-out.
const UploadCase upload_cases[] = {
    // Outcomes and lengths
    {.name = "empty image", .linux_program = false, .image_size = 0,
     .writes = "FFx63", .events = "U F C R P D", .first_max = 0, .steps = 63, .last_max = 441},
    {.name = "one byte", .linux_program = false, .image_size = 1,
     .writes = "30 FFx63", .terminal = "y30", .events = "U F C R P D",
     .first_max = 4, .steps = 63, .last_max = 441},
    {.name = "two bytes", .linux_program = false, .image_size = 2,
     .writes = "30 31 FFx63", .terminal = "y30 x31", .events = "U F C R P D",
     .first_max = 7, .steps = 64, .last_max = 441},
    {.name = "three bytes", .linux_program = false, .image_size = 3,
     .writes = "30 31 32 FFx63", .terminal = "y30 x31 y32", .events = "U F C R P D",
     .first_max = 10, .steps = 64, .last_max = 441},
    {.name = "five bytes", .linux_program = false, .image_size = 5,
     .writes = "30 31 32 33 34 FFx63", .terminal = "y30 x31 y32 x33 y34", .events = "U F C R P D",
     .first_max = 18, .steps = 65, .last_max = 441},
    {.name = "seven bytes", .linux_program = false, .image_size = 7,
     .writes = "30 31 32 33 34 35 36 FFx63", .terminal = "y30 x31 y32 x33 y34 x35 y36",
     .events = "U F C R P D", .first_max = 24, .steps = 66, .last_max = 441},
    {.name = "linux empty image", .linux_program = true, .image_size = 0,
     .writes = "FFx63", .events = "U F C R D P", .first_max = 0, .steps = 63, .last_max = 63},
    {.name = "linux ten bytes", .linux_program = true, .image_size = 10,
     .writes = "30 31 32 33 34 35 36 37 38 39 FFx63",
     .terminal = "y30 x31 y32 x33 y34 x35 y36 x37 y38 x39", .events = "U F C R D P",
     .first_max = 6, .steps = 68, .last_max = 63},
    {.name = "linux thirty bytes", .linux_program = true, .image_size = 30,
     .writes = "30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F 40 41 42 43 44 45 46 47 48 49 "
               "4A 4B 4C 4D FFx63",
     .terminal = "y30 x31 y32 x33 y34 x35 y36 x37 y38 x39 y3A x3B y3C x3D y3E x3F y40 x41 y42 "
                 "x43 y44 x45 y46 x47 y48 x49 y4A x4B y4C x4D",
     .events = "U F C R D P", .first_max = 16, .steps = 78, .last_max = 63},
    {.name = "close when finished", .linux_program = false, .image_size = 2,
     .close_when_finished = true, .writes = "30 31 FFx63", .terminal = "y30 x31",
     .events = "U F C R P D X", .first_max = 7, .steps = 64, .last_max = 441},
    {.name = "linux close when finished closes the port last", .linux_program = true,
     .image_size = 1, .close_when_finished = true, .writes = "30 FFx63", .terminal = "y30",
     .events = "U F C R D X P", .first_max = 1, .steps = 63, .last_max = 63},

    // Stops
    {.name = "stop in the even wait", .linux_program = false, .image_size = 6,
     .late_request = 3, .late_poll = 5, .trigger = Trigger::stop_in_wait, .request = 3, .poll = 2,
     .writes = "30 31 32 33", .terminal = "y30 x31 y32 x33", .events = "U F C R P D",
     .first_max = 21, .steps = 2, .last_max = 441},
    {.name = "stop in the poll that brings the request", .linux_program = false,
     .image_size = 6, .trigger = Trigger::stop_in_wait, .request = 3, .poll = 1,
     .writes = "30 31 32 33", .terminal = "y30 x31 y32 x33", .events = "U F C R P D",
     .first_max = 21, .steps = 2, .last_max = 441},
    {.name = "linux stop in the even wait", .linux_program = true, .image_size = 4,
     .silent_from = 3, .trigger = Trigger::stop_in_wait, .request = 3, .poll = 7,
     .writes = "30 31 32 33", .terminal = "y30 x31 y32 x33", .events = "U F C R D P",
     .first_max = 2, .steps = 2, .last_max = 63},
    {.name = "stop in the odd wait", .linux_program = false, .image_size = 4,
     .silent_from = 2, .trigger = Trigger::stop_in_wait, .request = 2, .poll = 3,
     .writes = "30 31", .terminal = "y30 x31", .events = "U F C R P D",
     .first_max = 14, .steps = 1, .last_max = 441},
    {.name = "stop in the wait for the last byte of an odd image", .linux_program = false,
     .image_size = 3, .silent_from = 3, .trigger = Trigger::stop_in_wait, .request = 3,
     .poll = 4, .writes = "30 31 32", .terminal = "y30 x31 y32", .events = "U F C R P D",
     .first_max = 10, .steps = 1, .last_max = 441},
    {.name = "stop in a pad wait", .linux_program = false, .image_size = 2, .silent_from = 4,
     .trigger = Trigger::stop_in_wait, .request = 4, .poll = 9, .writes = "30 31 FFx2",
     .terminal = "y30 x31", .events = "U F C R P D", .first_max = 7, .steps = 3,
     .last_max = 441},
    {.name = "stop in the last pad wait", .linux_program = true, .image_size = 0,
     .silent_from = 63, .trigger = Trigger::stop_in_wait, .request = 63, .poll = 2,
     .writes = "FFx63", .events = "U F C R D P", .first_max = 0, .steps = 63, .last_max = 63},
    {.name = "stop inside the write of an odd byte", .linux_program = false, .image_size = 4,
     .trigger = Trigger::stop_in_write, .write = 3, .writes = "30 31", .terminal = "y30 x31",
     .events = "U F C R P D", .first_max = 14, .steps = 1, .last_max = 441},
    {.name = "stop inside the write of an even byte", .linux_program = false, .image_size = 4,
     .trigger = Trigger::stop_in_write, .write = 4, .writes = "30 31 32 33",
     .terminal = "y30 x31 y32 x33", .events = "U F C R P D", .first_max = 14, .steps = 2,
     .last_max = 441},
    {.name = "stop inside the write of a pad byte", .linux_program = false, .image_size = 1,
     .trigger = Trigger::stop_in_write, .write = 4, .writes = "30 FFx2", .terminal = "y30",
     .events = "U F C R P D", .first_max = 4, .steps = 2, .last_max = 441},
    {.name = "stop in the limit's poll: the limit wins", .linux_program = false, .image_size = 2,
     .silent_from = 2, .trigger = Trigger::stop_in_wait, .request = 2, .poll = poll_limit,
     .writes = "30", .terminal = "y30", .events = "U T P D", .first_max = 7, .steps = 0,
     .last_max = 7},

    // Time-outs
    {.name = "time-out in the even wait", .linux_program = false, .image_size = 2,
     .silent_from = 1, .events = "U T P D", .first_max = 7, .last_max = 7,
     .polls = poll_limit},
    {.name = "request in the limit's poll counts as the limit", .linux_program = false,
     .image_size = 2, .late_request = 1, .late_poll = poll_limit, .events = "U T P D",
     .first_max = 7, .last_max = 7, .polls = poll_limit},
    {.name = "request one poll before the limit", .linux_program = false, .image_size = 1,
     .late_request = 1, .late_poll = poll_limit - 1, .writes = "30 FFx63", .terminal = "y30",
     .events = "U F C R P D", .first_max = 4, .steps = 63, .last_max = 441,
     .polls = poll_limit - 1 + 63},
    {.name = "time-out in the odd wait", .linux_program = false, .image_size = 4,
     .silent_from = 2, .writes = "30", .terminal = "y30", .events = "U T P D", .first_max = 14,
     .last_max = 14},
    {.name = "time-out in a pad wait", .linux_program = false, .image_size = 2,
     .silent_from = 5, .writes = "30 31 FFx2", .terminal = "y30 x31", .events = "U F T P D",
     .first_max = 7, .steps = 3, .last_max = 441},
    {.name = "linux time-out in the odd wait", .linux_program = true, .image_size = 2,
     .silent_from = 2, .writes = "30", .terminal = "y30", .events = "U T D P", .first_max = 1,
     .last_max = 1},
    {.name = "linux time-out in the last pad wait", .linux_program = true, .image_size = 0,
     .silent_from = 63, .writes = "FFx62", .events = "U F T D P", .first_max = 0, .steps = 62,
     .last_max = 63},
    {.name = "time-out with close when finished", .linux_program = false, .image_size = 0,
     .silent_from = 1, .close_when_finished = true, .events = "U F T P D X", .last_max = 441},

    // Foreign characters and a nested load
    {.name = "foreign characters are dropped and counted", .linux_program = false,
     .image_size = 2, .foreign_before = {1, 2, 3}, .writes = "30 31 FFx63",
     .terminal = "y30 x31", .events = "U F C R P D", .first_max = 7, .steps = 64,
     .last_max = 441, .polls = 65 + 3},
    {.name = "a shorter image loaded in the even wait", .linux_program = false, .image_size = 6,
     .trigger = Trigger::load_in_wait, .request = 3, .load_size = 3, .writes = "30 31 32 FFx63",
     .terminal = "y30 x31 y32", .events = "U F C R P D", .first_max = 21, .steps = 64,
     .last_max = 441},
    {.name = "an empty image loaded in the odd wait", .linux_program = true, .image_size = 4,
     .trigger = Trigger::load_in_wait, .request = 2, .load_size = 0, .writes = "30 31 FFx63",
     .terminal = "y30 x31", .events = "U F C R D P", .first_max = 2, .steps = 64,
     .last_max = 63},
    {.name = "a longer image loaded in the odd wait", .linux_program = false, .image_size = 2,
     .trigger = Trigger::load_in_wait, .request = 2, .load_size = 4,
     .writes = "30 31 A2 A3 FFx63", .terminal = "y30 x31 yA2 xA3", .events = "U F C R P D",
     .first_max = 7, .steps = 65, .last_max = 441},
};

// Each row gets a fresh rig inside one test. SCOPED_TRACE adds the row's name to any failure,
// because all rows share one test name.
TEST(UploadScenarios, Table) {
    for (const auto& c : upload_cases) {
        SCOPED_TRACE(c.name);
        WindowRig f;
        f.make(c.linux_program);
        f.firmware.silent_from = c.silent_from;
        f.firmware.late_request = c.late_request;
        f.firmware.late_poll = c.late_poll;
        f.firmware.foreign_before = c.foreign_before;
        // The image is opened before connecting. other.hex is written for every row, but only
        // load_in_wait reads it.
        const std::string path = f.open_image(image_bytes(c.image_size));
        const std::string other =
            f.files.write("other.hex", hex_text(image_bytes(c.load_size, 0xA0)));
        f.connect();
        f.fake->SetChecked(Control::CheckBoxClose, c.close_when_finished);
        f.fake->terminal = {"kept"};  // the upload adds to the terminal log, never clears it

        BootloaderWindow& win = *f.window;
        FakeWindow& fake = *f.fake;
        // While the upload runs, the button's tag is 1, so a second click on the same button acts
        // as Stop.
        auto stop = [&win] { win.ButtonStartBootloaderClick(); };
        // Guards the hook so the action is queued only once, even if the same request and poll
        // come up again.
        bool fired = false;
        if (c.trigger == Trigger::stop_in_wait || c.trigger == Trigger::load_in_wait) {
            // on_poll runs inside Firmware::answer before the reply is chosen. Here request is the
            // number of bytes written so far and poll counts reads since the last write. The row
            // is captured by value.
            f.firmware.on_poll = [&, c](long request, long poll) {
                if (fired || request != c.request || poll != c.poll) return;
                fired = true;
                // Stop clicks the button; load_in_wait swaps the image for other.hex in the middle
                // of the upload. The table shows the upload then goes on from its current position
                // in the new image.
                if (c.trigger == Trigger::stop_in_wait)
                    fake.at_next_process(stop);
                else
                    fake.at_next_process([&win, other] { win.LoadIntelHexFile(other); });
            };
        } else if (c.trigger == Trigger::stop_in_write) {
            // on_write fires once per written byte; the size test compares the running total of
            // writes, 'r' included, with c.write.
            f.port.on_write = [&, c](std::uint8_t) {
                if (static_cast<long>(f.port.written.size()) == c.write) fake.at_next_process(stop);
            };
        }
        // Clears what make, open_image and connect recorded, so the events, history and progress
        // checks see only the upload. port.written is kept, so the expected bytes begin with 'r'.
        f.clear_records();
        // Baseline for the polls check: polls made while connecting are subtracted.
        const long polls_before = f.port.polls;

        // The click goes through dispatch_event, unlike most later tests, which call handlers
        // directly. The serial-error test below shows that a thrown write error comes out as an
        // "error:" event.
        dispatch_event(fake, [&win] { win.ButtonStartBootloaderClick(); });

        // Stops and time-outs both cut the byte list short; pad bytes appear only when the image
        // phase completed.
        EXPECT_EQ(f.written(), parse_writes(c.writes));
        std::vector<std::string> terminal{"kept"};
        for (auto& line : parse_terminal(c.terminal)) terminal.push_back(line);
        EXPECT_EQ(fake.terminal, terminal);

        // Only the two stop triggers give the "aborted" text. Time-out rows have no R token, so
        // the "finished" text is never used for them.
        const bool finished = c.trigger != Trigger::stop_in_wait && c.trigger != Trigger::stop_in_write;
        const std::string content = finished ? "Uploading program has finished." : "Uploading program was aborted.";
        const std::string expanded = "Uploading program \"" + path + "\"" +
                                     (finished ? " has finished with success." : " was aborted.");
        std::vector<std::string> events;
        std::istringstream in(c.events);
        std::string token;
        while (in >> token) {
            // Letters map to exact event strings; an unknown letter adds nothing, which would show
            // up as a length mismatch.
            switch (token[0]) {
                case 'U': events.push_back("history: Uploading..."); break;
                case 'F': events.push_back("history: Finishing..."); break;
                case 'C': events.push_back("history: Completed successfully."); break;
                case 'T': events.push_back("history: Error: Timeout waiting for MCU."); break;
                case 'D': events.push_back("history: Disconnected."); break;
                case 'P': events.push_back("port closed"); break;
                case 'X': events.push_back("close"); break;
                // Linux reports with two message events, the short text then the long one. Windows
                // uses one task event that joins both texts with " | ".
                case 'R':
                    if (c.linux_program) {
                        events.push_back("message: " + content);
                        events.push_back("message: " + expanded);
                    } else {
                        events.push_back("task: " + content + " | " + expanded);
                    }
                    break;
            }
        }
        EXPECT_EQ(fake.events, events);

        // ASSERT rather than EXPECT, so front() is never called on an empty list.
        ASSERT_FALSE(fake.progress_max_set.empty());
        EXPECT_EQ(fake.progress_max_set.front(), c.first_max);
        EXPECT_EQ(fake.progress_steps, c.steps);
        EXPECT_EQ(fake.progress_max, c.last_max);
        // Whatever the outcome, the position ends at 0 while the maximum keeps its last value.
        EXPECT_EQ(fake.progress_position, 0);
        // For example, the foreign-characters row expects 65 requests each answered at its first
        // poll, plus one extra poll for each of the three requests preceded by a 'q', giving 68.
        if (c.polls >= 0) {
            EXPECT_EQ(f.port.polls - polls_before, c.polls);
        }

        // Back to idle, whatever the outcome.
        EXPECT_FALSE(f.port.open);
        // Every outcome, including a time-out, disconnects and closes the port.
        EXPECT_FALSE(win.Connected());
        // Tag 0 means the next click starts an upload instead of stopping one.
        EXPECT_EQ(fake.GetTag(Control::ButtonStartBootloader), 0);
        EXPECT_EQ(fake.GetCaption(Control::ButtonStartBootloader),
                  c.linux_program ? "Begin upload" : "Begin uploading");
        EXPECT_EQ(fake.GetCaption(Control::ButtonConnect), "Connect");
        // The third control that the upload locks is the port combo box on Linux and the set-up
        // button on Windows.
        for (Control ctl : {Control::ButtonConnect, Control::ButtonOpenHex,
                            c.linux_program ? Control::ComboBox_Port : Control::ButtonSetupPort})
            EXPECT_TRUE(fake.IsEnabled(ctl));
    }
}

// Runs each test once per program. SetUp replaces the Linux port text that make chose.
class UploadTest : public WindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        make(GetParam());
        if (linux_) fake->port_text = "/dev/ttyS0";
    }
    // The caption the start button shows while an upload runs.
    std::string stop_caption() const { return linux_ ? "Stop upload" : "Stop uploading"; }
    Control third() const { return linux_ ? Control::ComboBox_Port : Control::ButtonSetupPort; }
};

// Turns the bool parameter into readable test names.
INSTANTIATE_TEST_SUITE_P(BothPrograms, UploadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linux" : "Windows"; });

// Samples the controls in the middle of the upload and checks how a stop sends the remaining pair
// of bytes.
TEST_P(UploadTest, RunningStateAndTheStopClick) {
    open_image(image_bytes(4));
    connect();
    struct Seen {
        int tag;
        std::string caption;
        bool connect, open, third, upload;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        seen.push_back({fake->GetTag(Control::ButtonStartBootloader),
                        fake->GetCaption(Control::ButtonStartBootloader),
                        fake->IsEnabled(Control::ButtonConnect), fake->IsEnabled(Control::ButtonOpenHex),
                        fake->IsEnabled(third()), fake->IsEnabled(Control::ButtonStartBootloader)});
    };
    // Request 3 never comes, so the upload stays in that wait until the stop queued at poll 2 ends
    // it.
    firmware.silent_from = 3;
    firmware.on_poll = [&](long request, long poll) {
        if (request != 3) return;
        // Poll 1 of request 3's wait is the snapshot taken while running: tag 1, the Stop caption,
        // the other three controls locked, and the start button left enabled so it can be clicked
        // to stop.
        if (poll == 1) look();
        if (poll == 2) fake->at_next_process([&] { window->ButtonStartBootloaderClick(); });
        if (poll == 3) look();  // never: the stopped wait makes no further read
    };
    window->ButtonStartBootloaderClick();
    // A single snapshot proves that the stopped wait made no third poll.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 1);
    EXPECT_EQ(seen[0].caption, stop_caption());
    EXPECT_FALSE(seen[0].connect || seen[0].open || seen[0].third);
    EXPECT_TRUE(seen[0].upload);
    // The even byte in hand goes out after the two polls of its wait, its partner at once,
    // without a poll for its "x".
    ASSERT_EQ(port.written.size(), 5u);
    // Index 2 is 0x31 and index 3 is 0x32. The stamped poll counts show 0x32 leaving two polls
    // after 0x31, and 0x33 leaving with no poll in between.
    EXPECT_EQ(port.written[3].poll, port.written[2].poll + 2);
    EXPECT_EQ(port.written[4].poll, port.written[3].poll);
}

// Recreates by hand the state a serial error leaves behind: tag 1 and the three controls locked,
// with no upload loop running.
TEST_P(UploadTest, StopClickAloneUnlocksWithoutLogging) {
    // The state a serial error leaves: marked running, controls locked.
    open_image(image_bytes(2));
    connect();
    fake->SetTag(Control::ButtonStartBootloader, 1);
    for (Control c : {Control::ButtonConnect, third(), Control::ButtonOpenHex}) fake->SetEnabled(c, false);
    clear_records();
    window->ButtonStartBootloaderClick();
    // The click unlocks the controls and resets the tag, but adds no history, report or port
    // event, and the port stays open.
    EXPECT_TRUE(fake->events.empty());
    EXPECT_EQ(fake->GetTag(Control::ButtonStartBootloader), 0);
    for (Control c : {Control::ButtonConnect, third(), Control::ButtonOpenHex}) EXPECT_TRUE(fake->IsEnabled(c));
    EXPECT_TRUE(port.open);
    // Only the 'r' that the table's expected writes also start with; no image byte goes out.
    EXPECT_EQ(written().size(), 1u);
}

TEST_P(UploadTest, SerialErrorLeavesTheRunningStateForStopAndDisconnect) {
    open_image(image_bytes(4));
    connect();
    // The third write throws, so the upload stops after 'r' and 0x30.
    port.fail_write_at = 3;  // "r", the first image byte, then this one
    clear_records();
    dispatch_event(*fake, [this] { window->ButtonStartBootloaderClick(); });
    // The error is logged by dispatch_event; no time-out, report or disconnect follows.
    EXPECT_THAT(fake->events, ElementsAre("history: Uploading...", "error: write: device gone"));
    EXPECT_EQ(fake->GetTag(Control::ButtonStartBootloader), 1);
    EXPECT_EQ(fake->GetCaption(Control::ButtonStartBootloader), stop_caption());
    EXPECT_FALSE(fake->IsEnabled(Control::ButtonConnect));
    EXPECT_TRUE(port.open);
    // The tag left at 1 makes this click the Stop path, which unlocks the controls.
    window->ButtonStartBootloaderClick();  // Stop mends the buttons
    EXPECT_EQ(fake->GetTag(Control::ButtonStartBootloader), 0);
    EXPECT_TRUE(fake->IsEnabled(Control::ButtonConnect));
}

// A stop, then a further click two process calls later, must not start a second upload.
TEST_P(UploadTest, ClickAfterAStopStartsNoSecondUpload) {
    open_image(image_bytes(2));
    connect();
    firmware.silent_from = 2;
    // Request 2 never comes, so the first poll 2 falls in its wait. The hook queues both clicks at
    // that point, and after the stop no more polls happen.
    firmware.on_poll = [&](long, long poll) {
        if (poll == 2) {
            fake->at_next_process([&] { window->ButtonStartBootloaderClick(); });  // Stop
            fake->at_process(fake->process_calls + 2, [&] { window->ButtonStartBootloaderClick(); });
        }
    };
    clear_records();
    window->ButtonStartBootloaderClick();
    // Exactly one upload began, and it ended after 'r', 0x30 and 0x31.
    EXPECT_EQ(std::count(fake->history.begin(), fake->history.end(), "Uploading..."), 1);
    EXPECT_EQ(written(), (std::vector<std::uint8_t>{'r', 0x30, 0x31}));
}

// The Windows window checks both the connection and the file and reports each one missing. The
// Linux window only checks the connection and uploads even with no file.
TEST(UploadRefusals, Table) {
    struct Case {
        const char* name;
        bool linux_program;
        bool connected;
        bool file_opened;
        std::vector<std::string> lines;  // empty: the upload starts
    };
    const Case cases[] = {
        {"windows: neither", false, false, false, {"Error: Connect first.", "Error: Load HEX file first."}},
        {"windows: not connected", false, false, true, {"Error: Connect first."}},
        {"windows: no file", false, true, false, {"Error: Load HEX file first."}},
        {"windows: both", false, true, true, {}},
        {"linux: not connected", true, false, false, {"Error: Connect first."}},
        {"linux: no file is no refusal", true, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig f;
        f.make(c.linux_program);
        f.fake->port_text = "/dev/ttyS0";
        if (c.file_opened) f.open_image(image_bytes(1));
        if (c.connected) f.connect();
        // A refused click keeps tag 1, which shows the checks run before the tag is tested. An
        // accepted click with tag 1 only stops, so the test clicks twice.
        f.fake->SetTag(Control::ButtonStartBootloader, 1);  // refusals come before a Stop
        f.clear_records();
        // Makes the started upload time out at once, so the second click returns quickly.
        f.firmware.silent_from = 1;  // a started upload times out at once
        f.window->ButtonStartBootloaderClick();
        if (c.lines.empty()) {
            // Tag 1 made it a Stop click; a second click starts it.
            f.window->ButtonStartBootloaderClick();
            ASSERT_FALSE(f.fake->history.empty());
            EXPECT_EQ(f.fake->history.front(), "Uploading...");
        } else {
            EXPECT_EQ(f.fake->history, c.lines);
            EXPECT_EQ(f.fake->GetTag(Control::ButtonStartBootloader), 1);
        }
    }
}

// Opening a file that fails its checksum gives a warning but still counts as an open file. The
// upload then sends only the 63 pad bytes after 'r'.
TEST(UploadRefusals, FileFailingItsChecksumStillCountsAsOpened) {
    WindowRig f;
    f.make(false);
    const std::string path = f.files.write("bad.hex", ":0100000030CE\r\n");
    f.fake->open_dialog_results.push_back(path);
    f.window->ButtonOpenHexClick();
    ASSERT_EQ(f.fake->events.front().rfind("warning: CRC check failed.", 0), 0u);
    f.connect();
    f.clear_records();
    f.window->ButtonStartBootloaderClick();
    EXPECT_EQ(f.fake->history.front(), "Uploading...");
    EXPECT_EQ(f.written(), parse_writes("FFx63"));
}

// A file dropped on the window is opened, but the report quotes an empty name, as no path came
// from the open dialog.
TEST(UploadReport, NamesTheDialogsFileNotTheDroppedOne) {
    WindowRig f;
    f.make(false);
    const std::string dropped = f.files.write("dropped.hex", hex_text(image_bytes(1)));
    f.fake->drops[7] = {dropped};
    f.tessel->WMDropFiles(7);
    f.connect();
    f.window->ButtonStartBootloaderClick();
    EXPECT_THAT(f.fake->events, ::testing::Contains("task: Uploading program has finished. | "
                                                    "Uploading program \"\" has finished with success."));
}

}  // namespace
}  // namespace flintwise::testing
