/* A GTK module for the end-to-end tests: loaded into the real flintwise-gtk through GTK_MODULES,
 * it writes the state of every visible window (widgets, texts, screen places) to the file named by
 * FLINTWISE_PROBE_OUT ten times a second, so a test reads what a user would see. A benchmark that
 * must time the program without it names a file in FLINTWISE_PROBE_STOP: once that file exists, the
 * probe writes "stopped" in place of a dump and leaves the program's main loop for good. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* out_path;
static const char* stop_path;

static void put_escaped(FILE* f, const char* s) {
    for (; s && *s; ++s) {
        if (*s == '\n') fputs("\\n", f);
        else if (*s == '\r') fputs("\\r", f);
        else if (*s == '\\') fputs("\\\\", f);
        else fputc(*s, f);
    }
}

/* A text view's text; a long one as its line count and last lines only. */
static void put_text_view(FILE* f, GtkTextView* view) {
    GtkTextBuffer* buf = gtk_text_view_get_buffer(view);
    int lines = gtk_text_buffer_get_line_count(buf);
    GtkTextIter start, end;
    gtk_text_buffer_get_end_iter(buf, &end);
    if (lines > 400) {
        gtk_text_buffer_get_iter_at_line(buf, &start, lines - 4);
    } else {
        gtk_text_buffer_get_start_iter(buf, &start);
    }
    gchar* text = gtk_text_buffer_get_text(buf, &start, &end, FALSE);
    fprintf(f, " lines=%d text=", lines);
    put_escaped(f, text);
    g_free(text);
}

static void dump_widget(GtkWidget* w, FILE* f);

static void dump_child(GtkWidget* w, gpointer data) { dump_widget(w, data); }

static void dump_widget(GtkWidget* w, FILE* f) {
    if (!gtk_widget_get_visible(w) || !gtk_widget_get_mapped(w)) return;
    GtkWidget* top = gtk_widget_get_toplevel(w);
    int ox = 0, oy = 0, x = 0, y = 0;
    if (top && gtk_widget_get_window(top)) gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    if (w != top) gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y);
    fprintf(f, "widget type=%s name=%s sensitive=%d x=%d y=%d w=%d h=%d", G_OBJECT_TYPE_NAME(w),
            gtk_widget_get_name(w), gtk_widget_is_sensitive(w) ? 1 : 0, ox + x, oy + y, a.width,
            a.height);
    if (GTK_IS_LABEL(w)) {
        fputs(" label=", f);
        put_escaped(f, gtk_label_get_text(GTK_LABEL(w)));
    } else if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w))) {
        fputs(" label=", f);
        put_escaped(f, gtk_button_get_label(GTK_BUTTON(w)));
    } else if (GTK_IS_ENTRY(w)) {
        fputs(" text=", f);
        put_escaped(f, gtk_entry_get_text(GTK_ENTRY(w)));
    } else if (GTK_IS_TEXT_VIEW(w)) {
        put_text_view(f, GTK_TEXT_VIEW(w));
    } else if (GTK_IS_PROGRESS_BAR(w)) {
        fprintf(f, " fraction=%.4f", gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w)));
    } else if (GTK_IS_CELL_VIEW(w)) {
        /* The rows of a text combo's popup: column 0 of the model holds the text. */
        GtkTreeModel* model = gtk_cell_view_get_model(GTK_CELL_VIEW(w));
        GtkTreePath* path = gtk_cell_view_get_displayed_row(GTK_CELL_VIEW(w));
        GtkTreeIter iter;
        if (model && path && gtk_tree_model_get_column_type(model, 0) == G_TYPE_STRING &&
            gtk_tree_model_get_iter(model, &iter, path)) {
            gchar* text = NULL;
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            fputs(" label=", f);
            put_escaped(f, text);
            g_free(text);
        }
        if (path) gtk_tree_path_free(path);
    } else if (GTK_IS_COMBO_BOX(w)) {
        fprintf(f, " active=%d", gtk_combo_box_get_active(GTK_COMBO_BOX(w)));
    }
    fputc('\n', f);
    if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), dump_child, f);
}

static gboolean dump_all(gpointer unused) {
    (void)unused;
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.tmp", out_path);
    const gboolean stopping = stop_path && access(stop_path, F_OK) == 0;
    FILE* f = fopen(tmp, "w");
    if (!f) return !stopping;
    if (stopping) {
        fputs("stopped\n", f);
        fclose(f);
        rename(tmp, out_path);
        return FALSE;
    }
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        GtkWidget* w = l->data;
        if (!gtk_widget_get_visible(w) || !gtk_widget_get_mapped(w)) continue;
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(w), &width, &height);
        fprintf(f, "window title=");
        put_escaped(f, gtk_window_get_title(GTK_WINDOW(w)));
        fprintf(f, " width=%d height=%d modal=%d\n", width, height,
                gtk_window_get_modal(GTK_WINDOW(w)) ? 1 : 0);
        dump_widget(w, f);
    }
    g_list_free(tops);
    fputs("end\n", f);
    fclose(f);
    rename(tmp, out_path);
    return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv) {
    (void)argc;
    (void)argv;
    out_path = getenv("FLINTWISE_PROBE_OUT");
    stop_path = getenv("FLINTWISE_PROBE_STOP");
    if (stop_path && !*stop_path) stop_path = NULL;
    if (out_path && *out_path) g_timeout_add(100, dump_all, NULL);
}
