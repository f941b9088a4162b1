// Times reading and restoring a large Settings.ini, and saving and writing it back, for growing
// sizes, beside the floor of any reader of the format: one pass that splits the same text into
// lines and key=value pairs. A section full of distinct keys, the shape that once took minutes,
// fills the file. Prints figures only.
//   settings_bench [--mb N]     the largest size (16 MB, the largest file the program reads)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fakes/fake_placement.h"
#include "tests/fakes/fake_port_list.h"
#include "tests/fakes/fake_serial_port.h"
#include "tests/fakes/fake_settings_file.h"
#include "tests/fakes/fake_setup_dialog.h"
#include "tests/fakes/fake_window.h"
#include "ui/form_storage.h"
#include "ui/tessel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int runs = 3;

// A file of about this size whose flow-control section holds distinct keys, CR LF lines.
std::string settings_text(std::size_t bytes) {
    std::string text =
        "[frmTessel]\r\nFormVersion=0\r\nNormPos=40,30,529,430\r\nComPort1_Port=COM3\r\n"
        "RadioGroupPICFamily_ItemIndex=2\r\n\r\n[frmTessel\\ComPort1_FlowControl]\r\n"
        "FlowControl=fcHardware\r\n";
    text.reserve(bytes + 64);
    for (unsigned i = 0; text.size() < bytes; ++i) text += "Pasted" + std::to_string(i) + "=TRUE\r\n";
    return text;
}

// The floor: every line trimmed and split at its first '=', nothing looked up.
std::size_t split_pairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            pairs.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return pairs.size();
}

struct Timing {
    double restore_ms = 0;  // read into the copy and applied to the window
    double save_ms = 0;     // collected into the copy and turned into the file's text
    std::size_t written = 0;
};

Timing storage_run(const std::string& text) {
    using namespace flintwise;
    using namespace flintwise::testing;
    FakeWindow window(7);
    FakeSerialPort port;
    FakePortList ports;
    FakeSetupDialog setup;
    FakePlacement placement;
    FakeSettingsFile file;
    file.holds(text);
    TTessel tessel(window, port, ports, setup);
    FormStorage storage(tessel, window, placement, file);
    Timing t;
    const auto start = Clock::now();
    storage.ReadFile();
    storage.Restore();
    const auto restored = Clock::now();
    storage.Save();
    storage.WriteFile();
    const auto written = Clock::now();
    t.restore_ms = std::chrono::duration<double, std::milli>(restored - start).count();
    t.save_ms = std::chrono::duration<double, std::milli>(written - restored).count();
    t.written = file.text.size();
    return t;
}

double floor_run(const std::string& text, std::size_t& pairs) {
    const auto start = Clock::now();
    pairs = split_pairs(text);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t largest_mb = 16;
    if (argc == 3 && std::strcmp(argv[1], "--mb") == 0) largest_mb = std::strtoul(argv[2], nullptr, 10);
    std::printf("Settings.ini, a section of distinct keys; median of %d runs, each size in one run\n", runs);
    std::printf("%8s %9s %12s %12s %12s %12s %14s\n", "MB", "keys", "restore ms", "save ms",
                "floor ms", "restore/floor", "restore ns/byte");
    for (std::size_t mb = 1; mb <= largest_mb; mb *= 2) {
        const std::string text = settings_text(mb * 1024 * 1024);
        std::vector<double> restore, save, floor;
        std::size_t pairs = 0;
        for (int r = 0; r < runs; ++r) {
            floor.push_back(floor_run(text, pairs));
            const Timing t = storage_run(text);
            restore.push_back(t.restore_ms);
            save.push_back(t.save_ms);
        }
        const double m_restore = median(restore);
        const double m_floor = median(floor);
        std::printf("%8zu %9zu %12.1f %12.1f %12.1f %11.2fx %14.1f\n", mb, pairs, m_restore,
                    median(save), m_floor, m_restore / m_floor, m_restore * 1e6 / static_cast<double>(text.size()));
    }
    return 0;
}
