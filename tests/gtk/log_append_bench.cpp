// Benchmark: the cost of one terminal line, with the event processing an upload does after it,
// at the start and at the end of a 65536-line log. Prints its figures; asserts nothing.
#include <cstdio>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/main_window.h"

namespace {

void measure(int width) {
    flintwise::GtkMainWindow window;
    window.Show();
    window.SetWindowWidth(width);
    while (!gtk_widget_get_mapped(window.Toplevel())) gtk_main_iteration();
    std::printf("window %d wide:\n", width);
    constexpr int total = 65536;
    constexpr int sample = 2048;
    gint64 start = 0;
    for (int i = 0; i < total; ++i) {
        if (i == 0 || i == total - sample) start = g_get_monotonic_time();
        char line[64];
        std::snprintf(line, sizeof line, "%s%02X",
                      i % 2 ? "         xx: " : "                     yy: ", i & 0xFF);
        window.AppendTerminalLine(line);
        window.ProcessMessages();
        if (i == sample - 1 || i == total - 1) {
            const double us = static_cast<double>(g_get_monotonic_time() - start) / sample;
            std::printf("  lines %5d-%5d: %.1f us per line with event processing\n",
                        i + 1 - sample, i, us);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no X display: set DISPLAY\n");
        return 1;
    }
    // The terminal out of view (the start width) and in view (Show Details).
    for (int width : {504, 738}) measure(width);
    return 0;
}
