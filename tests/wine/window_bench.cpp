// Benchmark, not a test: the cost of the real Win32 window's terminal log, lamps and event pump
// under an upload's load, run under wine. Prints figures; asserts nothing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/main_window.h"

namespace {

// Converts performance-counter ticks to microseconds; the counter frequency is read once, on the
// first call, through the static initialiser.
double now_us() {
    static const double per_us = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / per_us;
}

// Averages count entries starting at index from; the caller keeps from + count within v, and a
// count of 0 yields 0 rather than a division by zero.
double mean(const std::vector<double>& v, std::size_t from, std::size_t count) {
    double s = 0;
    for (std::size_t i = from; i < from + count; ++i) s += v[i];
    return count != 0 ? s / static_cast<double>(count) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The line count comes from the first argument and defaults to 65536.
    const int lines = argc > 1 ? std::atoi(argv[1]) : 65536;
    // Size of the first and last windows of timings that are averaged, so a cost that grows as the
    // log fills shows as a gap between them.
    constexpr int part = 4096;
    flintwise::win::MainWindow window(GetModuleHandleA(nullptr), "Flintwise");
    if (!window.Create()) {
        std::fprintf(stderr, "window_bench: cannot create the window\n");
        return 1;
    }
    window.Show(SW_SHOWNORMAL);
    // Events left over from showing the window are processed here so they do not fall into the
    // first timings.
    window.ProcessMessages();

    // As the upload does: one line per image byte, events processed between bytes.
    std::vector<double> append(static_cast<std::size_t>(lines)), pump(append.size());
    for (int i = 0; i < lines; ++i) {
        char line[64];
        // Odd i takes the short prefix; the low byte follows in hex, so i = 0x1A3 gives "yy: A3".
        std::snprintf(line, sizeof line, "%s%02X", (i & 1) ? "yy: " : "                     yy: ",
                      static_cast<unsigned>(i & 0xFF));
        const double t0 = now_us();
        window.AppendTerminalLine(line);
        // t1 splits each iteration, so the append and the event processing it causes are timed
        // separately.
        const double t1 = now_us();
        window.ProcessMessages();
        append[static_cast<std::size_t>(i)] = t1 - t0;
        pump[static_cast<std::size_t>(i)] = now_us() - t1;
    }
    // p is capped at n, so with fewer lines than part both averages cover every line.
    const std::size_t n = append.size(), p = std::min<std::size_t>(part, n);
    std::printf("terminal append, %d lines: first %zu %.1f us each, last %zu %.1f us each\n", lines, p,
                mean(append, 0, p), p, mean(append, n - p, p));
    std::printf("events processed after an append: first %zu %.1f us each, last %zu %.1f us each\n", p,
                mean(pump, 0, p), p, mean(pump, n - p, p));

    constexpr int toggles = 4096;
    double set_us = 0, pump_us = 0;
    // The lamp alternates on and off, so every call changes its state.
    for (int i = 0; i < toggles; ++i) {
        const double a = now_us();
        window.SetVisible(flintwise::Control::RxOn, (i & 1) == 0);
        const double b = now_us();
        window.ProcessMessages();
        set_us += b - a;
        pump_us += now_us() - b;
    }
    std::printf("lamp toggled: %.1f us each, events processed after it: %.1f us each\n",
                set_us / toggles, pump_us / toggles);
    double t0 = now_us();
    t0 = now_us();
    // Here the lamp is always set to the state it already has.
    for (int i = 0; i < toggles; ++i) {
        window.SetVisible(flintwise::Control::RxOn, true);
        window.ProcessMessages();
    }
    std::printf("lamp set to its state and events processed: %.1f us each\n", (now_us() - t0) / toggles);
    t0 = now_us();
    // Baseline cost of processing events when none are pending.
    for (int i = 0; i < toggles; ++i) window.ProcessMessages();
    std::printf("events processed, none pending: %.1f us each\n", (now_us() - t0) / toggles);
    return 0;
}
