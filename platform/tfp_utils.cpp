#include "platform/tfp_utils.h"

int tfp_utils_init(const char* progName, const char* installId, const char* userId,
                   const char* dataEnv, int (*isDataDir)(const char* dir)) {
    return 0;
}

void tfp_utils_cleanup() {
    
}

int tfp_get_error() {
    return 0;
}

const char* tfp_get_error_text() {
    return nullptr;
}

const char* tfp_get_home_dir() {
    return nullptr;
}

FILE* tfp_fopen(const char* name, const char* mode) {
    return nullptr;
}

int tfp_open(const char* name, int flags, mode_t perm) {
    return 0;
}

const char* tfp_find_path(const char* name, int mode) {
    return nullptr;
}

int tfp_glob(const char* pattern, int flags, int (*errfunc)(const char* epath, int eerrno),
             glob_t* result) {
    return 0;
}

int tfp_mkdir_p(const char* path, mode_t perm) {
    return 0;
}

const char* tfp_set_app_name(const char* text) {
    return nullptr;
}

const char* tfp_set_app_version(const char* text) {
    return nullptr;
}

const char* tfp_set_build_target(const char* text) {
    return nullptr;
}

const char* tfp_set_report_note(const char* text) {
    return nullptr;
}

const char* tfp_set_crash_text(const char* text) {
    return nullptr;
}

const char* tfp_get_app_name() {
    return nullptr;
}

const char* tfp_get_app_version() {
    return nullptr;
}

const char* tfp_get_build_target() {
    return nullptr;
}

const char* tfp_get_report_note() {
    return nullptr;
}

const char* tfp_get_crash_text() {
    return nullptr;
}

const char* tfp_get_data_dir() {
    return nullptr;
}

const char* tfp_get_user_dir() {
    return nullptr;
}

const char* tfp_get_exe_path() {
    return nullptr;
}

int tfp_get_exe_class() {
    return 0;
}

int tfp_get_fork_depth() {
    return 0;
}

void tfp_raise_fork_depth() {
    
}

FILE* tfp_fdopen(int fd, const char* mode) {
    return nullptr;
}

FILE* tfp_freopen(const char* path, const char* mode, FILE* stream) {
    return nullptr;
}

int tfp_fclose(FILE* stream) {
    return 0;
}

size_t tfp_fread(void* ptr, size_t size, size_t n, FILE* stream) {
    return 0;
}

size_t tfp_fwrite(const void* ptr, size_t size, size_t n, FILE* stream) {
    return 0;
}

int tfp_fseek(FILE* stream, long offset, int whence) {
    return 0;
}

long tfp_ftell(FILE* stream) {
    return 0;
}

void tfp_rewind(FILE* stream) {
    
}

int tfp_fgetpos(FILE* stream, fpos_t* pos) {
    return 0;
}

int tfp_fsetpos(FILE* stream, const fpos_t* pos) {
    return 0;
}

int tfp_fflush(FILE* stream) {
    return 0;
}

void tfp_clearerr(FILE* stream) {
    
}

int tfp_feof(FILE* stream) {
    return 0;
}

int tfp_ferror(FILE* stream) {
    return 0;
}

int tfp_fileno(FILE* stream) {
    return 0;
}

ssize_t tfp_read(int fd, void* buf, size_t n) {
    return 0;
}

ssize_t tfp_write(int fd, const void* buf, size_t n) {
    return 0;
}

int tfp_close(int fd) {
    return 0;
}

