// Tests of the POSIX serial port against a pty made by the test itself.
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>

#include <numeric>

#include "tests/posix_serial/posix_serial_fixtures.h"

namespace flintwise::test {
namespace {

using std::chrono::steady_clock;

// Tests PosixSerialPort against a pseudo-terminal created for each test, opening the slave path
// while the test keeps the master. The termios settings the port applies are read back by opening
// the slave again, and bytes are exchanged through the master with the bounded helpers. The tests
// cover rate and line settings, refused rates and devices with their messages, errors from a
// closed port and from a vanished peer, purging, exclusive holding, reopening, and the write
// time-out. Because gtest builds a new fixture for each test, every test starts with its own pty
// and an unopened port.
class PosixSerialPortTest : public ::testing::Test {
protected:
    // No slave held by the test: the port is the pty's only user, as a real device's would be.
    sim::PtyPair pty{false};
    PosixSerialPort port;

    // Terminal attributes belong to the device, so a second descriptor sees what the port set. It
    // is opened nonblocking and without becoming a controlling terminal. On failure the zeroed
    // struct is returned after the EXPECT has recorded the failure.
    termios SlaveTermios() {
        termios t{};
        const int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0) << pty.slave_path();
        if (fd >= 0) {
            EXPECT_EQ(::tcgetattr(fd, &t), 0);
            ::close(fd);
        }
        return t;
    }

    // Returns TIOCGEXCL as read through a new descriptor: 1 while exclusive mode is set, 0 when it
    // is not, and -1 when the open fails.
    int ExclusiveMark() {
        const int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int mark = -1;
        if (fd >= 0) {
            ::ioctl(fd, TIOCGEXCL, &mark);
            ::close(fd);
        }
        return mark;
    }
};

// Pairs a rate in bits per second with the termios speed constant it must map to.
struct RateCase {
    int bits_per_second;
    speed_t constant;
};

class PosixSerialRateTest : public PosixSerialPortTest, public ::testing::WithParamInterface<RateCase> {};

// Checks the rate in both directions and that the port leaves the line raw. The masks cover no
// parity, one stop bit, no hardware or software flow control, no input translation, no canonical
// mode, echo or signals, and no output processing. With VMIN and VTIME at 0 a read returns at once
// with whatever is there, so ReadByte's waiting must come from elsewhere.
TEST_P(PosixSerialRateTest, OpenAppliesRateAndRawEightNOne) {
    port.Open(pty.slave_path(), linux_line_settings(GetParam().bits_per_second));
    ASSERT_TRUE(port.IsOpen());
    const termios t = SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), GetParam().constant);
    EXPECT_EQ(cfgetispeed(&t), GetParam().constant);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// The rates run from the lowest, B50, to B4000000.
INSTANTIATE_TEST_SUITE_P(Rates, PosixSerialRateTest,
                         ::testing::Values(RateCase{50, B50}, RateCase{300, B300}, RateCase{9600, B9600},
                                           RateCase{115200, B115200}, RateCase{4000000, B4000000}));

// A pty forces CS8 and clears PARENB whatever it is given, so only the flags it keeps are checked.
TEST_F(PosixSerialPortTest, OtherParityStopBitsAndFlowControlAreApplied) {
    struct Case {
        ParityBits parity;
        StopBits stop;
        bool xon_xoff;
        bool cts;
        tcflag_t cflags;  // of PARODD | CMSPAR | CSTOPB | CRTSCTS
    };
    // Termios has no 1.5 stop bits, so sbOne5StopBits comes out as CSTOPB. Mark parity is CMSPAR
    // with PARODD, space parity is CMSPAR alone, and even parity sets neither of them.
    const Case cases[] = {
        {ParityBits::prEven, StopBits::sbTwoStopBits, true, false, CSTOPB},
        {ParityBits::prOdd, StopBits::sbOne5StopBits, false, true, PARODD | CSTOPB | CRTSCTS},
        {ParityBits::prSpace, StopBits::sbOneStopBit, false, false, CMSPAR},
        {ParityBits::prMark, StopBits::sbOneStopBit, true, false, CMSPAR | PARODD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parity));
        LineSettings s = linux_line_settings(19200);
        // Seven data bits are requested, but the pty reports CS8, which is why CSIZE is left out
        // of the mask.
        s.data_bits = DataBits::dbSeven;
        s.parity.bits = c.parity;
        s.stop_bits = c.stop;
        s.flow.xon_xoff_in = s.flow.xon_xoff_out = c.xon_xoff;
        s.flow.out_cts_flow = c.cts;
        port.Open(pty.slave_path(), s);
        const termios t = SlaveTermios();
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB | CRTSCTS), c.cflags);
        // XON/XOFF requested for both directions must set both IXON and IXOFF.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.xon_xoff ? static_cast<tcflag_t>(IXON | IXOFF) : 0u);
        // The port is closed each time so the next Open starts from a closed port.
        port.Close();
    }
}

TEST_F(PosixSerialPortTest, UnsupportedRateRaisesAndStaysClosed) {
    struct Case {
        int rate;
        const char* reason;
    };
    // 0 is B0 to termios, which hangs the line up rather than setting a rate.
    const Case cases[] = {{0, "hang up"}, {14400, "not supported"}, {128000, "not supported"},
                          {1, "not supported"}, {-9600, "not supported"}};
    // Opening once at 9600 leaves the device at a known rate. Each refused open must then leave it
    // at B9600 and the port closed.
    port.Open(pty.slave_path(), linux_line_settings(9600));
    port.Close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        try {
            port.Open(pty.slave_path(), linux_line_settings(c.rate));
            ADD_FAILURE() << c.rate << " was accepted";
        } catch (const SerialError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(pty.slave_path()), std::string::npos) << text;
            // The rate must appear with a space on each side, for example " 14400 ", alongside the
            // path and the reason.
            EXPECT_NE(text.find(" " + std::to_string(c.rate) + " "), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        EXPECT_FALSE(port.IsOpen());
        const termios t = SlaveTermios();
        EXPECT_EQ(cfgetospeed(&t), speed_t{B9600}) << "the device was reconfigured";
    }
}

// Adds the calling thread's user and system time, with seconds and microseconds summed separately
// and the microseconds divided by 1e6.
double cpu_seconds_of_this_thread() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(PosixSerialPortTest, ReadWithNothingWaitingSleepsThenGivesNothing) {
    port.Open(pty.slave_path(), linux_line_settings(115200));
    // A zero time-out returns at once with nothing waiting.
    EXPECT_EQ(port.ReadByte(0), std::nullopt);
    const double cpu_before = cpu_seconds_of_this_thread();
    const auto wall_before = steady_clock::now();
    // Five 60 ms waits take about 0.3 s; the CPU bound is a quarter of the measured wall time.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(port.ReadByte(60), std::nullopt);
    const double wall = std::chrono::duration<double>(steady_clock::now() - wall_before).count();
    const double cpu = cpu_seconds_of_this_thread() - cpu_before;
    // A read that spins burns about as much CPU as the time it waits.
    EXPECT_LT(cpu, wall / 4) << "cpu " << cpu << " s over " << wall << " s of waiting";
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(PosixSerialPortTest, EveryByteValueTravelsBothWaysUnchanged) {
    port.Open(pty.slave_path(), linux_line_settings(115200));
    std::vector<std::uint8_t> pattern(256);
    // Holds all 256 byte values, including CR, XON, XOFF and interrupt characters, which a non-raw
    // line would translate or swallow.
    std::iota(pattern.begin(), pattern.end(), 0);

    port.Write(pattern.data(), pattern.size());
    EXPECT_EQ(read_exactly(pty.master(), pattern.size()), pattern);

    ASSERT_TRUE(write_all(pty.master(), pattern));
    std::vector<std::uint8_t> got;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Each read may wait up to 5 s, and the loop stops at the first miss, so a short result
        // shows in the comparison instead of blocking.
        const auto b = port.ReadByte(5000);
        if (!b) break;
        got.push_back(*b);
    }
    EXPECT_EQ(got, pattern);
    // Once all 256 bytes are read, nothing more may be waiting.
    EXPECT_FALSE(port.InputWaiting());
}

TEST_F(PosixSerialPortTest, InputWaitingFollowsTheQueue) {
    port.Open(pty.slave_path(), linux_line_settings(9600));
    EXPECT_FALSE(port.InputWaiting());
    ASSERT_TRUE(write_all(pty.master(), {'a', 'b'}));
    const auto deadline = steady_clock::now() + io_limit;
    while (!port.InputWaiting() && steady_clock::now() < deadline) ::usleep(1000);
    ASSERT_TRUE(port.InputWaiting());
    // Each read takes one byte, in the order written.
    EXPECT_EQ(port.ReadByte(0), std::optional<std::uint8_t>('a'));
    EXPECT_TRUE(port.InputWaiting());
    EXPECT_EQ(port.ReadByte(0), std::optional<std::uint8_t>('b'));
    EXPECT_FALSE(port.InputWaiting());
}

TEST_F(PosixSerialPortTest, OpenAndPurgeDiscardWhatWaits) {
    // These bytes reach the slave's input before the port opens, so Open itself must discard them.
    ASSERT_TRUE(write_all(pty.master(), {'o', 'l', 'd'}));
    port.Open(pty.slave_path(), linux_line_settings(115200));
    EXPECT_EQ(port.ReadByte(50), std::nullopt) << "open kept stale input";

    ASSERT_TRUE(write_all(pty.master(), {'n', 'e', 'w'}));
    const auto deadline = steady_clock::now() + io_limit;
    while (!port.InputWaiting() && steady_clock::now() < deadline) ::usleep(1000);
    port.Purge();
    EXPECT_EQ(port.ReadByte(50), std::nullopt) << "purge kept input";
}

TEST_F(PosixSerialPortTest, CloseIsIdempotentAndAClosedPortRaises) {
    // Closing a port that was never opened, and closing twice in a row, must not throw.
    port.Close();
    port.Open(pty.slave_path(), linux_line_settings(115200));
    port.Close();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // InputWaiting on a closed port answers false, while ReadByte, Write and Purge raise.
    EXPECT_FALSE(port.InputWaiting());
    const std::uint8_t b = 1;
    EXPECT_THROW(port.ReadByte(0), SerialError);
    EXPECT_THROW(port.Write(&b, 1), SerialError);
    EXPECT_THROW(port.Purge(), SerialError);
}

TEST_F(PosixSerialPortTest, VanishedPeerRaisesOnReadAndWrite) {
    port.Open(pty.slave_path(), linux_line_settings(115200));
    // With the master closed, both the waiting read and the immediate read must raise rather than
    // report nothing, and Close must still work afterwards.
    pty.CloseMaster();
    EXPECT_THROW(port.ReadByte(5000), SerialError);
    EXPECT_THROW(port.ReadByte(0), SerialError);
    const std::uint8_t b = 'r';
    EXPECT_THROW(port.Write(&b, 1), SerialError);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(PosixSerialPortTest, MissingDeviceIsNamedWithTheSystemsReason) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A name inside a new private folder surely does not exist. The message must be exactly the
    // path, a colon and the system's text for the error.
    const std::string missing = dir.path() + "/ttyUSB0";
    try {
        port.Open(missing, linux_line_settings(115200));
        FAIL() << "opened a missing device";
    } catch (const SerialError& e) {
        EXPECT_EQ(std::string(e.what()), missing + ": No such file or directory");
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(PosixSerialPortTest, SomethingThatIsNoTerminalIsRefused) {
    try {
        // /dev/null opens but is not a terminal; only the path prefix of the message is checked.
        port.Open("/dev/null", linux_line_settings(115200));
        FAIL() << "opened /dev/null as a serial port";
    } catch (const SerialError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("/dev/null: ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(PosixSerialPortTest, DeviceIsHeldAloneUntilClosed) {
    port.Open(pty.slave_path(), linux_line_settings(115200));
    // Open sets exclusive mode on the device.
    EXPECT_EQ(ExclusiveMark(), 1);
    PosixSerialPort second;
    try {
        second.Open(pty.slave_path(), linux_line_settings(115200));
        FAIL() << "a second open succeeded while the first held the device";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find(pty.slave_path()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(second.IsOpen());
    // The failed open must not have disturbed the holder.
    EXPECT_EQ(ExclusiveMark(), 1) << "a failed open took the holder's exclusive mark away";
    const std::uint8_t b = 'k';
    // The holder can still write after the refused second open.
    port.Write(&b, 1);
    EXPECT_EQ(read_exactly(pty.master(), 1), std::vector<std::uint8_t>{'k'});

    port.Close();
    // After Close the mark is 0, and the second port's open must now succeed.
    EXPECT_EQ(ExclusiveMark(), 0) << "the exclusive mark outlived the port";
    second.Open(pty.slave_path(), linux_line_settings(115200));
    EXPECT_TRUE(second.IsOpen());
}

TEST_F(PosixSerialPortTest, OpeningAnOpenPortReopensIt) {
    port.Open(pty.slave_path(), linux_line_settings(9600));
    // A second Open at a new rate replaces the first without a Close in between.
    port.Open(pty.slave_path(), linux_line_settings(57600));
    EXPECT_TRUE(port.IsOpen());
    const termios t = SlaveTermios();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
}

// The other end reads for a while and then stops: what cannot go out within the write time-out
// raises, naming the port and what was left, instead of passing for sent.
TEST_F(PosixSerialPortTest, WriteThatCannotFinishInItsTimeOutRaisesNamingThePort) {
    LineSettings s = linux_line_settings(115200);
    // With the multiplier at 0 the time-out is a flat 200 ms, whatever the length of the write.
    s.write_total_multiplier_ms = 0;
    s.write_total_constant_ms = 200;
    port.Open(pty.slave_path(), s);
    const std::vector<std::uint8_t> first(100, 0x11);
    port.Write(first.data(), first.size());
    EXPECT_EQ(read_exactly(pty.master(), first.size()), first);
    // From here nobody reads the master, so the pty's buffers fill long before this is written.
    const std::vector<std::uint8_t> lots(1 << 20, 0x55);
    try {
        port.Write(lots.data(), lots.size());
        FAIL() << "a write that could not finish passed for sent";
    } catch (const SerialError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind(pty.slave_path() + ": the write timed out, ", 0), 0u) << text;
        EXPECT_NE(text.find(" of 1048576 bytes were not sent"), std::string::npos) << text;
    }
    // A timed-out write leaves the port open.
    EXPECT_TRUE(port.IsOpen());
}

}  // namespace
}  // namespace flintwise::test
