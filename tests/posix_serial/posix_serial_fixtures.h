// Shared fixtures of the POSIX serial tests: a pty, a private temp folder, bounded master I/O.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gtk/serial/posix_serial_port.h"
#include "tests/sim/pty_pair.h"

namespace flintwise::test {

// Generous: these are limits for a loaded machine, never expected durations.
constexpr auto io_limit = std::chrono::seconds(10);

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/flintwise-posix-serial.XXXXXX";
        if (::mkdtemp(name)) path_ = name;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads exactly n bytes from a descriptor, or fewer when the limit passes first.
inline std::vector<std::uint8_t> read_exactly(int fd, std::size_t n) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + io_limit;
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        std::uint8_t buf[512];
        const auto want = n - got.size() < sizeof buf ? n - got.size() : sizeof buf;
        const ssize_t r = ::read(fd, buf, want);
        if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
}

inline bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + io_limit;
    while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r > 0) done += static_cast<std::size_t>(r);
        else { pollfd p{fd, POLLOUT, 0}; ::poll(&p, 1, 100); }
    }
    return done == bytes.size();
}

// Waits for one of the wanted bytes on the port, passing over others; nullopt at the limit.
inline std::optional<std::uint8_t> await_byte(PosixSerialPort& port, const std::string& wanted,
                                              std::string* passed_over = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + io_limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto b = port.ReadByte(100);
        if (!b) continue;
        if (wanted.find(static_cast<char>(*b)) != std::string::npos) return b;
        if (passed_over) passed_over->push_back(static_cast<char>(*b));
    }
    return std::nullopt;
}

}  // namespace flintwise::test
