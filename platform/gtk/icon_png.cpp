// Build tool: writes the program icon's images as the PNG files of the desktop's icon theme,
// which knows no .ico files: icon_png FOLDER gives FOLDER/NxN/apps/flintwise-gtk.png.
#include <cstdio>
#include <string>

#include <glib/gstdio.h>

#include "platform/gtk/program_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_png FOLDER\n");
        return 2;
    }
    for (int pixels : {16, 32, 48}) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const std::string folder = std::string(argv[1]) + "/" + size + "/apps";
        GdkPixbuf* image =
            flintwise::icon_image(flintwise::program_icon_data, flintwise::program_icon_size, pixels);
        // The loader's fallback may be another size: the theme's folder must hold its own.
        if (!image || gdk_pixbuf_get_width(image) != pixels ||
            gdk_pixbuf_get_height(image) != pixels) {
            std::fprintf(stderr, "icon_png: the program icon has no %s image\n", size.c_str());
            return 1;
        }
        GError* error = nullptr;
        const std::string file = folder + "/flintwise-gtk.png";
        if (g_mkdir_with_parents(folder.c_str(), 0755) != 0 ||
            !gdk_pixbuf_save(image, file.c_str(), "png", &error, nullptr)) {
            std::fprintf(stderr, "icon_png: %s: %s\n", file.c_str(),
                         error ? error->message : "cannot make the folder");
            return 1;
        }
        g_object_unref(image);
    }
    return 0;
}
