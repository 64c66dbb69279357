// Finds a shared library the way the dynamic loader would (its own search,
// LD_LIBRARY_PATH, ld.so.conf with includes, the standard and multiarch
// directories) and accepts only a readable file of the program's ELF class
// that really loads. Results live in shared buffers overwritten per call.
#pragma once

constexpr int TFP_LIB_PATH_MAX = 4096;

// Path of a usable "lib<name>.so" (or a versioned variant) in dir, or found
// by the system search when dir is null; null when none.
const char* tfp_find_library(int loadByName, const char* dir, const char* name, int version);
// 1 when the path in buf (TFP_LIB_PATH_MAX bytes) or one of its versioned
// variants "<path>.*" is usable; buf then holds the usable path.
int tfp_test_library(char* buf);
// Usable "<dir>/<libFile>" for a directory named by the loader configuration
// file (following include lines up to depth 10), or null.
const char* tfp_search_ld_conf(const char* file, const char* libFile, int depth);
// qsort comparator over char* paths: higher version numbers after ".so" first.
int tfp_compare_library_versions(const void* a, const void* b);
// The fifth byte of the file (1: 32-bit, 2: 64-bit), -1 when unreadable.
int tfp_get_elf_class(const char* path);

// Prefix put before the fixed system paths ("/etc/ld.so.conf", "/usr/lib", ...);
// null or "" for the real root.
void tfp_library_set_root(const char* root);
// ELF class candidates must have; 0 takes the program's own class.
void tfp_library_set_class(int elfClass);
