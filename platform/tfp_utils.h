// Porting utilities: the data directory (read-only game data) and the user
// directory ("~/.tfp/<id>", everything the program writes), and file opening
// across both with backslash and case mending and copy on write.
// Single-threaded: path results live in shared buffers overwritten per call.
#pragma once

#include <glob.h>
#include <stdio.h>
#include <sys/types.h>

// Size of the path result buffers of tfp_find_path, tfp_get_home_dir and tfp_glob.
constexpr int TFP_PATH_MAX = 4096;

// Error codes of tfp_get_error.
constexpr int TFP_ERR_NONE = 0;
constexpr int TFP_ERR_NO_DATA_DIR = 1;

// Mode bits of tfp_find_path.
constexpr int TFP_FIND_DEFAULT_USER = 1;  // nothing found: the name under the user directory
constexpr int TFP_FIND_WRITABLE = 2;      // the file must be writable, not just readable
constexpr int TFP_FIND_LOWER_DEFAULT = 4; // the bit-1 answer uses the lower-case name
constexpr int TFP_FIND_MAKE_DIR = 8;      // the bit-1 answer's directory is created

// Sets up the directories and installs the crash handler. userId and dataEnv
// may be null (userId: installId; dataEnv: "<INSTALLID>_DATA"); without
// isDataDir the current directory is the data directory. 1 ok, 0 on error.
int tfp_utils_init(const char* progName, const char* installId, const char* userId,
                   const char* dataEnv, int (*isDataDir)(const char* dir));
// Frees the error text, the report texts and both directories.
void tfp_utils_cleanup();

int tfp_get_error();
// Text of the error code, ending with a line break; null when no buffer.
const char* tfp_get_error_text();
// Home directory of the effective user: user database, then $HOME; looked up once.
const char* tfp_get_home_dir();

// Opens only regular files, without waiting on a FIFO, in every mode: a name
// that is there as (or links to) a FIFO, socket, directory or device is one
// error line naming it and null (EISDIR, EINVAL), and is left as it is. A
// link to a regular file opens that file.
FILE* tfp_fopen(const char* name, const char* mode);
// fopen of exactly path under the same rule (the game's own paths).
FILE* tfp_fopen_regular(const char* path, const char* mode);
// Why a name that a file, a setting or a command gave may not be opened ("it
// is an absolute name", "it climbs out of its directory"), either slash
// counting; null for a relative name that stays inside the directory it is
// joined to. Reads refuse a relative name that climbs out whoever gave it.
const char* tfp_given_name_fault(const char* name);
// The same for descriptors, under the same rule.
int tfp_open(const char* name, int flags, mode_t perm = 0666);
// Full path of an existing file (or, with bit 1, the user-directory path); null when none.
const char* tfp_find_path(const char* name, int mode);
// The user-directory file that a write open of the relative name replaces
// (the name's directories are created), or null for an absolute name, a name
// that climbs out of the user directory, or no user directory. Shared buffer.
const char* tfp_user_write_path(const char* name);
// True when the relative name (or its lower-case twin) is a regular file in
// the user directory: a file the program wrote there, which reads take
// before the packed archives' copy.
bool tfp_user_file_exists(const char* name);
// Globs over the user directory, then the data directory (matches appended in that order).
int tfp_glob(const char* pattern, int flags, int (*errfunc)(const char* epath, int eerrno),
             glob_t* result);
// Creates a directory and its missing parents (relative paths under the user directory).
// 0, or -1 (also when it exists already).
int tfp_mkdir_p(const char* path, mode_t perm);

// Setters keep a copy of the text and return it (null when out of memory).
const char* tfp_set_app_name(const char* text);
const char* tfp_set_app_version(const char* text);
const char* tfp_set_build_target(const char* text);
const char* tfp_set_report_note(const char* text);
const char* tfp_set_crash_text(const char* text);
const char* tfp_get_app_name();
const char* tfp_get_app_version();
const char* tfp_get_build_target();
const char* tfp_get_report_note();
const char* tfp_get_crash_text();
const char* tfp_get_data_dir();
const char* tfp_get_user_dir();
const char* tfp_get_exe_path();
// ELF class of the program file: 1 or 2; 1 when the program is unknown, -1 when unreadable.
int tfp_get_exe_class();

// Depth of forked children of the porting layer: 0 in the started process.
int tfp_get_fork_depth();
// Called in a freshly forked child.
void tfp_raise_fork_depth();

// Plain forwarders: each calls the standard function of its name with the
// same arguments and returns its result.
FILE* tfp_fdopen(int fd, const char* mode);
FILE* tfp_freopen(const char* path, const char* mode, FILE* stream);
int tfp_fclose(FILE* stream);
size_t tfp_fread(void* ptr, size_t size, size_t n, FILE* stream);
size_t tfp_fwrite(const void* ptr, size_t size, size_t n, FILE* stream);
int tfp_fseek(FILE* stream, long offset, int whence);
long tfp_ftell(FILE* stream);
void tfp_rewind(FILE* stream);
int tfp_fgetpos(FILE* stream, fpos_t* pos);
int tfp_fsetpos(FILE* stream, const fpos_t* pos);
int tfp_fflush(FILE* stream);
void tfp_clearerr(FILE* stream);
int tfp_feof(FILE* stream);
int tfp_ferror(FILE* stream);
int tfp_fileno(FILE* stream);
ssize_t tfp_read(int fd, void* buf, size_t n);
ssize_t tfp_write(int fd, const void* buf, size_t n);
int tfp_close(int fd);
