// Times the Intel HEX loader on a generated 20 MB file beside srec_cat and objcopy; prints only.
#include <sys/resource.h>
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

constexpr std::size_t target_file_bytes = 20u << 20;
constexpr std::size_t record_bytes = 32;
constexpr int runs = 5;

void put_byte(std::string& line, unsigned b, unsigned& sum) {
    static const char digits[] = "0123456789ABCDEF";
    line += digits[(b >> 4) & 0xF];
    line += digits[b & 0xF];
    sum += b;
}

void put_record(std::string& out, unsigned type, unsigned address, const std::uint8_t* data,
                std::size_t count) {
    std::string line = ":";
    unsigned sum = 0;
    put_byte(line, static_cast<unsigned>(count), sum);
    put_byte(line, address >> 8, sum);
    put_byte(line, address & 0xFF, sum);
    put_byte(line, type, sum);
    for (std::size_t i = 0; i < count; ++i) put_byte(line, data[i], sum);
    unsigned ignored = 0;
    put_byte(line, (256 - sum % 256) % 256, ignored);
    out += line;
    out += '\n';
}

// Writes the file and returns the data bytes it holds, from address 0 without gaps.
std::vector<std::uint8_t> write_hex_file(const std::string& path) {
    std::mt19937 random(20240);
    std::vector<std::uint8_t> data;
    std::string text;
    text.reserve(target_file_bytes + 4096);
    std::uint32_t address = 0;
    while (text.size() < target_file_bytes) {
        if (address % 0x10000 == 0) {
            const std::uint8_t upper[2] = {static_cast<std::uint8_t>(address >> 24),
                                           static_cast<std::uint8_t>(address >> 16)};
            put_record(text, 4, 0, upper, 2);
        }
        std::uint8_t chunk[record_bytes];
        for (auto& b : chunk) b = static_cast<std::uint8_t>(random());
        put_record(text, 0, address & 0xFFFF, chunk, record_bytes);
        data.insert(data.end(), chunk, chunk + record_bytes);
        address += record_bytes;
    }
    text += ":00000001FF\n";
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return data;
}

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

bool same_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return got == bytes;
}

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // One load in a fresh process, so that its peak memory is the loader's alone.
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        flintwise::FlashImage image;
        std::int32_t highest = 0;
        flintwise::load_intel_hex_file(argv[2], 2, flintwise::LoadTarget{image, highest},
                                       flintwise::ConversionErrorStyle::linux_program, nullptr);
        return image.empty() ? 1 : 0;
    }
    std::string dir_pattern = (fs::temp_directory_path() / "flintwise-bench-XXXXXX").string();
    if (!mkdtemp(dir_pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = dir_pattern;
    const std::string hex = (dir / "in.hex").string();
    const std::string bin = (dir / "out.bin").string();

    const std::vector<std::uint8_t> data = write_hex_file(hex);
    const double file_mb = static_cast<double>(fs::file_size(hex)) / (1024.0 * 1024.0);
    std::printf("HEX file: %.1f MB, %zu data bytes in %zu-byte records, type-4 records every 64 KB\n",
                file_mb, data.size(), record_bytes);
    std::printf("best of %d runs each\n\n", runs);
    std::printf("%-44s %10s %10s %s\n", "loader", "seconds", "MB/s", "output matches");

    flintwise::FlashImage image;
    std::int32_t highest = 0;
    bool ok = true;
    const double ours = seconds_of(
        [&] {
            flintwise::load_intel_hex_file(hex, 2, flintwise::LoadTarget{image, highest},
                                           flintwise::ConversionErrorStyle::linux_program, nullptr);
            return image == data;
        },
        ok);
    std::printf("%-44s %10.3f %10.1f %s\n", "flintwise load_intel_hex_file (family 2)", ours,
                file_mb / ours, ok ? "yes" : "NO");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const bool once_ok = std::system(("'" + self + "' --load-once '" + hex + "'").c_str()) == 0;
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;

    struct Tool {
        const char* name;
        const char* program;
        std::string command;
    };
    const Tool tools[] = {
        {"srec_cat in.hex -Intel -o out.bin -Binary", "srec_cat",
         "srec_cat '" + hex + "' -Intel -o '" + bin + "' -Binary"},
        {"objcopy -I ihex -O binary", "objcopy",
         "objcopy -I ihex -O binary '" + hex + "' '" + bin + "'"},
    };
    for (const auto& t : tools) {
        if (!have(t.program)) {
            std::printf("%-44s %10s\n", t.name, "missing");
            continue;
        }
        const double s = seconds_of([&] { return std::system(t.command.c_str()) == 0; }, ok);
        std::printf("%-44s %10.3f %10.1f %s\n", t.name, s, file_mb / s,
                    ok && same_file(bin, data) ? "yes" : "NO");
    }
    std::printf("\npeak resident memory of one load in a fresh process: %.1f MB%s "
                "(file text, line views and image; the image alone is %.1f MB)\n",
                peak_mb, once_ok ? "" : " (the load FAILED)",
                static_cast<double>(data.size()) / (1024.0 * 1024.0));

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
