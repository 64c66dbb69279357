/*
 * Serves files out of packed archives through stdio-like calls, with real files as the fallback.
 * Opening an archive reads its scrambled directory and decodes every block once as a check before
 * the entries join g_entries. A read open looks the name up there, takes a free slot and returns
 * the slot's number as a FILE pointer; the other calls turn that back into the slot and decode one
 * block at a time. Slots borrow the archive's stream, and block loads share g_scratch, so calls
 * must not overlap. pkio_close_all ends handles, entries and streams together.
 */
#include "platform/pkio.h"

#include <ctype.h>
#include <errno.h>
#include <lzo/lzo1x.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "platform/profile.h"
#include "platform/tfp_utils.h"

namespace {

// Marks a slot without a decoded block. It cannot equal a real index: blocks is at most 65535, so
// the highest index is 65534.
constexpr uint16_t kNoBlock = 0xFFFF;
// The decompressor may look a few bytes past what it writes.
constexpr size_t kBufferSpare = 16;

// One file of an archive. base and table are positions in the archive's stream, table with base
// already added; the stream itself belongs to g_archives.
struct Entry {
    std::string name;
    FILE* archive;
    long base;
    uint32_t size;
    long table;
};

// One open archive file. It copies what it needs from its Entry, so it can go on reading after
// DropArchive has removed that entry. pos counts decoded bytes from the start of the file.
struct Slot {
    FILE* archive = nullptr;
    long base = 0;
    uint32_t pos = 0;
    uint32_t size = 0;
    uint16_t blocks = 0;
    uint16_t current = kNoBlock;
    uint16_t decoded = 0;
    std::vector<uint8_t> table;
    std::unique_ptr<uint8_t[]> buffer; // set exactly while the slot is in use
};

// Owns the streams that entries and slots point to. Archives refused after their file was opened
// stay here as well, until pkio_close_all.
std::vector<FILE*> g_archives;
std::vector<std::string> g_archivePaths; // beside g_archives
std::vector<Entry> g_entries;
bool g_haveDirectory = false;
Slot g_slots[PKIO_MAX_HANDLES];
uint8_t g_scratch[PKIO_BLOCK_SIZE];

// Handle numbers 1 to 32 travel as FILE pointers: slot index, or -1 for a real stream.
int SlotIndex(FILE* stream) {
    // Pointer value 1 gives slot 0 and 32 gives slot 31. Null also gives -1, so callers must test
    // for null before passing the stream on to stdio.
    uintptr_t v = reinterpret_cast<uintptr_t>(stream);
    return v >= 1 && v <= uintptr_t(PKIO_MAX_HANDLES) ? int(v) - 1 : -1;
}

Slot* OpenSlot(int index) {
    // The buffer is the in-use mark, so a handle that was closed yields null here until its slot
    // is taken again.
    return index >= 0 && g_slots[index].buffer ? &g_slots[index] : nullptr;
}

bool ReadAt(FILE* f, long pos, void* buf, size_t len) {
    return pos >= 0 && tfp_fseek(f, pos, SEEK_SET) == 0 && tfp_fread(buf, 1, len, f) == len;
}

bool ReadExact(FILE* f, void* buf, size_t len) {
    return tfp_fread(buf, 1, len, f) == len;
}

// Bytes that block k of a file must yield.
uint32_t BlockLength(const Slot& s, uint32_t k) {
    // k must be a valid block index, or the unsigned subtraction wraps. With blocks of B bytes, a
    // file of 2B + 5 bytes yields B, B and 5.
    uint32_t rest = s.size - k * PKIO_BLOCK_SIZE;
    return rest < PKIO_BLOCK_SIZE ? rest : PKIO_BLOCK_SIZE;
}

void DropArchive(FILE* archive, const std::string& why);

// Whether the descrambled stored bytes of a block match its record's check value.
bool BlockMatches(const uint8_t* rec, const uint8_t* bytes, size_t len) {
    // A record holds the block's offset in bytes 0 to 3, its check value in 4 to 7 and its stored
    // length in 8 and 9. The offset seeds the checksum, so the value depends on where the block
    // lies as well as on its bytes.
    return pkio_adler32(pkio_get32(rec), bytes, len) == pkio_get32(rec + 4);
}

// Makes the block holding the position current: 0, 1 read failure (a
// check value that does not match included), 2 decompression failure,
// 3 empty file, 4 position past the last block. A read or decompression
// failure drops the archive's entries.
int LoadBlock(Slot& s) {
    if (s.size == 0)
        return 3;
    uint32_t index = s.pos / PKIO_BLOCK_SIZE;
    if (index >= s.blocks)
        return 4;
    // The block is already decoded, so a run of small reads inside it costs no file access.
    if (index == s.current)
        return 0;
    auto damaged = [&](int code, const char* why) {
        DropArchive(s.archive, why);
        return code;
    };
    const uint8_t* rec = &s.table[size_t(index) * PKIO_BLOCK_RECORD_SIZE];
    uint32_t offset = pkio_get32(rec);
    uint16_t stored = pkio_get16(rec + 8);
    // The length comes from the file, and g_scratch has room for one block only.
    if (stored > PKIO_BLOCK_SIZE)
        return damaged(1, "a block is longer than a block");
    if (tfp_fseek(s.archive, s.base + long(offset), SEEK_SET) != 0)
        return damaged(1, "a block cannot be read");
    uint32_t want = BlockLength(s, index);
    if (stored > 0) {
        if (!ReadExact(s.archive, g_scratch, stored))
            return damaged(1, "a block cannot be read");
        pkio_scramble(g_scratch, stored, PKIO_BLOCK_KEY);
        if (!BlockMatches(rec, g_scratch, stored))
            return damaged(1, "a block does not match its check value");
        // Goes in as the room for output and comes back as the length produced; the safe
        // decompressor fails rather than write beyond it.
        lzo_uint out = PKIO_BLOCK_SIZE;
        if (lzo1x_decompress_safe(g_scratch, stored, s.buffer.get(), &out, nullptr) != LZO_E_OK ||
            out < want)
            return damaged(2, "a block does not decode to the file's size");
    } else {
        // A stored length of 0 means the block is kept uncompressed at full block size, so it is
        // read and descrambled directly in the slot's buffer.
        if (!ReadExact(s.archive, s.buffer.get(), PKIO_BLOCK_SIZE))
            return damaged(1, "a block cannot be read");
        pkio_scramble(s.buffer.get(), PKIO_BLOCK_SIZE, PKIO_BLOCK_KEY);
        if (!BlockMatches(rec, s.buffer.get(), PKIO_BLOCK_SIZE))
            return damaged(1, "a block does not match its check value");
    }
    // Bytes a block decodes to beyond the file's size are not part of it.
    s.decoded = uint16_t(want);
    s.current = uint16_t(index);
    return 0;
}

void CloseSlot(Slot& s) {
    // Releasing the buffer frees the slot for the next open. The archive's stream stays open
    // because other slots may be reading from it.
    s.buffer.reset();
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<uint8_t>().swap(s.table);
    s.archive = nullptr;
    s.current = kNoBlock;
}

long FileLength(FILE* f) {
    if (tfp_fseek(f, 0, SEEK_END) != 0)
        return -1;
    return tfp_ftell(f);
}

// Why the last pkio_open_archive failed.
std::string g_archiveError;

// The first archive refused since the last pkio_close_all ("'path' refused:
// why"), and whether a read has found no file since.
std::string g_refusal;
bool g_missedSinceRefusal = false;

void NoteRefusal(const std::string& path, const std::string& why) {
    // Only the first refusal is kept, so later ones do not hide the original cause.
    if (g_refusal.empty())
        g_refusal = "Data file '" + path + "' refused: " + why;
}

int Refuse(const char* reason, int code = PKIO_ERR_READ) {
    g_archiveError = reason;
    return code;
}

// A name the directory holds twice would serve one file for another (names
// match without regard to case): such a directory is refused.
int SharedName(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    try {
        names.reserve(entries.size());
        for (const Entry& e : entries) {
            std::string n = e.name;
            for (char& c : n)
                c = char(tolower(static_cast<unsigned char>(c)));
            names.push_back(std::move(n));
        }
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory", PKIO_ERR_MEMORY);
    }
    // Sorting the lower-cased names puts equal ones side by side: "Map.dat" and "MAP.DAT" both
    // become "map.dat" and are found as neighbours.
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end())
        return PKIO_OK;
    // Looks the name up again in the entries so that the message shows the spelling used in the
    // directory.
    for (const Entry& e : entries)
        if (strcasecmp(e.name.c_str(), twice->c_str()) == 0) {
            g_archiveError = "two directory entries share the name '" + e.name + "'";
            break;
        }
    return PKIO_ERR_READ;
}

// Reads the directory of an archive; entries are added only when all of them are good.
int ReadDirectory(FILE* f, long base, std::vector<Entry>& out) {
    long length = FileLength(f);
    uint8_t header[PKIO_HEADER_SIZE];
    if (length < 0 || !ReadAt(f, base, header, sizeof header))
        return Refuse("the header cannot be read");
    // The checksum covers the first 12 header bytes, which include the entry count and directory
    // offset, so neither is used before this passes.
    if (pkio_adler32(0, header, 12) != pkio_get32(header + 12))
        return Refuse("the header's check value does not match");
    uint32_t count = pkio_get32(header + 4);
    uint32_t dir = pkio_get32(header + 8);
    long dirPos = base + long(dir);
    // The position is tested first because the subtraction after it would otherwise turn a
    // negative rest into a huge unsigned one. The product is taken in 64 bits so that a large
    // count cannot wrap. Together they bound the reserve below by the file's real length.
    if (dirPos > length || uint64_t(count) * PKIO_MIN_ENTRY_SIZE > uint64_t(length - dirPos))
        return Refuse("the directory lies past the end of the file");
    try {
        out.reserve(count);
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory", PKIO_ERR_MEMORY);
    }
    if (tfp_fseek(f, dirPos, SEEK_SET) != 0)
        return Refuse("the directory cannot be read");
    // The name and size key starts as the directory offset and is multiplied after each entry, so
    // entries can only be decoded in order from the first.
    uint32_t key = dir;
    std::vector<uint8_t> name;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t len2[2];
        if (!ReadExact(f, len2, 2))
            return Refuse("the directory is cut short");
        uint16_t len = pkio_get16(len2);
        if (len == 0)
            return Refuse("a directory entry has no name");
        name.resize(len);
        uint8_t rest[8];
        if (!ReadExact(f, name.data(), len) || !ReadExact(f, rest, 8))
            return Refuse("the directory is cut short");
        pkio_scramble(name.data(), len, key);
        // The stored length includes the terminating zero. Checking it here keeps the string built
        // below from running past the buffer.
        if (name[len - 1] != 0)
            return Refuse("a directory entry's name is damaged");
        pkio_scramble_size(rest, key);
        uint32_t size = pkio_get32(rest);
        if (size > PKIO_MAX_FILE_SIZE)
            return Refuse("a directory entry's size is too large");
        try {
            out.push_back({std::string(reinterpret_cast<const char*>(name.data())), f, base, size,
                           base + long(pkio_get32(rest + 4))});
        } catch (const std::bad_alloc&) {
            return Refuse("out of memory", PKIO_ERR_MEMORY);
        }
        key *= PKIO_ENTRY_MULTIPLIER;
    }
    return SharedName(out);
}

// Reads, checks and decodes every block of the entries: PKIO_OK, or the refusal
// naming the first block that fails. Damage anywhere refuses the whole archive.
int CheckBlocks(FILE* f, const std::vector<Entry>& entries) {
    std::vector<uint8_t> table;
    std::unique_ptr<uint8_t[]> decoded;
    try {
        decoded.reset(new uint8_t[PKIO_BLOCK_SIZE + kBufferSpare]);
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory", PKIO_ERR_MEMORY);
    }
    for (const Entry& e : entries) {
        // Rounds up, so a partly filled last block counts and an empty file has none.
        const uint32_t blocks = (e.size + PKIO_BLOCK_SIZE - 1) / PKIO_BLOCK_SIZE;
        try {
            table.assign(size_t(blocks) * PKIO_BLOCK_RECORD_SIZE, 0);
        } catch (const std::bad_alloc&) {
            return Refuse("out of memory", PKIO_ERR_MEMORY);
        }
        auto fail = [&](uint32_t k, const char* what) {
            g_archiveError = "block " + std::to_string(k) + " of '" + e.name + "' " + what;
            return PKIO_ERR_READ;
        };
        if (blocks > 0 && !ReadAt(f, e.table, table.data(), table.size()))
            return fail(0, "has a block table that cannot be read");
        for (uint32_t k = 0; k < blocks; ++k) {
            const uint8_t* rec = &table[size_t(k) * PKIO_BLOCK_RECORD_SIZE];
            const uint16_t stored = pkio_get16(rec + 8);
            if (stored > PKIO_BLOCK_SIZE)
                return fail(k, "is longer than a block");
            // Length 0 marks an uncompressed block, which always takes up a full block in the
            // archive.
            const size_t len = stored ? stored : PKIO_BLOCK_SIZE;
            if (!ReadAt(f, e.base + long(pkio_get32(rec)), g_scratch, len))
                return fail(k, "cannot be read");
            pkio_scramble(g_scratch, len, PKIO_BLOCK_KEY);
            if (!BlockMatches(rec, g_scratch, len))
                return fail(k, "does not match its check value");
            const uint32_t rest = e.size - k * PKIO_BLOCK_SIZE;
            const uint32_t want = rest < PKIO_BLOCK_SIZE ? rest : PKIO_BLOCK_SIZE;
            if (stored > 0) {
                lzo_uint out = PKIO_BLOCK_SIZE;
                // Stricter than LoadBlock: the output must have exactly the expected length here,
                // while LoadBlock accepts a longer result and ignores the rest.
                if (lzo1x_decompress_safe(g_scratch, stored, decoded.get(), &out, nullptr) !=
                        LZO_E_OK ||
                    out != want)
                    return fail(k, "does not decode to the file's size");
            } else {
                // A raw block is padded with zero bytes past the file's end.
                for (uint32_t i = want; i < PKIO_BLOCK_SIZE; ++i)
                    if (g_scratch[i] != 0)
                        return fail(k, "does not decode to the file's size");
            }
        }
    }
    return PKIO_OK;
}

// Forgets the entries of an archive found damaged after it was opened, so that
// later opens go on to the loose files; one error line for the archive.
void DropArchive(FILE* archive, const std::string& why) {
    // Finds the archive's path for the message; g_archivePaths runs in step with g_archives, so
    // both must be added to and cleared together.
    size_t i = 0;
    while (i < g_archives.size() && g_archives[i] != archive)
        ++i;
    const size_t before = g_entries.size();
    // Only the entries go. The stream remains in g_archives because open slots still hold it.
    std::vector<Entry> kept;
    for (const Entry& e : g_entries)
        if (e.archive != archive)
            kept.push_back(e);
    g_entries.swap(kept);
    // Several slots may hit the same damage. Only the call that really removed entries logs and
    // notes the refusal, which gives one line per archive.
    if (g_entries.size() != before) {
        const std::string path = i < g_archivePaths.size() ? g_archivePaths[i] : "?";
        tfp_log_error("Data file '%s' refused: %s", path.c_str(), why.c_str());
        NoteRefusal(path, why);
    }
}

} // namespace

FILE* pkio_fopen_file(const char* name, const char* mode) {
    // The limit matches the local buffer, which has one more byte for the terminator, so the copy
    // below never cuts a name short.
    if (!name || !mode || strlen(name) > PKIO_MAX_NAME)
        return nullptr;
    char path[PKIO_MAX_NAME + 1];
    lstrcpyn(path, name, sizeof path);
    ConvertPathSeparators(path);
    FILE* f = tfp_fopen(path, mode);
    // A directory opens for reading but has no contents to read (and no
    // size: its end offset can be any number).
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        tfp_fclose(f);
        // Set after the close, which could change errno itself. OpenArchive reads errno for its
        // message and to tell a missing file from other failures.
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

namespace {

// Opens and checks one archive, and sets absent only when the file does not exist. The entries are
// gathered in a local list and published at the very end, so a failure at any step leaves
// g_entries as it was.
int OpenArchive(const char* path, long start, bool* absent) {
    *absent = false;
    g_archiveError.clear();
    if (g_archives.size() >= size_t(PKIO_MAX_ARCHIVES))
        return Refuse("too many archives are open", PKIO_ERR_OPEN);
    FILE* f = pkio_fopen_file(path, "rb");
    if (!f) {
        *absent = errno == ENOENT;
        g_archiveError = strerror(errno);
        return PKIO_ERR_OPEN;
    }
    // Registered before any check, so every failure below leaves the stream to pkio_close_all
    // instead of leaking it. A refused archive therefore counts towards PKIO_MAX_ARCHIVES.
    g_archives.push_back(f);
    g_archivePaths.push_back(path);
    // A start of -1 means the archive begins at the top of the file; other values place it inside
    // a larger file, and all offsets count from there.
    long base = start == -1 ? 0 : start;
    if (base < 0)
        return Refuse("the start offset is negative");
    std::vector<Entry> added;
    int rc = ReadDirectory(f, base, added);
    if (rc != PKIO_OK)
        return rc;
    // The library must be initialised before CheckBlocks decompresses anything. Once an archive
    // has been accepted, this is not repeated.
    if (!g_haveDirectory && lzo_init() != LZO_E_OK)
        return Refuse("the decompressor cannot be initialised", PKIO_ERR_LZO);
    rc = CheckBlocks(f, added);
    if (rc != PKIO_OK)
        return rc;
    try {
        // Added at the end, so for a name held by two archives the one opened first is found
        // first.
        g_entries.insert(g_entries.end(), added.begin(), added.end());
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory", PKIO_ERR_MEMORY);
    }
    g_haveDirectory = true;
    return PKIO_OK;
}

} // namespace

int pkio_open_archive(const char* path, long start) {
    bool absent = false;
    const int rc = OpenArchive(path, start, &absent);
    // A missing archive is no damage: the loose files stand in for it.
    if (rc != PKIO_OK && !absent)
        NoteRefusal(path ? path : "", g_archiveError);
    return rc;
}

const char* pkio_refusal_cause() {
    // Gives a cause only once a read open has failed after the refusal; until then the loose files
    // may have covered for the archive.
    return g_missedSinceRefusal ? g_refusal.c_str() : nullptr;
}

const char* pkio_archive_error() {
    return g_archiveError.c_str();
}

namespace {

FILE* OpenName(const char* name, const char* mode) {
    // A file the program wrote into the user directory shadows the
    // archive's copy; loose data-directory files come after the archive.
    if (!g_haveDirectory || !strpbrk(mode, "rR") || tfp_user_file_exists(name))
        return pkio_fopen_file(name, mode);
    // Directory names use PKIO_SEPARATOR, so the slashes are changed in a copy; the untouched name
    // is still needed for the loose file.
    char key[PKIO_MAX_NAME + 1];
    lstrcpyn(key, name, sizeof key);
    for (char* p = key; *p; ++p)
        if (*p == '/')
            *p = PKIO_SEPARATOR;
    const Entry* entry = nullptr;
    for (const Entry& e : g_entries)
        if (strcasecmp(e.name.c_str(), key) == 0) {
            entry = &e;
            break;
        }
    if (!entry)
        return pkio_fopen_file(name, mode);

    int index = 0;
    // Takes the lowest free slot. When all are in use the open fails, and the loose file is not
    // tried.
    while (index < PKIO_MAX_HANDLES && g_slots[index].buffer)
        ++index;
    if (index == PKIO_MAX_HANDLES)
        return nullptr;
    Slot& s = g_slots[index];
    uint32_t blocks = (entry->size + PKIO_BLOCK_SIZE - 1) / PKIO_BLOCK_SIZE;
    try {
        s.table.assign(size_t(blocks) * PKIO_BLOCK_RECORD_SIZE, 0);
        if (blocks > 0 && !ReadAt(entry->archive, entry->table, s.table.data(), s.table.size())) {
            CloseSlot(s);
            return nullptr;
        }
        // Set only after the table was read, since the buffer is what makes the slot count as
        // open.
        s.buffer.reset(new uint8_t[PKIO_BLOCK_SIZE + kBufferSpare]);
    } catch (const std::bad_alloc&) {
        CloseSlot(s);
        return nullptr;
    }
    s.archive = entry->archive;
    s.base = entry->base;
    s.pos = 0;
    s.size = entry->size;
    s.blocks = uint16_t(blocks);
    s.current = kNoBlock;
    s.decoded = 0;
    // Adds 1 so that slot 0 does not become a null pointer. The result is no real stream and may
    // only be passed to the pkio functions.
    return reinterpret_cast<FILE*>(uintptr_t(index + 1));
}

} // namespace

FILE* pkio_fopen(const char* name, const char* mode) {
    if (!name || !mode || strlen(name) > PKIO_MAX_NAME)
        return nullptr;
    FILE* f = OpenName(name, mode);
    // Write opens are left out: failing to create a file says nothing about missing game data.
    if (!f && !g_refusal.empty() && strpbrk(mode, "rR"))
        g_missedSinceRefusal = true;
    return f;
}

int pkio_fclose(FILE* stream) {
    int index = SlotIndex(stream);
    if (index >= 0) {
        Slot* s = OpenSlot(index);
        if (!s)
            return EOF;
        CloseSlot(*s);
        return 0;
    }
    return stream ? tfp_fclose(stream) : EOF;
}

// Reads across block borders by loading the next block when the current one is used up. With
// blocks of B bytes, 30 bytes from position B - 10 are copied as 10 from one block and 20 from the
// next.
size_t pkio_fread(void* buffer, size_t size, size_t count, FILE* stream) {
    int index = SlotIndex(stream);
    if (index < 0)
        return stream ? tfp_fread(buffer, size, count, stream) : 0;
    Slot* s = OpenSlot(index);
    if (!s || s->pos >= s->size || LoadBlock(*s) != 0)
        return 0;
    size_t wanted;
    // A product too large for size_t becomes the largest value, which simply reads up to the end
    // of the file.
    if (__builtin_mul_overflow(size, count, &wanted))
        wanted = SIZE_MAX;
    // Also keeps a size of 0 away from the division at the end.
    if (wanted == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t copied = 0;
    for (;;) {
        uint32_t start = s->pos % PKIO_BLOCK_SIZE;
        size_t n = s->decoded - start;
        if (n > wanted - copied)
            n = wanted - copied;
        memcpy(out + copied, s->buffer.get() + start, n);
        copied += n;
        s->pos += uint32_t(n);
        if (copied == wanted || s->pos >= s->size)
            break;
        if (LoadBlock(*s) != 0)
            return 0;
    }
    // Counts whole items only: with 10 bytes left and items of 4, all 10 are copied and the
    // position reaches the end, but the result is 2.
    return copied / size;
}

char* pkio_fgets(char* buffer, int n, FILE* stream) {
    int index = SlotIndex(stream);
    if (index < 0)
        return stream ? fgets(buffer, n, stream) : nullptr;
    Slot* s = OpenSlot(index);
    if (!s || n < 1 || s->pos >= s->size || LoadBlock(*s) != 0)
        return nullptr;
    int taken = 0;
    int stored = 0;
    // The limit counts bytes taken from the file, dropped carriage returns included. "ab\r\n"
    // comes back as "ab\n" with n = 5; with n = 4 the call returns "ab" and the next one the
    // newline.
    while (taken < n - 1 && s->pos < s->size) {
        if (s->pos / PKIO_BLOCK_SIZE != s->current && LoadBlock(*s) != 0)
            return nullptr;
        char c = char(s->buffer[s->pos % PKIO_BLOCK_SIZE]);
        ++s->pos;
        ++taken;
        // Carriage returns are dropped for archive files only; real streams go through fgets
        // unchanged.
        if (c == '\r')
            continue;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    if (stored == 0)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int pkio_fseek(FILE* stream, long offset, int whence) {
    int index = SlotIndex(stream);
    if (index < 0)
        return stream ? tfp_fseek(stream, offset, whence) : -1;
    Slot* s = OpenSlot(index);
    if (!s)
        return -1;
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = int64_t(s->pos) + offset;
        break;
    case SEEK_END:
        if (offset > 0)
            return PKIO_SEEK_RANGE;
        target = int64_t(s->size) + offset;
        break;
    default:
        return PKIO_SEEK_WHENCE;
    }
    // The end itself is a valid position, where reads return nothing. A refused seek leaves the
    // position as it was, and no block is loaded until the next read.
    if (target < 0 || target > int64_t(s->size))
        return PKIO_SEEK_RANGE;
    s->pos = uint32_t(target);
    return 0;
}

long pkio_ftell(FILE* stream) {
    int index = SlotIndex(stream);
    if (index < 0)
        return stream ? tfp_ftell(stream) : -1;
    Slot* s = OpenSlot(index);
    return s ? long(s->pos) : -1;
}

size_t pkio_fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    // Archive files are read-only, so a write to such a handle reports 0 items.
    if (SlotIndex(stream) >= 0 || !stream)
        return 0;
    return tfp_fwrite(buffer, size, count, stream);
}

int pkio_close_handles() {
    for (Slot& s : g_slots)
        if (s.buffer)
            CloseSlot(s);
    return 0;
}

void pkio_close_all() {
    // Slots go first because they hold streams that are closed further down; the entries that
    // point to those streams are dropped before that too.
    pkio_close_handles();
    std::vector<Entry>().swap(g_entries);
    g_haveDirectory = false;
    for (FILE* f : g_archives)
        tfp_fclose(f);
    g_archives.clear();
    g_archivePaths.clear();
    g_refusal.clear();
    g_missedSinceRefusal = false;
}

// Checks the stored bytes of an open archive file against their check values without decompressing
// them. The slot's position and decoded block stay untouched; only the archive's stream moves, and
// LoadBlock seeks before each read anyway.
int pkio_verify(FILE* stream) {
    Slot* s = OpenSlot(SlotIndex(stream));
    if (!s)
        return PKIO_VERIFY_NOT_HANDLE;
    if (s->blocks == 0)
        return PKIO_VERIFY_OK;
    // Seeks once, to the first block, and then reads on. This relies on the file's blocks lying
    // one after another in the archive.
    if (tfp_fseek(s->archive, s->base + long(pkio_get32(s->table.data())), SEEK_SET) != 0)
        return PKIO_VERIFY_IO;
    for (uint32_t k = 0; k < s->blocks; ++k) {
        const uint8_t* rec = &s->table[size_t(k) * PKIO_BLOCK_RECORD_SIZE];
        uint16_t stored = pkio_get16(rec + 8);
        if (stored > PKIO_BLOCK_SIZE)
            return PKIO_VERIFY_BAD;
        size_t len = stored ? stored : PKIO_BLOCK_SIZE;
        if (!ReadExact(s->archive, g_scratch, len))
            return PKIO_VERIFY_IO;
        pkio_scramble(g_scratch, len, PKIO_BLOCK_KEY);
        if (pkio_adler32(pkio_get32(rec), g_scratch, len) != pkio_get32(rec + 4))
            return PKIO_VERIFY_BAD;
    }
    return PKIO_VERIFY_OK;
}
