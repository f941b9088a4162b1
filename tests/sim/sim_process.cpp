// Runs the firmware simulator as a child process for a test.
#include "tests/sim/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

// Handed to posix_spawn so the simulator runs with the test's own environment.
extern char** environ;

namespace flintwise::sim {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& args) {
    int pipe_fds[2];
    // Both ends are close-on-exec, so the child keeps neither pipe end. The dup2 action below puts
    // a copy on the child's stdout, and that copy is not close-on-exec, so the child's output
    // still reaches the pipe.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive until posix_spawn has returned.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    // posix_spawn returns its error number instead of setting errno, which is why the message
    // below uses strerror(rc).
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The parent's write end is closed first. Once the child exits, read then sees end of file
    // instead of waiting until the deadline.
    out_ = pipe_fds[0];
    if (rc != 0) {
        ::close(out_);
        pid_ = -1;
        throw std::runtime_error(program + ": " + std::strerror(rc));
    }
    if (!ReadUntilLine(Clock::now() + std::chrono::seconds(10))) {
        throw std::runtime_error(program + " printed no pty path");
    }
    // ReadUntilLine returned true, so eol is a real position. For buffered "/dev/pts/5\nsum",
    // slave_path_ becomes "/dev/pts/5" and "sum" stays buffered for WaitSummary.
    const auto eol = buffered_.find('\n');
    slave_path_ = buffered_.substr(0, eol);
    buffered_.erase(0, eol + 1);
}

SimProcess::~SimProcess() {
    // pid_ is -1 once WaitSummary has reaped the child. Otherwise the child is killed and then
    // reaped so it does not linger as a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
}

bool SimProcess::ReadUntilLine(Clock::time_point deadline) {
    while (buffered_.find('\n') == std::string::npos) {
        // Rounding up turns 0.4 ms left into a 1 ms poll, not a 0 ms poll that returns at once.
        // Zero or less means the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        // An interrupted poll is retried with the time left computed afresh.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[512];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the child closed its stdout, so no newline can come.
        if (n <= 0) return false;
        buffered_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

std::string SimProcess::WaitSummary(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        // WNOHANG checks without waiting; the loop retries every 10 ms until the deadline. On a
        // timeout pid_ stays set, so the destructor still kills the child.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            break;
        }
        if (Clock::now() >= deadline) throw std::runtime_error("the simulator did not end in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The result is ignored: if the output ends without a newline, substr with npos returns
    // whatever was buffered.
    ReadUntilLine(Clock::now() + std::chrono::seconds(5));
    auto line = buffered_.substr(0, buffered_.find('\n'));
    buffered_.clear();
    return line;
}

}  // namespace flintwise::sim
