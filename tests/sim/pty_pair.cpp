// A pseudo-terminal pair for the firmware simulator and the serial tests.
#include "tests/sim/pty_pair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace flintwise::sim {

namespace {

// Appends strerror(errno), so it must be called right after the failing call, before anything else
// changes errno.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyPair::PtyPair(bool keep_slave_open) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    // A constructor that throws gets no destructor call, so this block closes both descriptors
    // itself before rethrowing.
    try {
        if (::grantpt(master_) != 0) fail("grantpt");
        if (::unlockpt(master_) != 0) fail("unlockpt");
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
        slave_path_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) fail(slave_path_);
        termios t{};
        if (::tcgetattr(slave_, &t) != 0) fail("tcgetattr " + slave_path_);
        ::cfmakeraw(&t);
        // With VMIN and VTIME both 0, a read on the slave returns at once with whatever is
        // waiting, even nothing.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(slave_, TCSANOW, &t) != 0) fail("tcsetattr " + slave_path_);
        if (!keep_slave_open) CloseSlave();
        // The simulator's reads and writes rely on this: with nothing to read, or the line full,
        // they fail with EAGAIN instead of blocking.
        if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) fail("fcntl");
    } catch (...) {
        CloseSlave();
        CloseMaster();
        throw;
    }
}

PtyPair::~PtyPair() {
    CloseSlave();
    CloseMaster();
}

// Setting the descriptor to -1 makes a second close, including the one in the destructor, do
// nothing.
void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyPair::CloseSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

}  // namespace flintwise::sim
