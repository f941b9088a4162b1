// Times the Intel HEX loader and takes its peak memory, per kind of line break, beside srec_cat
// and objcopy; prints only. "loader_bench [--mb N]" sets the file size (20 MB by default).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/intel_hex_loader.h"

namespace {

// Every data record carries 32 bytes and addresses step by 32 from 0, so the 64 KB test in
// write_records is met exactly at each boundary, for example after 2048 records.
constexpr std::size_t record_bytes = 32;
// Each timed figure is the fastest of this many runs, as seconds_of takes the minimum.
constexpr int runs = 5;

// Appends the byte as two uppercase hex digits and adds it to the running sum that the record's
// checksum is built from.
void put_byte(std::string& line, unsigned b, unsigned& sum) {
    static const char digits[] = "0123456789ABCDEF";
    line += digits[(b >> 4) & 0xF];
    line += digits[b & 0xF];
    sum += b;
}

// Builds one record: colon, count, address high byte then low byte, type, data, then the checksum
// that makes all bytes sum to 0 modulo 256; for example, a byte sum of 0x1FE gives (256 - 0xFE) %
// 256 = 0x02.
void put_record(std::string& out, unsigned type, unsigned address, const std::uint8_t* data,
                std::size_t count, const std::string& line_break) {
    std::string line = ":";
    unsigned sum = 0;
    put_byte(line, static_cast<unsigned>(count), sum);
    put_byte(line, address >> 8, sum);
    put_byte(line, address & 0xFF, sum);
    put_byte(line, type, sum);
    for (std::size_t i = 0; i < count; ++i) put_byte(line, data[i], sum);
    unsigned ignored = 0;
    // The checksum goes into a throwaway sum so that it is not counted in the sum it closes.
    put_byte(line, (256 - sum % 256) % 256, ignored);
    out += line;
    out += line_break;
}

void write_file(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte, so each style's CR and LF bytes reach the file as
    // given.
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// 32-byte data records from address 0 without gaps; returns the data bytes they hold.
std::vector<std::uint8_t> write_records(const std::string& path, std::size_t file_bytes,
                                        const std::string& line_break) {
    // A fixed seed gives every line-break style the same data bytes, so the rows differ only in
    // their line breaks.
    std::mt19937 random(20240);
    std::vector<std::uint8_t> data;
    std::string text;
    // The loop stops only after passing file_bytes, so the last record, a type-4 record and the
    // end record can run past it; the extra reserve covers that.
    text.reserve(file_bytes + 4096);
    std::uint32_t address = 0;
    while (text.size() < file_bytes) {
        // A type-4 record holds bits 31..16 of the address, high byte first, and is written at
        // address 0 and at each 64 KB step; for example, 0x10000 gives {0x00, 0x01}.
        if (address % 0x10000 == 0) {
            const std::uint8_t upper[2] = {static_cast<std::uint8_t>(address >> 24),
                                           static_cast<std::uint8_t>(address >> 16)};
            put_record(text, 4, 0, upper, 2, line_break);
        }
        std::uint8_t chunk[record_bytes];
        for (auto& b : chunk) b = static_cast<std::uint8_t>(random());
        // Only the low 16 bits go in the data record; the preceding type-4 record supplies the
        // rest.
        put_record(text, 0, address & 0xFFFF, chunk, record_bytes, line_break);
        // The records run from 0 without gaps, so their bytes in order are the whole image the
        // loader should produce.
        data.insert(data.end(), chunk, chunk + record_bytes);
        address += record_bytes;
    }
    // The end-of-file record, type 1 with no data.
    text += ":00000001FF" + line_break;
    write_file(path, text);
    return data;
}

// The shortest lines there are: one data record, then empty lines to the size.
std::vector<std::uint8_t> write_empty_lines(const std::string& path, std::size_t file_bytes,
                                            const std::string& line_break) {
    // These two bytes, at address 0, are the whole expected image; the empty lines that follow add
    // nothing to it.
    const std::vector<std::uint8_t> data{0x12, 0x34};
    std::string text;
    put_record(text, 0, 0, data.data(), data.size(), line_break);
    text.reserve(file_bytes + line_break.size());
    while (text.size() < file_bytes) text += line_break;
    write_file(path, text);
    return data;
}

// Runs the step runs times and keeps the fastest wall time; step() is evaluated before ok, so a
// failure is never skipped and any failed run leaves ok false.
double seconds_of(const std::function<bool()>& step, bool& ok) {
    double best = 1e30;
    ok = true;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = step() && ok;
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// "--peak-of PROGRAM ARGS...": runs the program and prints its peak resident memory in KB, or
// -1 when it failed. This process is itself fresh and small, which matters: a forked child
// starts with its parent's high-water mark, so the bench's own memory would show in the figure.
int print_peak_of(char** argv) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        // The tools' own chatter would break the table.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        // Reached only when execvp fails; _exit skips the exit handlers and stdio flushing of the
        // copied parent, and 127 makes the parent print -1.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns this one child's resource usage; ru_maxrss is in kilobytes on Linux, and a
    // child killed by a signal or exiting non-zero counts as failed.
    const bool ok = wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    std::printf("%ld\n", ok ? usage.ru_maxrss : -1L);
    return 0;
}

// The peak resident memory in MB of a program run in a fresh process, or -1 when it failed.
double peak_mb_of(const std::string& self, const std::vector<std::string>& argv) {
    // Runs this same binary in --peak-of mode through the shell, each argument in single quotes so
    // that the shell passes it as one word.
    std::string command = "'" + self + "' --peak-of";
    for (const auto& a : argv) command += " '" + a + "'";
    std::fflush(stdout);
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    long kb = -1;
    // Reads the one number the child printed; nothing readable counts as failure.
    if (std::fscanf(out, "%ld", &kb) != 1) kb = -1;
    pclose(out);
    // Kilobytes to megabytes: 20480 KB gives 20.0.
    return kb < 0 ? -1 : static_cast<double>(kb) / 1024.0;
}

// Reads the whole file and compares it byte for byte; a missing file reads as empty.
bool same_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return got == bytes;
}

// Asks the shell whether the tool is on PATH, with its output discarded.
bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void print_row(const std::string& name, double file_mb, double seconds, double peak_mb, bool ok) {
    std::printf("%-56s %8.1f %9.3f %9.1f", name.c_str(), file_mb, seconds, file_mb / seconds);
    if (peak_mb < 0) std::printf(" %9s", "FAILED");
    else std::printf(" %9.1f", peak_mb);
    std::printf(" %s\n", ok ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // One load in a fresh process, so that its peak memory is the loader's alone.
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        flintwise::FlashImage image;
        std::int32_t highest = 0;
        // The load's result is ignored; this mode exists only so that print_peak_of can measure
        // its peak memory.
        flintwise::load_intel_hex_file(argv[2], 2, flintwise::LoadTarget{image, highest},
                                       flintwise::ConversionErrorStyle::linux_program, nullptr);
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--peak-of") return print_peak_of(argv + 2);
    std::size_t file_mb_wanted = 20;
    // strtoul gives 0 for text that is not a number, and then each file holds only its first
    // record or records.
    if (argc == 3 && std::string(argv[1]) == "--mb") file_mb_wanted = std::strtoul(argv[2], nullptr, 10);
    // MB to bytes: 20 << 20 = 20971520.
    const std::size_t file_bytes = file_mb_wanted << 20;

    std::string dir_pattern = (fs::temp_directory_path() / "flintwise-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so dir_pattern then names the
    // created directory.
    if (!mkdtemp(dir_pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = dir_pattern;
    const std::string bin = (dir / "out.bin").string();
    // The running binary's own path, which the fresh processes for peak memory are started from.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string empty = (dir / "empty.hex").string();
    write_file(empty, "");
    // The peak of a fresh process that loads nothing, printed in the header so each row's peak can
    // be read against it.
    const double baseline_mb = peak_mb_of(self, {self, "--load-once", empty});

    std::printf("HEX files of %zu MB: %zu-byte data records (type-4 records every 64 KB), or one "
                "record and then empty lines\n",
                file_mb_wanted, record_bytes);
    std::printf("seconds: best of %d loads in this process; peak: resident memory of one load in a "
                "fresh process\n(a fresh process that loads an empty file peaks at %.1f MB)\n\n",
                runs, baseline_mb);
    std::printf("%-56s %8s %9s %9s %9s %s\n", "loader and file", "MB", "seconds", "MB/s",
                "peak MB", "output matches");

    struct Style {
        const char* name;
        std::string line_break;
    };
    const Style styles[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}};
    struct Kind {
        const char* name;
        std::vector<std::uint8_t> (*write)(const std::string&, std::size_t, const std::string&);
    };
    const Kind kinds[] = {{"records", write_records}, {"empty lines", write_empty_lines}};

    std::string lf_records;
    std::vector<std::uint8_t> lf_data;
    // One image shared by all loads; it is emptied only after each file's timed runs.
    flintwise::FlashImage image;
    std::int32_t highest = 0;
    for (const Kind& kind : kinds) {
        for (const Style& style : styles) {
            const std::string hex = (dir / (std::string(kind.name) + "-" + style.name + ".hex")).string();
            const std::vector<std::uint8_t> data = kind.write(hex, file_bytes, style.line_break);
            const double file_mb = static_cast<double>(fs::file_size(hex)) / (1024.0 * 1024.0);
            bool ok = true;
            const double seconds = seconds_of(
                [&] {
                    flintwise::load_intel_hex_file(hex, 2, flintwise::LoadTarget{image, highest},
                                                   flintwise::ConversionErrorStyle::linux_program,
                                                   nullptr);
                    // The comparison runs inside the timed step, so its cost is part of the
                    // loader's seconds.
                    return image == data;
                },
                ok);
            // Swapping with a new empty FlashImage leaves image empty before the next file.
            flintwise::FlashImage().swap(image);
            const double peak = peak_mb_of(self, {self, "--load-once", hex});
            print_row(std::string("flintwise, ") + kind.name + ", " + style.name, file_mb, seconds,
                      peak, ok);
            // Kinds are the outer loop, so the first file kept is the records file with LF; it is
            // the input for srec_cat and objcopy, and every other file is removed once measured.
            if (lf_records.empty()) {
                lf_records = hex;
                lf_data = data;
            } else {
                std::error_code ec;
                fs::remove(hex, ec);
            }
        }
    }

    struct Tool {
        const char* name;
        const char* program;
        std::vector<std::string> argv;
    };
    const Tool tools[] = {
        {"srec_cat in.hex -Intel -o out.bin -Binary", "srec_cat",
         {"srec_cat", lf_records, "-Intel", "-o", bin, "-Binary"}},
        {"objcopy -I ihex -O binary", "objcopy",
         {"objcopy", "-I", "ihex", "-O", "binary", lf_records, bin}},
    };
    const double lf_mb = static_cast<double>(fs::file_size(lf_records)) / (1024.0 * 1024.0);
    for (const auto& t : tools) {
        if (!have(t.program)) {
            std::printf("%-56s %8s\n", t.name, "missing");
            continue;
        }
        bool ok = true;
        // Each timed run starts a shell and a --peak-of process around the tool, so these seconds
        // include process start-up that the loader rows do not.
        const double s = seconds_of([&] { return peak_mb_of(self, t.argv) >= 0; }, ok);
        const double peak = peak_mb_of(self, t.argv);
        // The row counts as correct only when each run exited with 0 and the tool's binary output
        // equals the expected image.
        print_row(std::string(t.name) + ", records, LF", lf_mb, s, peak, ok && same_file(bin, lf_data));
    }
    std::printf("\nthe image of the record files alone is %.1f MB\n",
                static_cast<double>(lf_data.size()) / (1024.0 * 1024.0));

    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing.
    fs::remove_all(dir, ec);
    return 0;
}
