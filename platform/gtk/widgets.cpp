// Makes the window's labels, lists and arrow buttons, and fits a button's caption to its button.
#include "platform/gtk/widgets.h"

#include <algorithm>

namespace flintwise {
namespace {

// The layout's "times [adobe]" is not to be had on a current system; a bold serif stands in.
constexpr const char* serif_face = "DejaVu Serif Bold";

const GdkColor red = {0, 0xFFFF, 0, 0};

void set_font(GtkWidget* widget, int pixels) {
    PangoFontDescription* font = pango_font_description_from_string(serif_face);
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    gtk_widget_modify_font(widget, font);
    pango_font_description_free(font);
}

}  // namespace

GtkWidget* label(const char* text) {
    GtkWidget* l = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(l), 0.0f, 0.0f);
    return l;
}

GtkWidget* step_label(const char* text, int pixels, bool wrap) {
    GtkWidget* l = label(text);
    set_font(l, pixels);
    gtk_widget_modify_fg(l, GTK_STATE_NORMAL, &red);
    if (wrap) gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    return l;
}

GtkWidget* combo(const std::vector<const char*>& items) {
    GtkWidget* box = gtk_combo_box_text_new();
    for (const char* item : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), item);
    return box;
}

GtkWidget* glyph_button(ArrowDirection direction, const char* hint) {
    GtkWidget* button = gtk_button_new();
    GdkPixbuf* glyph = make_arrow_glyph(direction);
    GtkWidget* image = gtk_image_new_from_pixbuf(glyph);
    if (glyph) g_object_unref(glyph);
    gtk_widget_show(image);
    gtk_container_add(GTK_CONTAINER(button), image);
    gtk_widget_set_tooltip_text(button, hint);
    return button;
}

namespace {

// The room inside a button of a fixed size for its caption: within its border, frame, inner
// border and focus line, as the toolkit allocates the caption.
void caption_room(GtkWidget* button, int& width, int& height) {
    gint focus_width = 0, focus_pad = 0;
    GtkBorder* inner_border = nullptr;
    gtk_widget_style_get(button, "focus-line-width", &focus_width, "focus-padding", &focus_pad,
                         "inner-border", &inner_border, nullptr);
    const GtkBorder inner = inner_border ? *inner_border : GtkBorder{1, 1, 1, 1};
    if (inner_border) gtk_border_free(inner_border);
    const GtkStyle* style = gtk_widget_get_style(button);
    const int edge = static_cast<int>(gtk_container_get_border_width(GTK_CONTAINER(button))) +
                     focus_width + focus_pad;
    int request_width = 0, request_height = 0;
    gtk_widget_get_size_request(button, &request_width, &request_height);
    width = request_width - 2 * (edge + style->xthickness) - inner.left - inner.right;
    height = request_height - 2 * (edge + style->ythickness) - inner.top - inner.bottom;
}

// The face sizes tried for a caption that needs two lines: the button's own, then down in half
// points to this share of it.
constexpr double smallest_caption_share = 0.7;

}  // namespace

void fit_caption(GtkWidget* button) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    if (!GTK_IS_LABEL(child)) return;
    int room_width = 0, room_height = 0;
    caption_room(button, room_width, room_height);
    if (room_width <= 0 || room_height <= 0) return;  // a button without a fixed size
    GtkLabel* caption = GTK_LABEL(child);
    PangoLayout* layout = gtk_widget_create_pango_layout(child, gtk_label_get_text(caption));
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    if (width <= room_width) {
        g_object_unref(layout);
        return;
    }
    PangoFontDescription* font =
        pango_font_description_copy(gtk_widget_get_style(child)->font_desc);
    const bool absolute = pango_font_description_get_size_is_absolute(font);
    const int own_size = pango_font_description_get_size(font);
    const int smallest = static_cast<int>(own_size * smallest_caption_share);
    pango_layout_set_width(layout, room_width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int size = own_size;
    PangoRectangle logical;
    for (;; size -= PANGO_SCALE / 2) {
        if (absolute) {
            pango_font_description_set_absolute_size(font, size);
        } else {
            pango_font_description_set_size(font, size);
        }
        pango_layout_set_font_description(layout, font);
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        if (logical.width <= room_width && logical.height <= room_height) break;
        if (size - PANGO_SCALE / 2 < smallest) break;
    }
    g_object_unref(layout);
    gtk_label_set_line_wrap(caption, TRUE);
    gtk_label_set_line_wrap_mode(caption, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(caption, GTK_JUSTIFY_CENTER);
    // Wrapped at the widest line's width, which breaks the same lines as the room does: a label
    // wrapped at a wider width than its text places the text at its left edge, not centred.
    gtk_widget_set_size_request(child, std::min(logical.width, room_width), -1);
    if (size != own_size) gtk_widget_modify_font(child, font);
    pango_font_description_free(font);
}

}  // namespace flintwise
