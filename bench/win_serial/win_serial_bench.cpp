// Prints how fast the Win32 serial port polls and answers on the line it is given (run it with
// tests/wine/serial's wine_serial_peer, which serves FLINTWISE_TEST_PORTS).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/serial/win32_serial_port.h"

namespace {

// Also the divisor of the per-poll figure in the first printed line.
constexpr int poll_limit = 0x50000;  // the polls of one unanswered connect wait
constexpr int exchanges = 2000;

// Returns the performance counter in microseconds and queries the frequency on each call; only
// differences of two readings mean anything. For example, a frequency of 10,000,000 and a count of
// 25,000,000 give 2,500,000 us.
double now_us() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1e6 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int main() {
    using namespace flintwise;
    const char* ports = std::getenv("FLINTWISE_TEST_PORTS");
    if (ports == nullptr || *ports == '\0') {
        std::fprintf(stderr, "FLINTWISE_TEST_PORTS names no port; run under wine_serial_peer\n");
        return 2;
    }
    std::string name(ports);
    // Only the first port name is used. For example, "COM5,COM6" gives "COM5"; without a comma,
    // find returns npos and substr keeps the whole string.
    name = name.substr(0, name.find(','));
    std::atomic<long> events{0};
    // Each call of the sink adds one batch to the printed count. The counter is atomic, so it
    // stays sound if the port calls the sink from a thread of its own.
    Win32SerialPort port([&](unsigned) { ++events; });
    LineSettings s;
    s.baud_rate = BaudRate::br115200;
    apply_flow_control_kind(s.flow, FlowControlKind::fcNone);
    try {
        port.Open(name, s);
        double t0 = now_us();
        int got = 0;
        for (int i = 0; i < poll_limit; ++i)
            if (port.ReadByte(0)) ++got;
        double polls_us = now_us() - t0;
        std::printf("%d ReadByte(0) polls, nothing arriving: %.1f ms (%.2f us per poll)%s\n",
                    poll_limit, polls_us / 1000, polls_us / poll_limit, got ? " [bytes came!]" : "");

        const std::uint8_t ask = 'A';
        double worst = 0;
        long polls = 0;
        t0 = now_us();
        for (int i = 0; i < exchanges; ++i) {
            double e0 = now_us();
            port.Write(&ask, 1);
            // This loop has no bound: it ends only when an 'a' is read, and any other byte is
            // dropped.
            for (;;) {
                ++polls;
                auto b = port.ReadByte(0);
                if (b && *b == 'a') break;
            }
            // Each exchange is timed from before the write to the answer, so the write's own cost
            // is included.
            double e = now_us() - e0;
            if (e > worst) worst = e;
        }
        double total = now_us() - t0;
        std::printf("%d request/answer exchanges (1 byte each way, polling): %.1f ms, mean %.1f us, "
                    "worst %.1f us, %.1f polls per answer, %ld sink batches\n",
                    exchanges, total / 1000, total / exchanges, worst,
                    static_cast<double>(polls) / exchanges, events.load());
        port.Close();
    } catch (const SerialError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
