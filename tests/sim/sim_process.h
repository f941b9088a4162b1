// Runs the firmware simulator as a child process for a test: its pty path, then its summary line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace flintwise::sim {

class SimProcess {
public:
    // Starts the program with the arguments and reads the slave path from its first line, waiting
    // up to 10 s. Raises std::runtime_error when it cannot start or prints no path.
    SimProcess(const std::string& program, const std::vector<std::string>& args);
    // Ends a simulator that still runs.
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& slave_path() const { return slave_path_; }
    // Waits for the simulator to end by itself and gives what it printed after the path, without
    // the line break. Raises std::runtime_error when it does not end within the limit.
    std::string WaitSummary(std::chrono::milliseconds limit);

private:
    // Reads stdout until a line break is buffered or the deadline passes; false at the deadline
    // or at the end of the output.
    bool ReadUntilLine(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
    std::string slave_path_;
};

}  // namespace flintwise::sim
