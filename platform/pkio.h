// Reading game data through stdio-like calls: names found in an open packed
// archive are served from it under a small handle number (1 to 32) that is
// passed where a FILE pointer would go; every other name, every write and every
// real stream goes to the porting layer's files. Single-threaded.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "platform/pkio_format.h"

constexpr int PKIO_MAX_ARCHIVES = 15;
constexpr int PKIO_MAX_HANDLES = 32;

// Results of pkio_open_archive.
constexpr int PKIO_OK = 0;
constexpr int PKIO_ERR_OPEN = 1; // cannot open, or all archive slots taken
constexpr int PKIO_ERR_READ = 2; // seek, read, header checksum or directory failure
constexpr int PKIO_ERR_MEMORY = 3;
constexpr int PKIO_ERR_LZO = 666; // the decompressor cannot be initialised

// Results of pkio_fseek on a handle.
constexpr int PKIO_SEEK_RANGE = 1;
constexpr int PKIO_SEEK_WHENCE = 2;

// Results of pkio_verify.
constexpr int PKIO_VERIFY_OK = 0;
constexpr int PKIO_VERIFY_IO = 1;
constexpr int PKIO_VERIFY_BAD = 2;
constexpr int PKIO_VERIFY_NOT_HANDLE = 666;

// Opens an archive whose header starts at start (-1: 0) and adds its entries
// after those of the archives opened before. A directory that holds a name
// twice (without regard to case) is refused as damaged blocks are. The stream stays open until
// pkio_close_all, even when the header or directory is bad.
int pkio_open_archive(const char* path, long start);
// Why the last pkio_open_archive failed ("the header's check value does not
// match", the system's reason when it cannot be opened); empty after a success.
const char* pkio_archive_error();

// "Data file 'PATH' refused: WHY" of the first archive refused (at open or
// when a block failed later) once a read has then found no file: what a
// missing file is to be blamed on; null otherwise. pkio_close_all forgets it.
const char* pkio_refusal_cause();

// A handle for a name of the directory opened in a reading mode, else a real
// stream from pkio_fopen_file; null on failure or for names over 255 characters.
FILE* pkio_fopen(const char* name, const char* mode);
// Handles: 0 (EOF for a handle not open). Real streams: fclose's result.
int pkio_fclose(FILE* stream);
// Whole items read.
size_t pkio_fread(void* buffer, size_t size, size_t count, FILE* stream);
// A line without '\r', its '\n' kept; null at the end or on failure.
char* pkio_fgets(char* buffer, int n, FILE* stream);
// Handles: 0, PKIO_SEEK_RANGE, PKIO_SEEK_WHENCE (-1 for a handle not open).
int pkio_fseek(FILE* stream, long offset, int whence);
// Position; -1 for a handle not open.
long pkio_ftell(FILE* stream);
// Handles take no writes: 0.
size_t pkio_fwrite(const void* buffer, size_t size, size_t count, FILE* stream);
// Closes handles 1 to 32; 0.
int pkio_close_handles();
// Closes every handle, forgets the directory and closes every archive.
void pkio_close_all();
// Checks the block checksums of a handle's file.
int pkio_verify(FILE* stream);
// Opens a real file through tfp_fopen, '\\' turned into '/'; null for names over 255 characters.
FILE* pkio_fopen_file(const char* name, const char* mode);
