// The serial port of the Linux program: a non-blocking termios device, locked for this program.
#include "platform/gtk/serial/posix_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

namespace flintwise {

namespace {

using Clock = std::chrono::steady_clock;

struct RateConstant {
    int bits_per_second;
    speed_t constant;
};

// B0 is left out on purpose: to termios it is no rate but "hang up the line".
constexpr RateConstant rate_constants[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool rate_constant(int bits_per_second, speed_t& out) {
    for (const auto& r : rate_constants) {
        if (r.bits_per_second == bits_per_second) {
            out = r.constant;
            return true;
        }
    }
    return false;
}

tcflag_t data_bits_flag(DataBits d) {
    switch (d) {
        case DataBits::dbFive: return CS5;
        case DataBits::dbSix: return CS6;
        case DataBits::dbSeven: return CS7;
        case DataBits::dbEight: break;
    }
    return CS8;
}

void apply_line(termios& t, const LineSettings& s, speed_t speed) {
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= data_bits_flag(s.data_bits) | CLOCAL | CREAD;
    switch (s.parity.bits) {
        case ParityBits::prOdd: t.c_cflag |= PARENB | PARODD; break;
        case ParityBits::prEven: t.c_cflag |= PARENB; break;
        case ParityBits::prMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case ParityBits::prSpace: t.c_cflag |= PARENB | CMSPAR; break;
        case ParityBits::prNone: break;
    }
    if (s.parity.bits != ParityBits::prNone && s.parity.check) t.c_iflag |= INPCK;
    // termios has no 1.5 stop bits; two is the nearest the line can give.
    if (s.stop_bits != StopBits::sbOneStopBit) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (s.flow.xon_xoff_out) t.c_iflag |= IXON;
    if (s.flow.xon_xoff_in) t.c_iflag |= IXOFF;
    if (s.flow.out_cts_flow || s.flow.control_rts == RtsControl::rtsHandshake) t.c_cflag |= CRTSCTS;
    t.c_cc[VSTART] = s.flow.xon_char;
    t.c_cc[VSTOP] = s.flow.xoff_char;
    // Reads never wait in the driver: every wait is a poll() with its own bound.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

// Milliseconds left until the deadline, rounded up so that a poll never wakes just short of it
// and turns the last millisecond into a busy loop.
int remaining_ms(Clock::time_point deadline) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

[[noreturn]] void fail(const std::string& name, int error) {
    throw SerialError(name + ": " + std::strerror(error));
}

[[noreturn]] void fail_text(const std::string& name, const std::string& what) {
    throw SerialError(name + ": " + what);
}

void configure(int fd, const std::string& name, const LineSettings& settings, speed_t speed) {
    // TIOCEXCL keeps other users' opens out; root passes it, which is why the lock comes first.
    if (::ioctl(fd, TIOCEXCL) != 0) fail(name, errno);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) fail(name, errno);
    apply_line(t, settings, speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) fail(name, errno);
    // tcsetattr succeeds when any one change took; a rate the driver refused shows only here.
    termios check{};
    if (::tcgetattr(fd, &check) != 0) fail(name, errno);
    if (cfgetospeed(&check) != speed) {
        fail_text(name, "the device refused the rate " + std::to_string(baud_value(settings)));
    }
    if (::tcflush(fd, TCIOFLUSH) != 0) fail(name, errno);
    int set = 0;
    int clear = 0;
    (settings.flow.control_dtr == DtrControl::dtrDisable ? clear : set) |= TIOCM_DTR;
    (settings.flow.control_rts == RtsControl::rtsDisable ? clear : set) |= TIOCM_RTS;
    // A pty has no modem lines and refuses these; any other refusal is a real failure.
    for (auto [request, bits] : {std::pair{TIOCMBIS, set}, std::pair{TIOCMBIC, clear}}) {
        if (bits != 0 && ::ioctl(fd, request, &bits) != 0 && errno != ENOTTY && errno != EINVAL) {
            fail(name, errno);
        }
    }
}

}  // namespace

PosixSerialPort::~PosixSerialPort() { Close(); }

void PosixSerialPort::Open(const std::string& name, const LineSettings& settings) {
    Close();
    name_ = name;
    speed_t speed{};
    if (baud_value(settings) == 0) fail_text(name, "the rate 0 would hang up the line; choose a rate");
    if (!rate_constant(baud_value(settings), speed)) {
        fail_text(name, "the rate " + std::to_string(baud_value(settings)) + " is not supported");
    }
    fd_ = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) fail(name, errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Not Close(): the exclusive mark on the tty is the holder's, and must stay.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) fail_text(name, "the port is in use by another program");
        fail(name, error);
    }
    try {
        configure(fd_, name, settings, speed);
    } catch (...) {
        Close();
        throw;
    }
    write_per_byte_ms_ = settings.write_total_multiplier_ms > 0 ? settings.write_total_multiplier_ms : 0;
    write_constant_ms_ = settings.write_total_constant_ms > 0 ? settings.write_total_constant_ms : 0;
}

void PosixSerialPort::Close() {
    if (fd_ < 0) return;
    // The exclusive mark belongs to the tty, not to this descriptor: take it off so that the
    // device can be opened again while another holder (a simulator, a getty) keeps it open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool PosixSerialPort::IsOpen() const { return fd_ >= 0; }

void PosixSerialPort::Purge() {
    RequireOpen();
    if (::tcflush(fd_, TCIOFLUSH) != 0) fail(name_, errno);
}

void PosixSerialPort::RequireOpen() const {
    if (fd_ < 0) {
        throw SerialError((name_.empty() ? std::string("serial port") : name_) + ": the port is not open");
    }
}

std::optional<std::uint8_t> PosixSerialPort::ReadByte(int timeout_ms) {
    RequireOpen();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail(name_, errno);
        }
        if (ready == 0) {
            if (remaining_ms(deadline) == 0) return std::nullopt;
            continue;
        }
        if (p.revents & POLLNVAL) fail(name_, EBADF);
        // Bytes that came before a hang-up are still delivered; the hang-up shows on the next read.
        if (p.revents & POLLIN) {
            std::uint8_t byte = 0;
            const ssize_t n = ::read(fd_, &byte, 1);
            if (n == 1) return byte;
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) fail(name_, errno);
            // Readable with nothing to read: the device hung up.
            fail_text(name_, "the device is gone");
        }
        if (p.revents & POLLERR) fail(name_, EIO);
        if (p.revents & POLLHUP) fail_text(name_, "the device is gone");
    }
}

void PosixSerialPort::Write(const std::uint8_t* data, std::size_t size) {
    RequireOpen();
    const auto bound = std::chrono::milliseconds(write_constant_ms_) +
                       std::chrono::milliseconds(write_per_byte_ms_) * static_cast<long long>(size);
    const auto deadline = Clock::now() + bound;
    const std::size_t asked = size;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) fail(name_, errno);
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail(name_, errno);
        }
        // Bytes that could not go out in time must not pass for sent: the device would receive
        // an image with a hole in it.
        if (ready == 0 && remaining_ms(deadline) == 0) {
            fail_text(name_, "the write timed out, " + std::to_string(size) + " of " +
                                 std::to_string(asked) + " bytes were not sent");
        }
        if (p.revents & POLLNVAL) fail(name_, EBADF);
        if (p.revents & POLLERR) fail(name_, EIO);
        if (p.revents & POLLHUP) fail_text(name_, "the device is gone");
    }
}

bool PosixSerialPort::InputWaiting() const {
    if (fd_ < 0) return false;
    int waiting = 0;
    return ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0;
}

}  // namespace flintwise
