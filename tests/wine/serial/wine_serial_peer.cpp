// Runs a Windows serial test program under wine, its COM ports linked to ptys, and answers on
// the pty masters as the device at the far end of the line.
//
// usage: wine_serial_peer [--com N]... -- program.exe [arguments]
//
// Every run gets a private copy of $WINEPREFIX with comN -> /dev/pts/M links; the program finds
// the port names in FLINTWISE_TEST_PORTS ("COM5,COM12", in --com order). On each line the peer
// understands one-byte commands:
//   'T'  answer the line settings the pty holds, as text ending in '\n'
//        ("115200 CS8 CSTOPB IXON IXOFF CRTSCTS": the speed, then the flags that are set)
//   'P'  take the next 256 bytes, answer 'K' when they were 0, 1, ..., 255 (else 'F'), then
//        send 255, 254, ..., 0
//   'A'  answer 'a' at once
//   'D'  answer 'd' after 300 ms
//   'N'  send 16 bytes 'n' at once
//   'S'  read nothing more for 3 s (what came with it is dropped): the device stops taking bytes
//   'V'  close the line: the device vanishes
// Anything else is dropped. Exit status: the program's; 77 when WINEPREFIX is unset.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto run_limit = std::chrono::seconds(240);
constexpr auto registry_wait = std::chrono::seconds(60);
constexpr auto delayed_answer = std::chrono::milliseconds(300);
constexpr auto deaf_time = std::chrono::seconds(3);
constexpr int pattern_size = 256;
constexpr int skip_status = 77;

struct Line {
    int com = 0;
    int master = -1;
    int slave = -1;  // held open so the master never sees a hang-up between the program's opens
    std::string slave_path;
    int pattern_left = 0;  // bytes of a 'P' block still to come
    std::vector<unsigned char> pattern;
    std::optional<Clock::time_point> answer_d_at;
    std::optional<Clock::time_point> deaf_until;
};

int run(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra, pid_t* out_pid) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const auto& e : env_extra) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::perror(args[0]);
        _exit(127);
    }
    if (out_pid != nullptr) {
        *out_pid = pid;
        return 0;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void send_all(Line& line, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0 && line.master >= 0) {
        ssize_t w = write(line.master, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd pfd{line.master, POLLOUT, 0};
                poll(&pfd, 1, 100);
                continue;
            }
            std::fprintf(stderr, "peer COM%d: write: %s\n", line.com, std::strerror(errno));
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

std::string settings_text(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return std::string("tcgetattr: ") + std::strerror(errno) + "\n";
    struct Speed {
        speed_t code;
        int bps;
    };
    static const Speed speeds[] = {{B110, 110},     {B300, 300},       {B600, 600},
                                   {B1200, 1200},   {B2400, 2400},     {B4800, 4800},
                                   {B9600, 9600},   {B19200, 19200},   {B38400, 38400},
                                   {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    speed_t code = cfgetospeed(&t);
    std::string s = "speed?";
    for (const auto& sp : speeds)
        if (sp.code == code) s = std::to_string(sp.bps);
    switch (t.c_cflag & CSIZE) {
        case CS5: s += " CS5"; break;
        case CS6: s += " CS6"; break;
        case CS7: s += " CS7"; break;
        default: s += " CS8"; break;
    }
    if (t.c_cflag & PARENB) s += " PARENB";
    if (t.c_cflag & PARODD) s += " PARODD";
    if (t.c_cflag & CSTOPB) s += " CSTOPB";
    if (t.c_iflag & IXON) s += " IXON";
    if (t.c_iflag & IXOFF) s += " IXOFF";
    if (t.c_cflag & CRTSCTS) s += " CRTSCTS";
    return s + "\n";
}

void take(Line& line, unsigned char c) {
    if (line.pattern_left > 0) {
        line.pattern.push_back(c);
        if (--line.pattern_left > 0) return;
        bool exact = line.pattern.size() == pattern_size;
        for (int i = 0; exact && i < pattern_size; ++i) exact = line.pattern[i] == i;
        unsigned char answer[1 + pattern_size];
        answer[0] = exact ? 'K' : 'F';
        for (int i = 0; i < pattern_size; ++i) answer[1 + i] = static_cast<unsigned char>(255 - i);
        send_all(line, answer, sizeof answer);
        return;
    }
    switch (c) {
        case 'T': {
            std::string s = settings_text(line.slave);
            send_all(line, s.data(), s.size());
            break;
        }
        case 'P':
            line.pattern.clear();
            line.pattern_left = pattern_size;
            break;
        case 'A': send_all(line, "a", 1); break;
        case 'D': line.answer_d_at = Clock::now() + delayed_answer; break;
        case 'N': send_all(line, "nnnnnnnnnnnnnnnn", 16); break;
        case 'S': line.deaf_until = Clock::now() + deaf_time; break;
        case 'V':
            close(line.master);
            line.master = -1;
            break;
        default: break;
    }
}

bool open_line(Line& line, const std::string& prefix) {
    // Close-on-exec, or wine would hold the master too and a closed line would never hang up.
    line.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.master < 0 || grantpt(line.master) != 0 || unlockpt(line.master) != 0) return false;
    const char* name = ptsname(line.master);
    if (name == nullptr) return false;
    line.slave_path = name;
    line.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.slave < 0) return false;
    termios t{};
    tcgetattr(line.slave, &t);
    cfmakeraw(&t);
    tcsetattr(line.slave, TCSANOW, &t);
    std::string link = prefix + "/dosdevices/com" + std::to_string(line.com);
    unlink(link.c_str());
    if (symlink(name, link.c_str()) != 0) return false;
    // wine enters in its list of serial ports (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) the ports
    // it finds itself and those configured under HKLM\Software\Wine\Ports, not other links.
    FILE* reg = std::fopen((prefix + "/system.reg").c_str(), "a");
    if (reg == nullptr) return false;
    std::fprintf(reg, "\n[Software\\\\Wine\\\\Ports] 1700000000\n\"COM%d\"=\"%s\"\n", line.com, name);
    return std::fclose(reg) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Line> lines;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--com") == 0 && i + 1 < argc) {
            Line l;
            l.com = std::atoi(argv[++i]);
            lines.push_back(l);
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--com N]... -- program.exe [arguments]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> program(argv + i + 1, argv + argc);

    const char* base_prefix = std::getenv("WINEPREFIX");
    struct stat st{};
    if (base_prefix == nullptr || *base_prefix == '\0' || stat(base_prefix, &st) != 0) {
        std::printf("SKIP: WINEPREFIX is not set to a wine prefix\n");
        return skip_status;
    }
    // A prefix that wineboot has just made gets its registry files only when its wineserver
    // saves them, a few seconds after the last program ended; copy it once they are there.
    std::string base_registry = std::string(base_prefix) + "/system.reg";
    for (auto until = Clock::now() + registry_wait; stat(base_registry.c_str(), &st) != 0 && Clock::now() < until;)
        usleep(100 * 1000);
    if (stat(base_registry.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s did not appear\n", base_registry.c_str());
        return 1;
    }
    char tmpl[] = "/tmp/flintwise-wine-serial.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string tmp = tmpl;
    std::string prefix = tmp + "/prefix";
    std::string prefix_env = "WINEPREFIX=" + prefix;
    int status = 1;
    if (run({"cp", "-a", base_prefix, prefix}, {}, nullptr) != 0) {
        std::fprintf(stderr, "cannot copy the wine prefix %s\n", base_prefix);
    } else {
        std::string ports = "FLINTWISE_TEST_PORTS=";
        bool ok = true;
        for (auto& l : lines) {
            if (!open_line(l, prefix)) {
                std::fprintf(stderr, "cannot link COM%d to a pty: %s\n", l.com, std::strerror(errno));
                ok = false;
            }
            if (&l != &lines.front()) ports += ",";
            ports += "COM" + std::to_string(l.com);
        }
        pid_t child = -1;
        std::vector<std::string> wine_argv{"wine"};
        wine_argv.insert(wine_argv.end(), program.begin(), program.end());
        // FLINTWISE_WINEDEBUG passes wine's debug channels through, for diagnosing a run.
        const char* debug = std::getenv("FLINTWISE_WINEDEBUG");
        std::string debug_env = std::string("WINEDEBUG=") + (debug != nullptr ? debug : "-all");
        if (ok && run(wine_argv, {prefix_env, debug_env, ports}, &child) == 0) {
            auto deadline = Clock::now() + run_limit;
            for (;;) {
                int wstatus = 0;
                pid_t w = waitpid(child, &wstatus, WNOHANG);
                if (w == child) {
                    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
                    break;
                }
                if (Clock::now() > deadline) {
                    std::fprintf(stderr, "the program did not end within %lld s; killed\n",
                                 static_cast<long long>(run_limit.count()));
                    kill(child, SIGKILL);
                    waitpid(child, &wstatus, 0);
                    status = 1;
                    break;
                }
                std::vector<pollfd> fds;
                std::vector<Line*> owners;
                int wait_ms = 20;
                for (auto& l : lines) {
                    if (l.master < 0) continue;
                    if (l.answer_d_at) {
                        if (Clock::now() >= *l.answer_d_at) {
                            l.answer_d_at.reset();
                            send_all(l, "d", 1);
                        } else {
                            wait_ms = 1;
                        }
                    }
                    if (l.deaf_until) {
                        if (Clock::now() < *l.deaf_until) continue;
                        l.deaf_until.reset();
                    }
                    fds.push_back({l.master, POLLIN, 0});
                    owners.push_back(&l);
                }
                if (fds.empty()) {
                    usleep(static_cast<useconds_t>(wait_ms) * 1000);
                    continue;
                }
                if (poll(fds.data(), fds.size(), wait_ms) <= 0) continue;
                for (size_t k = 0; k < fds.size(); ++k) {
                    if (!(fds[k].revents & POLLIN)) continue;
                    unsigned char buf[512];
                    ssize_t n = read(fds[k].fd, buf, sizeof buf);
                    for (ssize_t j = 0; j < n && owners[k]->master >= 0 && !owners[k]->deaf_until; ++j)
                        take(*owners[k], buf[j]);
                }
            }
        }
        run({"wineserver", "-k"}, {prefix_env}, nullptr);
        for (auto& l : lines) {
            if (l.master >= 0) close(l.master);
            if (l.slave >= 0) close(l.slave);
        }
    }
    run({"rm", "-rf", tmp}, {}, nullptr);
    return status;
}
