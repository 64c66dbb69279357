#include "platform/profile.h"
#include <stdarg.h>

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file) {
    return 0;
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    return 0;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
    return 0;
}

int ProfileCacheLoad(const char* path) {
    return 0;
}

void ProfileCacheFree() {
    
}

int lstrcpyn(char* dst, const char* src, int size) {
    return 0;
}

int _snprintf(char* buf, int size, const char* fmt, ...) {
    return 0;
}

char* GetKeyNameText(int key, char* buf, int size) {
    return nullptr;
}

int GetCurrentDirectory(int size, char* buf) {
    return 0;
}

void ConvertPathSeparators(char* text) {
    
}

int IsRegularFile(const char* path) {
    return 0;
}

