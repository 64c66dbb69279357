// GTK's entry points for the message box, loaded the first time a box is
// shown: most runs never show one, so they never map GTK and its many
// dependencies. Typed from GTK's headers and filled with dlsym, as the GL
// table is; once loaded, GTK stays for the rest of the run.
#pragma once

#include <gtk/gtk.h>

#define TFP_GTK_FUNCS(X)                                                                           \
    X(gtk_disable_setlocale)                                                                       \
    X(gtk_init_check)                                                                              \
    X(gtk_dialog_new)                                                                              \
    X(gtk_window_set_title)                                                                        \
    X(gtk_window_set_position)                                                                     \
    X(gtk_label_new)                                                                               \
    X(gtk_widget_set_margin_start)                                                                 \
    X(gtk_widget_set_margin_end)                                                                   \
    X(gtk_widget_set_margin_top)                                                                   \
    X(gtk_widget_set_margin_bottom)                                                                \
    X(gtk_box_pack_start)                                                                          \
    X(gtk_dialog_get_content_area)                                                                 \
    X(gtk_dialog_add_button)                                                                       \
    X(g_signal_connect_data)                                                                       \
    X(gtk_widget_show_all)                                                                         \
    X(gtk_widget_grab_focus)                                                                       \
    X(gtk_main)                                                                                    \
    X(gtk_main_quit)                                                                               \
    X(gtk_events_pending)                                                                          \
    X(gtk_main_iteration)                                                                          \
    X(gtk_widget_destroy)                                                                          \
    X(g_timeout_add)                                                                               \
    X(g_source_remove)

struct TfpGtkTable {
#define TFP_GTK_SLOT(name) decltype(&::name) name = nullptr;
    TFP_GTK_FUNCS(TFP_GTK_SLOT)
#undef TFP_GTK_SLOT
};

// Filled once tfp_gtk_load succeeded; all null before.
extern TfpGtkTable g_Gtk;

// Loads GTK 3 on the first call and fills the table: 1 when every entry
// point is there, else 0 with one log line (the first call only) and the
// library let go. Later calls answer the same without trying again.
int tfp_gtk_load();
// Takes the library from dir only (null: the system's search); for a run
// that must do without GTK. Only before the first load.
void tfp_gtk_set_directory(const char* dir);
