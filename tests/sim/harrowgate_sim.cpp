// A simulated Harrowgate bootloader on a pty: handshake, byte requests, and a record of the bytes.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/pty_pair.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The firmware sends "g" until the host answers "r", then asks for each byte by the parity of its
// index: "y" for an even index and "x" for an odd one, so the requests for indices 0, 1 and 2 are
// y, x and y.
constexpr char ready_char = 'g';
constexpr char answer_char = 'r';
constexpr char even_request = 'y';
constexpr char odd_request = 'x';
// A poll never sleeps longer than this, so that a stop signal is seen soon.
constexpr int longest_poll_ms = 100;
// How long --no-upload listens after the answer for a repeated one.
constexpr int settle_ms = 300;

// The phase that follows the handshake. --no-upload picks settle and --stay picks stay; when both
// are given, the last one wins.
enum class After { upload, settle, stay };

struct Options {
    int interval_ms = 20;
    // -1 means no byte limit. 0 ends the upload before it sends any request.
    long long expect = -1;
    int idle_ms = 3000;
    int first_byte_ms = 24 * 3600 * 1000;  // the life bound, --max-seconds, comes first
    int max_seconds = 120;
    // -1 means never vanish. 0 closes the pty right after the handshake, before any request is
    // sent.
    long long vanish_after = -1;
    bool never_g = false;
    After after = After::upload;
    std::string record;
    std::string timing;
    std::string link;
};

// Only on_signal sets this flag. WaitFor reads it on every pass, so a signal ends the run with
// reason "signal" instead of killing the process, and Finish still writes the files and the
// summary.
volatile sig_atomic_t stop_signal = 0;

void on_signal(int) { stop_signal = 1; }

const char usage[] =
    "usage: harrowgate_sim [options]\n"
    "Makes a pty, prints its slave path on the first line, plays the bootloader firmware on it,\n"
    "and ends by itself with a summary line: r_count=N received=N ignored=N ended=REASON.\n"
    "  --interval-ms N    send \"g\" every N ms until \"r\" comes (20)\n"
    "  --expect N         end once N bytes came after \"r\" (image length + 63)\n"
    "  --idle-ms N        end when a requested byte takes longer than N ms (3000)\n"
    "  --first-byte-ms N  how long the first request waits (until --max-seconds)\n"
    "  --max-seconds N    end after N seconds whatever happens (120)\n"
    "  --record FILE      write the bytes received after \"r\", raw, in order\n"
    "  --timing FILE      write each request's turnaround in ns, one per line\n"
    "  --link PATH        also make PATH a symbolic link to the slave while running\n"
    "  --never-g          a silent firmware: send nothing at all\n"
    "  --no-upload        only the handshake, then end when no more \"r\" comes\n"
    "  --stay             after the handshake keep the line open, recording, until idle\n"
    "  --vanish-after N   close the pty after N bytes of the upload\n";

// Accepts only a whole decimal string within [low, high]. For example, "12x" fails because end
// stops at 'x', and "" fails because end stays at text. out is left unchanged on any failure.
bool parse_number(const char* text, long long low, long long high, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// The flags without a value are handled first. Every other option takes the next argument as its
// value. An unknown option, a missing value or a number out of range returns false, which main
// turns into the usage text and exit code 2. A repeated option overrides the earlier one.
bool parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--never-g") { o.never_g = true; continue; }
        if (a == "--no-upload") { o.after = After::settle; continue; }
        if (a == "--stay") { o.after = After::stay; continue; }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        long long n = 0;
        if (a == "--record") o.record = v;
        else if (a == "--timing") o.timing = v;
        else if (a == "--link") o.link = v;
        else if (a == "--interval-ms" && parse_number(v, 1, 60000, n)) o.interval_ms = static_cast<int>(n);
        else if (a == "--idle-ms" && parse_number(v, 1, 3600000, n)) o.idle_ms = static_cast<int>(n);
        else if (a == "--first-byte-ms" && parse_number(v, 1, 3600000, n)) o.first_byte_ms = static_cast<int>(n);
        else if (a == "--max-seconds" && parse_number(v, 1, 86400, n)) o.max_seconds = static_cast<int>(n);
        else if (a == "--expect" && parse_number(v, 0, 1LL << 40, n)) o.expect = n;
        else if (a == "--vanish-after" && parse_number(v, 0, 1LL << 40, n)) o.vanish_after = n;
        else return false;
    }
    return true;
}

// Rounds up, so a deadline 0.3 ms away gives 1 rather than 0. A past deadline gives 0 and never a
// negative number, so poll is never handed -1, which would mean wait forever.
int ms_until(Clock::time_point t) {
    const auto left = std::chrono::ceil<milliseconds>(t - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

class Firmware {
public:
    Firmware(const Options& o, flintwise::sim::PtyPair& pty)
        : o_(o), pty_(pty), end_of_life_(Clock::now() + std::chrono::seconds(o.max_seconds)) {}

    void Run() {
        if (!Handshake()) return;
        switch (o_.after) {
            case After::upload: Upload(); break;
            // Listens for the smaller of settle_ms and idle_ms. For example, --idle-ms 100 listens
            // 100 ms and the default listens 300 ms.
            case After::settle: Listen(settle_ms < o_.idle_ms ? settle_ms : o_.idle_ms, "settled"); break;
            case After::stay: Listen(o_.idle_ms, "idle"); break;
        }
    }

    // Runs after Run. It truncates and writes the record and timing files even when they are
    // empty. A write failure is reported on stderr, but the summary line is still printed.
    void Finish() {
        if (!o_.record.empty()) {
            std::ofstream out(o_.record, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(received_.data()),
                      static_cast<std::streamsize>(received_.size()));
            if (!out) std::fprintf(stderr, "harrowgate_sim: cannot write %s\n", o_.record.c_str());
        }
        if (!o_.timing.empty()) {
            std::ofstream out(o_.timing, std::ios::trunc);
            for (auto ns : turnaround_ns_) out << ns << '\n';
            if (!out) std::fprintf(stderr, "harrowgate_sim: cannot write %s\n", o_.timing.c_str());
        }
        // received counts every byte after the first "r", including the bytes that arrived
        // together with it during the handshake.
        std::printf("r_count=%d received=%zu ignored=%zu ended=%s\n", r_count_, received_.size(),
                    ignored_, ended_);
        std::fflush(stdout);
    }

private:
    // Waits for the master to become readable (or writable) until the deadline; false when the
    // deadline, the process's life or a stop signal came first.
    bool WaitFor(short events, Clock::time_point deadline) {
        for (;;) {
            if (stop_signal) return End("signal");
            if (Clock::now() >= end_of_life_) return End("max-seconds");
            // Polls toward whichever comes first, the caller's deadline or the end of life, so
            // --max-seconds cuts short even the day-long default first-byte wait.
            const int left = ms_until(deadline < end_of_life_ ? deadline : end_of_life_);
            // After rounding up, left is 0 only once the chosen point has passed. If the caller's
            // deadline passed, this returns false without setting ended_, and the caller picks the
            // reason.
            if (left == 0 && Clock::now() >= deadline) return false;
            pollfd p{pty_.master(), events, 0};
            // Each poll is capped at 100 ms, so the signal flag and the life limit are checked
            // again at least that often.
            const int r = ::poll(&p, 1, left < longest_poll_ms ? left : longest_poll_ms);
            if (r < 0 && errno != EINTR) return End("poll-error");
            if (r > 0) {
                if (p.revents & events) return true;
                // The master only hangs up when no slave is open, and this side holds one.
                if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return End("hangup");
            }
        }
    }

    // Only the first reason is kept. For example, if WaitFor has already set "max-seconds", a
    // later End("idle") from Send leaves the summary at max-seconds. The function always returns
    // false, so callers can write return End(...).
    bool End(const char* why) {
        if (std::strcmp(ended_, "running") == 0) ended_ = why;
        return false;
    }

    // Reads what waits; an empty result is no data.
    std::vector<std::uint8_t> ReadSome() {
        // The master is non-blocking, so with nothing waiting the read fails with EAGAIN. That
        // case, any other error and a zero-length read all give an empty vector. At most 4096
        // bytes are taken per call.
        std::uint8_t buf[4096];
        const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
        if (n <= 0) return {};
        return {buf, buf + n};
    }

    // Writes one byte. While the line is full, it waits for room until idle_ms after the first
    // attempt. Any error other than EAGAIN or EINTR ends the run with "write-error".
    bool Send(char c) {
        const auto deadline = Clock::now() + milliseconds(o_.idle_ms);
        for (;;) {
            if (::write(pty_.master(), &c, 1) == 1) return true;
            if (errno != EAGAIN && errno != EINTR) return End("write-error");
            if (!WaitFor(POLLOUT, deadline)) return End("idle");
        }
    }

    bool Handshake() {
        // Starting the schedule at the current time sends the first "g" at once.
        auto next_ready = Clock::now();
        for (;;) {
            if (!o_.never_g && Clock::now() >= next_ready) {
                // Nobody may be reading yet: a full line just drops this "g", as the firmware's would.
                const char c = ready_char;
                if (::write(pty_.master(), &c, 1) < 0 && errno != EAGAIN && errno != EINTR) {
                    return End("write-error");
                }
                next_ready = Clock::now() + milliseconds(o_.interval_ms);
            }
            // With --never-g nothing is ever sent, so the wait runs straight to the end of life.
            // Otherwise it wakes at the next "g" time to send again.
            const auto until = o_.never_g ? end_of_life_ : next_ready;
            if (!WaitFor(POLLIN, until)) {
                // A plain timeout leaves ended_ at "running" and loops to send the next "g". Any
                // other reason ends the handshake.
                if (std::strcmp(ended_, "running") != 0) return false;
                continue;
            }
            const auto bytes = ReadSome();
            // Bytes before the first "r" are only counted. For example, reading "zqr" gives
            // ignored=2 and r_count=1.
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (bytes[i] != answer_char) {
                    ++ignored_;
                    continue;
                }
                ++r_count_;
                // What came with the answer came before any request: repeated answers count too.
                for (std::size_t j = i + 1; j < bytes.size(); ++j) {
                    if (bytes[j] == answer_char) ++r_count_;
                    received_.push_back(bytes[j]);
                }
                return true;
            }
        }
    }

    void Upload() {
        for (;;) {
            // The number of bytes received so far is also the index of the byte wanted next.
            const long long count = static_cast<long long>(received_.size());
            if (o_.expect >= 0 && count >= o_.expect) {
                End("expect");
                return;
            }
            // This check follows the expect check, so when both limits are reached at the same
            // count the run ends as "expect".
            if (o_.vanish_after >= 0 && count >= o_.vanish_after) {
                pty_.CloseMaster();
                pty_.CloseSlave();
                End("vanished");
                return;
            }
            // The request follows the index of the byte wanted next, as the firmware's counter does.
            if (!Send(count % 2 == 0 ? even_request : odd_request)) return;
            const auto asked = Clock::now();
            // The host may answer "r" long before its user starts the upload; the first request
            // waits as long as the user may take.
            const int wait_ms = count == 0 ? o_.first_byte_ms : o_.idle_ms;
            std::vector<std::uint8_t> bytes;
            // Repeats when poll reports the master readable but the read still returns nothing.
            while (bytes.empty()) {
                if (!WaitFor(POLLIN, asked + milliseconds(wait_ms))) {
                    End("idle");
                    return;
                }
                bytes = ReadSome();
            }
            const auto came = Clock::now();
            if (!o_.timing.empty() && !bytes.empty()) {
                turnaround_ns_.push_back(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(came - asked).count());
            }
            // A reply may hold several bytes, and all of them are appended under one timing line.
            // For example, two bytes answering the request for index 4 move count to 6, and the
            // next request is "y".
            received_.insert(received_.end(), bytes.begin(), bytes.end());
        }
    }

    // Every read restarts the quiet window. The phase ends with why once quiet_ms passes with no
    // data. Each "r" is counted and every byte is recorded.
    void Listen(int quiet_ms, const char* why) {
        for (;;) {
            if (!WaitFor(POLLIN, Clock::now() + milliseconds(quiet_ms))) {
                End(why);
                return;
            }
            for (auto b : ReadSome()) {
                if (b == answer_char) ++r_count_;
                received_.push_back(b);
            }
        }
    }

    // These are references, so the Options and the PtyPair must outlive the Firmware. In main both
    // of them last until Finish returns.
    const Options& o_;
    flintwise::sim::PtyPair& pty_;
    // Fixed at construction, so --max-seconds counts from the moment the Firmware is made.
    const Clock::time_point end_of_life_;
    const char* ended_ = "running";
    int r_count_ = 0;
    std::size_t ignored_ = 0;
    std::vector<std::uint8_t> received_;
    std::vector<long long> turnaround_ns_;
};

// The link is removed only while it still points at this simulator's pty.
void remove_link(const std::string& link, const std::string& target) {
    // readlink does not terminate the string and is capped at 511 bytes here. The link is unlinked
    // only when its target matches the slave path exactly.
    char buf[512];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) ::unlink(link.c_str());
}

// Replaces an existing symbolic link at the path but refuses to touch any other kind of file
// there.
bool make_link(const std::string& link, const std::string& target) {
    struct stat st{};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "harrowgate_sim: %s exists and is not a link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "harrowgate_sim: %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_options(argc, argv, o)) {
        std::fputs(usage, stderr);
        return 2;
    }
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    // With SIGPIPE ignored, a write that would raise it fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    try {
        // Keeping the slave open stops the master from seeing a hang-up before the host opens the
        // device.
        flintwise::sim::PtyPair pty(true);
        if (!o.link.empty() && !make_link(o.link, pty.slave_path())) return 1;
        // The slave path must be the first line on stdout. It is flushed so that a parent reading
        // the pipe gets it at once.
        std::printf("%s\n", pty.slave_path().c_str());
        std::fflush(stdout);
        Firmware firmware(o, pty);
        firmware.Run();
        // The link is removed before Finish prints the summary, so once the summary line appears
        // the link is already gone.
        if (!o.link.empty()) remove_link(o.link, pty.slave_path());
        firmware.Finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harrowgate_sim: %s\n", e.what());
        // Exit code 1 covers a failed pty setup, a failed link and any other exception; bad
        // options give 2.
        return 1;
    }
    return 0;
}
