// Program entry of flintwise-gtk: icon, toolkit, the window with its logic, the event loop.
#include <gtk/gtk.h>

#include "platform/gtk/form_binding.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/program_icon.h"
#include "ui/form_main.h"

#include "platform/gtk/serial/posix_serial_port.h"

int main(int argc, char** argv) {
    // The icon is decoded before the toolkit starts, as the window's layout expects it ready.
    GdkPixbuf* icon =
        flintwise::icon_image(flintwise::program_icon_data, flintwise::program_icon_size, 48);
    gtk_init(&argc, &argv);
    if (icon) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }

    flintwise::PosixSerialPort port;
    flintwise::GtkMainWindow window;
    flintwise::TForm_Main form(window, port);
    flintwise::bind_form_main(window, form);
    window.Dispatch([&] { form.FormCreate(); });
    window.Show();
    if (!window.Closed()) gtk_main();
    port.Close();
    return 0;
}
