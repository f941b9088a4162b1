// Reading a regular file on POSIX: a non-blocking open, then the opened file itself is checked.
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/intel_hex_loader.h"

namespace flintwise {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw LoadError("Cannot read file '" + path + "': " + reason);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One read(), retried when a signal cut it short.
std::size_t read_some(int fd, char* out, std::size_t size, const std::string& path) {
    for (;;) {
        const ssize_t n = ::read(fd, out, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) fail(path, std::strerror(errno));
    }
}

}  // namespace

std::string system_error_text(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

std::string read_regular_file(const std::string& path) {
    // O_NONBLOCK: a FIFO put in the file's place since it was looked at must not hold the window
    // thread in open(); O_NOCTTY: nor may a terminal become ours. A regular file reads the same.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(path, std::strerror(errno));
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail(path, "Not a regular file");

    std::string text;
    if (static_cast<std::uintmax_t>(st.st_size) > text.max_size()) throw std::bad_alloc();
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < text.size()) {
        const std::size_t n = read_some(fd, text.data() + have, text.size() - have, path);
        if (n == 0) break;  // the file shrank
        have += n;
    }
    text.resize(have);
    // The end is probed in a small buffer of its own, so that a file of the size found costs one
    // allocation of that size. Files under /proc report 0 and a file may have grown: read on.
    for (;;) {
        char more[4096];
        const std::size_t n = read_some(fd, more, sizeof more, path);
        if (n == 0) return text;
        text.append(more, n);
    }
}

}  // namespace flintwise
