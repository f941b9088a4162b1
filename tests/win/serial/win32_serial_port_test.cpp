// Tests of the Win32 serial port on real COM ports that wine_serial_peer links to ptys and serves.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/serial/win32_serial_port.h"

namespace flintwise {
namespace {

// One bound shared by every polling helper and by Watchdog, so a peer that never answers fails or
// ends the run after 30 s instead of hanging it.
constexpr DWORD wait_limit_ms = 30000;
// A message id in the WM_APP range, so it cannot clash with the system messages that proc passes
// on to DefWindowProcA.
constexpr UINT serial_event_message = WM_APP + 1;

// The ports the peer serves, in the order it was given them.
std::vector<std::string> test_ports() {
    // Empty entries are skipped, so "COM3,,COM12," gives {"COM3", "COM12"}, and an unset variable
    // gives an empty list.
    std::vector<std::string> ports;
    const char* env = std::getenv("FLINTWISE_TEST_PORTS");
    std::stringstream list(env != nullptr ? env : "");
    for (std::string p; std::getline(list, p, ',');)
        if (!p.empty()) ports.push_back(p);
    return ports;
}

// An empty result stands for "no peer", which REQUIRE_PEER tests for.
std::string first_port() {
    auto ports = test_ports();
    return ports.empty() ? std::string() : ports.front();
}

// This is a macro, not a function, because GTEST_SKIP returns from the function it is written in
// and must end the test body itself. The do/while(0) lets it stand as a single statement.
#define REQUIRE_PEER()                                                             \
    do {                                                                           \
        if (first_port().empty()) GTEST_SKIP() << "no port served by the peer"; \
    } while (0)

// 8N1 with no flow control, so that every byte value passes the line untouched.
LineSettings plain_settings() {
    // Only speed and flow control are set. Every other field keeps the LineSettings default.
    LineSettings s;
    s.baud_rate = BaudRate::br115200;
    apply_flow_control_kind(s.flow, FlowControlKind::fcNone);
    return s;
}

void send(SerialPort& port, const std::string& text) {
    // Write takes raw bytes, so the chars of the string are passed as uint8_t without conversion.
    port.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Reads n bytes by polling, the way the handlers read; fails the test when they do not come.
std::string receive(SerialPort& port, std::size_t n) {
    std::string got;
    DWORD start = GetTickCount();
    // The unsigned DWORD difference stays correct across a GetTickCount wrap. The loop sleeps only
    // when a poll finds nothing, so a burst of bytes drains at full speed.
    while (got.size() < n && GetTickCount() - start < wait_limit_ms) {
        if (auto b = port.ReadByte(0))
            got.push_back(static_cast<char>(*b));
        else
            Sleep(1);
    }
    // EXPECT rather than ASSERT lets the caller go on with the partial string. Callers that index
    // into it check the size first.
    EXPECT_EQ(got.size(), n) << "the peer's answer did not come";
    return got;
}

// Returns the bytes before the first '\n', without the newline. On timeout it records a failure
// and returns what came.
std::string receive_line(SerialPort& port) {
    std::string got;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < wait_limit_ms) {
        auto b = port.ReadByte(0);
        if (!b) {
            Sleep(1);
            continue;
        }
        if (*b == '\n') return got;
        got.push_back(static_cast<char>(*b));
    }
    ADD_FAILURE() << "no line from the peer; so far: " << got;
    return got;
}

template <typename Pred>
bool wait_until(Pred pred) {
    DWORD start = GetTickCount();
    while (!pred()) {
        if (GetTickCount() - start > wait_limit_ms) return false;
        Sleep(1);
    }
    return true;
}

// Ends the program with a message when a step that must return hangs instead.
class Watchdog {
public:
    // The thread waits on done_ for up to wait_limit_ms. A hung call leaves the test thread stuck
    // where gtest cannot fail it, so the only way out is ExitProcess with code 3, which skips all
    // destructors.
    explicit Watchdog(const char* what) : what_(what), thread_([this] {
        if (WaitForSingleObject(done_, wait_limit_ms) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "HANG: %s did not return within %lu ms\n", what_,
                         static_cast<unsigned long>(wait_limit_ms));
            std::fflush(stderr);
            ExitProcess(3);
        }
    }) {}
    // Signalling before join lets the watchdog thread leave its wait at once. The guarded step is
    // whatever runs between construction and the end of the guard's scope.
    ~Watchdog() {
        SetEvent(done_);
        thread_.join();
        CloseHandle(done_);
    }

private:
    const char* what_;
    // Manual-reset and unsignalled at first. It is declared before thread_, and members are
    // initialised in declaration order, so the event exists before the thread's lambda waits on
    // it.
    HANDLE done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
};

// ---- Opening, settings and data

struct SettingsCase {
    const char* label;
    BaudRate rate;
    StopBits stop;
    FlowControlKind flow;
    // The exact line the peer sends back when it receives "T".
    const char* on_the_line;  // what the pty reports
};

class SerialLineSettings : public ::testing::TestWithParam<SettingsCase> {};

// Opens with the case's speed, stop bits and flow control, sends "T", and compares the line the
// peer answers with to the expected termios summary.
TEST_P(SerialLineSettings, ReachTheLine) {
    REQUIRE_PEER();
    const SettingsCase& c = GetParam();
    LineSettings s;
    s.baud_rate = c.rate;
    s.stop_bits = c.stop;
    apply_flow_control_kind(s.flow, c.flow);
    Win32SerialPort port;
    port.Open(first_port(), s);
    ASSERT_TRUE(port.IsOpen());
    send(port, "T");
    EXPECT_EQ(receive_line(port), c.on_the_line);
}

// A pty keeps the speed, stop bits and flow control it is given; it always reports 8 data bits
// and no parity, so those are not visible here.
const SettingsCase settings_cases[] = {
    {"plain115200", BaudRate::br115200, StopBits::sbOneStopBit, FlowControlKind::fcNone, "115200 CS8"},
    {"software9600", BaudRate::br9600, StopBits::sbOneStopBit, FlowControlKind::fcSoftware, "9600 CS8 IXON IXOFF"},
    {"hardware57600", BaudRate::br57600, StopBits::sbOneStopBit, FlowControlKind::fcHardware, "57600 CS8 CRTSCTS"},
    {"twoStop19200", BaudRate::br19200, StopBits::sbTwoStopBits, FlowControlKind::fcNone, "19200 CS8 CSTOPB"},
    {"design300", BaudRate::br300, StopBits::sbOneStopBit, FlowControlKind::fcSoftware, "300 CS8 IXON IXOFF"},
};
// The name generator uses each label as the test name, so labels must be unique and alphanumeric,
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(SerialLine, SerialLineSettings, ::testing::ValuesIn(settings_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SerialLine, ReadWithNothingWaitingReturnsNothing) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    // A quiet line must give nothing on each of 200 zero-timeout polls, not a spurious byte.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(port.ReadByte(0), std::nullopt) << "poll " << i;
    EXPECT_FALSE(port.InputWaiting());
}

TEST(SerialLine, AllByteValuesPassBothWays) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    // The peer answers "P" plus the 256 values with 'K' and the same values reversed. Traced:
    // back[1] must be 255 and back[256] must be 0.
    std::string out = "P";
    for (int i = 0; i < 256; ++i) out.push_back(static_cast<char>(i));
    send(port, out);
    std::string back = receive(port, 257);
    ASSERT_EQ(back.size(), 257u);
    EXPECT_EQ(back[0], 'K') << "the peer did not receive 0..255 exactly";
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(static_cast<unsigned char>(back[1 + i]), 255 - i) << "byte " << i;
    // Nothing may follow the 257 bytes of the answer.
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
}

TEST(SerialLine, OneByteWritesArriveInOrder) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    const std::uint8_t p = 'P';
    // The same exchange, but as 257 separate one-byte writes. Only the 'K' is checked, which
    // confirms the peer saw 0..255 in order.
    port.Write(&p, 1);
    for (int i = 0; i < 256; ++i) {
        auto b = static_cast<std::uint8_t>(i);
        port.Write(&b, 1);
    }
    EXPECT_EQ(receive(port, 257)[0], 'K');
}

TEST(SerialLine, ReadWithTimeoutTakesALateByte) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    send(port, "D");  // 'd' comes 300 ms later
    // The 10 s timeout is far longer than the peer's delay, so a correct wait returns the 'd' well
    // before it ends.
    EXPECT_EQ(port.ReadByte(10000), std::optional<std::uint8_t>('d'));
    // The next read must not keep the waiting meaning: asked again with 0, it finds nothing
    // while the next late answer is still on its way.
    send(port, "D");
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
    EXPECT_EQ(port.ReadByte(10000), std::optional<std::uint8_t>('d'));
}

// Here the byte is already queued before the timed read, so ReadByte(10000) must return it at
// once. The 50 ms read after it must then come back empty.
TEST(SerialLine, ReadWithTimeoutTakesAByteThatWaits) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    send(port, "A");
    ASSERT_TRUE(wait_until([&] { return port.InputWaiting(); }));
    EXPECT_EQ(port.ReadByte(10000), std::optional<std::uint8_t>('a'));
    EXPECT_EQ(port.ReadByte(50), std::nullopt);
}

TEST(SerialLine, InputWaitingFollowsTheQueue) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    EXPECT_FALSE(port.InputWaiting());
    // After one 'n' is read, the other 15 arrive on their own schedule, so the test waits for
    // InputWaiting before reading them.
    send(port, "N");  // 16 bytes 'n'
    ASSERT_EQ(receive(port, 1), "n");
    ASSERT_TRUE(wait_until([&] { return port.InputWaiting(); }));
    EXPECT_EQ(receive(port, 15), std::string(15, 'n'));
    EXPECT_FALSE(port.InputWaiting());
}

TEST(SerialLine, PurgeDiscardsWhatWaits) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    send(port, "N");
    ASSERT_TRUE(wait_until([&] { return port.InputWaiting(); }));
    // Without this pause, bytes still on their way could land after Purge and make InputWaiting
    // true again.
    Sleep(200);  // let the rest of the 16 bytes land too
    port.Purge();
    EXPECT_FALSE(port.InputWaiting());
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
    send(port, "A");  // the line still works
    EXPECT_EQ(receive(port, 1), "a");
}

TEST(SerialLine, OpenDiscardsWhatWaited) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    send(port, "N");
    ASSERT_TRUE(wait_until([&] { return port.InputWaiting(); }));
    Sleep(200);
    // The second Open on the same object must drop the 16 queued bytes along with the old handle.
    port.Open(first_port(), plain_settings());  // an open port is closed and opened again
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
}

TEST(SerialLine, CloseAndOpenAgain) {
    REQUIRE_PEER();
    Win32SerialPort port;
    EXPECT_FALSE(port.IsOpen());
    // Close on a never-opened port must not throw. Each round also closes twice.
    port.Close();  // closing a closed port does nothing
    for (int round = 0; round < 3; ++round) {
        port.Open(first_port(), plain_settings());
        ASSERT_TRUE(port.IsOpen());
        send(port, "A");
        EXPECT_EQ(receive(port, 1), "a") << "round " << round;
        port.Close();
        EXPECT_FALSE(port.IsOpen());
        port.Close();
    }
}

TEST(SerialLine, PortIsForOneOpenerAtATime) {
    REQUIRE_PEER();
    Win32SerialPort first, second;
    first.Open(first_port(), plain_settings());
    try {
        second.Open(first_port(), plain_settings());
        ADD_FAILURE() << "a second open of " << first_port() << " succeeded";
    } catch (const SerialError& e) {
        // rfind(x, 0) == 0 is a starts-with test: the message must begin with "<port>: ".
        EXPECT_EQ(std::string(e.what()).rfind(first_port() + ": ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(second.IsOpen());
    send(first, "A");
    // The refused second open must leave the first opener's line working.
    EXPECT_EQ(receive(first, 1), "a");
    first.Close();
    second.Open(first_port(), plain_settings());  // free again once closed
    EXPECT_TRUE(second.IsOpen());
}

TEST(SerialLine, RefusedSettingsLeaveThePortClosed) {
    REQUIRE_PEER();
    LineSettings s = plain_settings();
    // A custom speed of 0 must make Open throw. The follow-up Open shows that the handle was
    // released.
    s.baud_rate = BaudRate::brCustom;
    s.custom_baud = 0;
    Win32SerialPort port;
    EXPECT_THROW(port.Open(first_port(), s), SerialError);
    EXPECT_FALSE(port.IsOpen());
    port.Open(first_port(), plain_settings());  // the failed open did not keep the port
    EXPECT_TRUE(port.IsOpen());
}

// No peer is needed, since no port is opened. Every data call must throw SerialError, but
// InputWaiting answers false instead.
TEST(SerialOpen, CallsOnAClosedPortRaise) {
    Win32SerialPort port;
    std::uint8_t b = 0;
    EXPECT_THROW(port.ReadByte(0), SerialError);
    EXPECT_THROW(port.Write(&b, 1), SerialError);
    EXPECT_THROW(port.Purge(), SerialError);
    EXPECT_FALSE(port.InputWaiting());
}

TEST(SerialOpen, MissingPortRaisesWithItsNameAndTheReason) {
    // Each name must fail with a one-line message of the form "<name>: <reason>", where the reason
    // is not empty.
    for (const char* name : {"COM77", "COM213", "NOSUCHPORT"}) {
        Win32SerialPort port;
        try {
            port.Open(name, plain_settings());
            ADD_FAILURE() << name << " opened";
        } catch (const SerialError& e) {
            std::string text = e.what();
            std::string head = std::string(name) + ": ";
            EXPECT_EQ(text.rfind(head, 0), 0u) << text;
            EXPECT_GT(text.size(), head.size()) << "no reason in: " << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        }
        EXPECT_FALSE(port.IsOpen());
    }
}

// ---- The event thread

TEST(SerialEvents, SinkHearsReceivedCharactersAndEmptyTransmitter) {
    REQUIRE_PEER();
    // These are atomic because the sink runs on the port's event thread while the test thread
    // reads them.
    std::atomic<unsigned> seen{0};
    std::atomic<int> calls{0};
    Win32SerialPort port([&](unsigned events) {
        seen |= events;
        ++calls;
    });
    port.Open(first_port(), plain_settings());
    // A quiet start first: a driver that cannot wait for comm events has given up by then, and
    // the events must still come, for every exchange.
    Sleep(300);
    EXPECT_EQ(calls, 0) << "events on a quiet line";
    for (int round = 0; round < 3; ++round) {
        // Resetting seen each round keeps events from an earlier round from satisfying the waits.
        seen = 0;
        send(port, "A");
        EXPECT_TRUE(wait_until([&] { return (seen & serial_event_rx_char) != 0; }))
            << "no received-character event in round " << round;
        EXPECT_TRUE(wait_until([&] { return (seen & serial_event_tx_empty) != 0; }))
            << "no transmit-empty event in round " << round;
        EXPECT_EQ(receive(port, 1), "a");
    }
    port.Close();
    // After Close, a second port on the same COM name exchanges a byte, and the first port's sink
    // must not be called again.
    int after_close = calls;
    {
        Win32SerialPort other;  // the closed port's thread reports nothing more
        other.Open(first_port(), plain_settings());
        send(other, "A");
        EXPECT_EQ(receive(other, 1), "a");
    }
    EXPECT_EQ(calls, after_close);
}

// A window of the test thread that takes the sink's events the way the program's window does:
// by SendMessage from the event thread.
struct EventWindow {
    // GWLP_USERDATA holds the EventWindow pointer stored by the constructor, and wp carries the
    // event mask. Only serial_event_message is read from it.
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == serial_event_message) {
            auto* self = reinterpret_cast<EventWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
            ++self->handled;
            if (self->on_event) self->on_event(static_cast<unsigned>(wp));
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    EventWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FlintwiseSerialEventTest";
        // A second registration of the same class in one process fails. The result is ignored, so
        // later EventWindow objects reuse the class already registered.
        RegisterClassA(&wc);
        // HWND_MESSAGE makes a message-only window that belongs to this thread. A SendMessageA to
        // it from another thread blocks until this thread takes messages.
        hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
        // Messages arriving before this call still find USERDATA at 0. proc only reads it for
        // serial_event_message, which cannot come that early.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~EventWindow() { DestroyWindow(hwnd); }
    SerialEventSink sink() {
        // The sink copies the HWND, not this, so it does not hold a pointer to the EventWindow
        // object.
        HWND target = hwnd;
        return [target](unsigned events) { SendMessageA(target, serial_event_message, events, 0); };
    }
    // Dispatches this thread's messages until pred holds.
    template <typename Pred>
    bool pump_until(Pred pred) {
        DWORD start = GetTickCount();
        while (!pred()) {
            if (GetTickCount() - start > wait_limit_ms) return false;
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(1);
        }
        return true;
    }
    HWND hwnd = nullptr;
    int handled = 0;
    // Runs inside proc on the window's thread, while the event thread waits in SendMessageA.
    std::function<void(unsigned)> on_event;
};

// The test thread does not pump, so after the byte arrives the event thread stays blocked in the
// sink's SendMessageA. Close must still return, and the watchdog ends the run if it does not.
TEST(SerialEvents, CloseReturnsWhileTheSinkWaitsForThisThread) {
    REQUIRE_PEER();
    EventWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    Win32SerialPort port(window.sink());
    port.Open(first_port(), plain_settings());
    send(port, "A");
    // This thread does not handle messages now, so the event thread stays blocked in the sink.
    ASSERT_TRUE(wait_until([&] { return port.InputWaiting(); }));
    Sleep(200);
    {
        Watchdog guard("Close with the sink blocked");
        port.Close();
    }
    EXPECT_FALSE(port.IsOpen());
    // The port must open and work normally again after a Close made while the sink was blocked.
    port.Open(first_port(), plain_settings());
    send(port, "A");
    EXPECT_EQ(receive(port, 1), "a");
}

TEST(SerialEvents, CloseFromInsideTheSinkCall) {
    REQUIRE_PEER();
    EventWindow window;
    Win32SerialPort port(window.sink());
    bool closed_inside = false;
    // Close runs on the window thread while the event thread waits for this very call to return.
    // The IsOpen check skips events dispatched after the close. closed_inside is set only once
    // Close has returned.
    window.on_event = [&](unsigned) {
        if (!port.IsOpen()) return;
        Watchdog guard("Close inside the sink's own call");
        port.Close();  // a Disconnect click handled inside a lamp notification
        closed_inside = true;
    };
    port.Open(first_port(), plain_settings());
    send(port, "A");
    ASSERT_TRUE(window.pump_until([&] { return closed_inside; })) << "the sink never ran";
    EXPECT_FALSE(port.IsOpen());
    port.Open(first_port(), plain_settings());
    send(port, "A");
    EXPECT_EQ(receive(port, 1), "a");
    port.Close();
}

TEST(SerialEvents, DestroyingAnOpenPortEndsItsThread) {
    REQUIRE_PEER();
    for (int round = 0; round < 3; ++round) {
        EventWindow window;
        {
            Win32SerialPort port(window.sink());
            port.Open(first_port(), plain_settings());
            send(port, "A");
            ASSERT_TRUE(window.pump_until([&] { return window.handled > 0; }));
            Watchdog guard("destroying an open port");
        }
        // Dispatches anything still queued for this round's window before the window is destroyed.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

// ---- A device that stops taking bytes

TEST(SerialStall, AWriteThatCannotFinishRaises) {
    REQUIRE_PEER();
    LineSettings settings = plain_settings();
    // The whole write is allowed 300 ms whatever its length, since the per-byte multiplier is 0.
    settings.write_total_multiplier_ms = 0;
    settings.write_total_constant_ms = 300;
    Win32SerialPort port;
    port.Open(first_port(), settings);
    send(port, "S");
    Sleep(200);  // the peer has taken the S before the flood
    // 1 << 20 is 1,048,576 bytes of 0x55. The message must begin "<port>: the write timed out, ".
    const std::vector<std::uint8_t> flood(1 << 20, 0x55);
    std::string text;
    {
        Watchdog guard("a write to a line that takes nothing");
        try {
            port.Write(flood.data(), flood.size());
        } catch (const SerialError& e) {
            text = e.what();
        }
    }
    EXPECT_EQ(text.rfind(first_port() + ": the write timed out, ", 0), 0u) << "text: " << text;
    port.Close();
}

// ---- A device that goes away

TEST(SerialVanish, ReadRaisesOnceTheDeviceIsGone) {
    REQUIRE_PEER();
    Win32SerialPort port;
    port.Open(first_port(), plain_settings());
    send(port, "V");
    bool raised = false;
    DWORD start = GetTickCount();
    // Each poll gets its own watchdog, because every read must return or throw. An empty result
    // cannot be told apart from a quiet line, so polling goes on until wait_limit_ms.
    while (!raised && GetTickCount() - start < wait_limit_ms) {
        Watchdog guard("a read of a vanished device");
        try {
            port.ReadByte(0);
        } catch (const SerialError& e) {
            raised = true;
            EXPECT_EQ(std::string(e.what()).rfind(first_port() + ": ", 0), 0u) << e.what();
        }
    }
    EXPECT_TRUE(raised) << "a vanished device looked like a quiet line";
    std::uint8_t b = 'A';
    // Once the device is gone, writes must throw as well. Close must still succeed and mark the
    // port closed.
    EXPECT_THROW(port.Write(&b, 1), SerialError);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

// ---- The port list

bool less_ignoring_case(const std::string& a, const std::string& b) {
    // Orders names without regard to case, to match the order the list is expected to use.
    return _stricmp(a.c_str(), b.c_str()) < 0;
}

TEST(SerialPortList, HoldsTheLinkedPortsSortedWithoutRegardToCase) {
    auto ports = test_ports();
    // The test needs two ports. Every served port must appear, the list must be sorted, and no
    // exact duplicate may sit next to another.
    if (ports.size() < 2) GTEST_SKIP() << "needs two ports served by the peer";
    auto listed = list_serial_ports();
    std::string shown;
    for (const auto& p : listed) shown += p + " ";
    for (const auto& p : ports)
        EXPECT_NE(std::find(listed.begin(), listed.end(), p), listed.end()) << p << " not in: " << shown;
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), less_ignoring_case)) << shown;
    EXPECT_TRUE(std::adjacent_find(listed.begin(), listed.end()) == listed.end()) << shown;
}

// A port name the ANSI code page lacks ("COMō9") must come through as itself: read in ANSI it
// arrives as the look-alike "COMo9", which may be another port.
TEST(SerialPortList, NamesBeyondTheCodePageComeThroughWhole) {
    HKEY key = nullptr;
    // A volatile key is not kept across a restart. Creating it needs write access to HKLM.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The "9" is a separate literal so that the hex escape ends after 014D. The name is five
    // characters, so the stored size is (5 + 1) * 2 = 12 bytes, including the terminator.
    const std::wstring name = L"COM\x014D" L"9";
    ASSERT_EQ(RegSetValueExW(key, L"\\Device\\FlintwiseTest", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const auto listed = list_serial_ports();
    // The value is removed before any expectation is checked, so a failed check does not leave it
    // in the registry.
    RegDeleteValueW(key, L"\\Device\\FlintwiseTest");
    RegCloseKey(key);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "COM\xC5\x8D" "9"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "COMo9"), listed.end());
}

TEST(SerialPortList, PortsAboveNineOpen) {
    for (const auto& p : test_ports()) {
        // Names of four characters, COM1 to COM9, are skipped. Only the first longer name is
        // opened, and the test then returns.
        if (p.size() < 5) continue;  // COM1 to COM9
        Win32SerialPort port;
        port.Open(p, plain_settings());
        send(port, "A");
        EXPECT_EQ(receive(port, 1), "a") << p;
        return;
    }
    GTEST_SKIP() << "no port above COM9 served by the peer";
}

}  // namespace
}  // namespace flintwise
