// Remaining porting utilities: the modal message box, a small store for files
// of [section] and key=value lines, the usable full-screen display modes, a
// whole-word search, sleeping, the processor clock, byte reversal, frame-rate
// statistics and a fork that marks its child. Single-threaded.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>
#include <sys/types.h>

// Shows a modal box with title and text and an "OK" button; returns 0 once it
// is dismissed (OK or closing the window). Without a display, or when GTK
// cannot start, writes "title: text" to stderr and returns 0 at once.
int tfp_message_box(const char* title, const char* text);
// Destroys the dialog (a GtkWidget) and ends the box's modal loop.
void tfp_message_box_close(void* dialog);

struct tfp_ini;

// A new store for path, filled from the file when it opens (empty otherwise).
tfp_ini* tfp_ini_load(const char* path);
int tfp_ini_set(tfp_ini* ini, const char* section, const char* key, const char* value);
int tfp_ini_set_int(tfp_ini* ini, const char* section, const char* key, int value);
// The value in a shared 1024-character buffer (cut to fit), or null.
const char* tfp_ini_get(tfp_ini* ini, const char* section, const char* key);
// As tfp_ini_get with names compared without regard to case (its own buffer).
const char* tfp_ini_get_nocase(tfp_ini* ini, const char* section, const char* key);
// The value as a decimal int; 0 when absent or empty.
int tfp_ini_get_int(tfp_ini* ini, const char* section, const char* key);
int tfp_ini_remove(tfp_ini* ini, const char* section, const char* key);
// Writes the store to its path (through tfp_fopen); 1 written, 0 not opened.
int tfp_ini_save(tfp_ini* ini);
int tfp_ini_free(tfp_ini* ini);

struct tfp_mode_rect {
    uint16_t w;
    uint16_t h;
};

// Null-terminated lists of "%dx%d" names; the list and each name come from
// malloc and are the caller's to free.
char** tfp_get_display_modes(int screenCheck);
char** tfp_default_display_modes();
// The list tfp_get_display_modes builds from SDL's modes (null: SDL gave no
// list or allows any size), the screen check with the screen size (0 x 0:
// unknown) and the X server configuration files to try (null-terminated).
char** tfp_build_display_modes(const tfp_mode_rect* sdlModes, int sdlCount, int screenCheck,
                               int screenW, int screenH, const char* const* configFiles);
// qsort comparators over char* elements (width, then height, ascending) and
// over tfp_mode_rect elements (width, then height, descending).
int tfp_compare_mode_names(const void* a, const void* b);
int tfp_compare_mode_rects(const void* a, const void* b);

// 1 when word occurs in the blank-separated list as a whole word.
int tfp_has_word(const char* list, const char* word);
int tfp_usleep(long us);
// Cycles per microsecond, measured once.
double tfp_cpu_mhz();
// Reverses the first len bytes of buf in place; returns buf.
void* tfp_reverse_bytes(void* buf, size_t len);

// Counts a frame; seconds since the previous one.
double tfp_fps_tick();
// Frames per second over the newest n seconds (1..10), or since the reset.
double tfp_fps(int n);
int tfp_fps_reset();
// Replaces the time source of the frame statistics (null: the time of day).
void tfp_fps_set_clock(void (*now)(struct timeval* tv));

// fork; the child's forked-child depth is raised by one.
pid_t tfp_fork();
void tfp_debug_break();
