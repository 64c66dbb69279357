// vtxpack: packs every regular file under a directory into one archive that
// the game reads through pkio. Blocks are LZO1X-compressed, or stored raw when
// compression does not make them smaller than a raw block.

#include <dirent.h>
#include <errno.h>
#include <lzo/lzo1x.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pkio_format.h"

namespace {

struct Input {
    std::string path; // on disk
    std::string name; // in the archive, '\\'-separated
};

struct Options {
    std::string prefix;
    std::vector<std::string> excludes; // paths relative to the directory
    std::string dir;
    std::string archive;
    // Half-written archives of other runs ("<archive>.tmp.<pid>") are never packed.
    struct stat archiveDir;
    // While this is false, archiveDir holds no valid data and must not be read.
    bool haveArchiveDir = false;
    // The archive's last path component plus ".tmp.", so out/data.pk gives "data.pk.tmp.".
    std::string tmpPrefix;
};

void Usage(FILE* out) {
    fprintf(out,
            "usage: vtxpack [--prefix NAME] [--exclude PATH]... DIRECTORY ARCHIVE\n"
            "Packs every file under DIRECTORY into ARCHIVE; entry names are the paths\n"
            "relative to DIRECTORY, after NAME when given. --exclude skips a relative path.\n");
}

// Device and inode together identify a file, so different spellings of a path, hard links and
// followed symlinks compare equal.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Walks the tree depth first and appends regular files to out. A bad entry is reported and makes
// the result false, but the walk goes on, so one run shows the other problems too. rel is empty at
// the top level; skip is the temporary archive now being written.
bool Collect(const std::string& dir, const std::string& rel, const Options& opt,
             const struct stat* skip, std::vector<Input>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
        fprintf(stderr, "vtxpack: cannot read directory %s: %s\n", dir.c_str(), strerror(errno));
        return false;
    }
    struct stat self;
    // Compared by identity, because the walk may reach the archive's directory under another
    // spelling than the command line used. Only there are names starting with tmpPrefix left out.
    bool holdsArchive =
        opt.haveArchiveDir && fstat(dirfd(d), &self) == 0 && SameFile(self, opt.archiveDir);
    std::vector<std::string> names;
    // The names are copied and the handle closed before recursing, so a deep tree does not hold
    // one open directory per level.
    while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; sorting makes the entry order repeatable.
    std::sort(names.begin(), names.end());
    bool ok = true;
    for (const std::string& n : names) {
        std::string path = dir + "/" + n;
        std::string relPath = rel.empty() ? n : rel + "/" + n;
        // Whole relative paths are compared: excluding "a/b" drops that directory with all below
        // it, since it is never entered, but keeps "a/bc".
        if (std::find(opt.excludes.begin(), opt.excludes.end(), relPath) != opt.excludes.end())
            continue;
        if (holdsArchive && n.compare(0, opt.tmpPrefix.size(), opt.tmpPrefix) == 0)
            continue;
        struct stat st;
        // stat follows links, so a link to a file is packed as that file's contents, and a
        // dangling link is an error.
        if (stat(path.c_str(), &st) != 0) {
            fprintf(stderr, "vtxpack: cannot stat %s: %s\n", path.c_str(), strerror(errno));
            ok = false;
            continue;
        }
        if (skip && SameFile(st, *skip))
            continue;
        if (S_ISDIR(st.st_mode)) {
            struct stat lst;
            // A linked directory could lead back into the tree.
            if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
                continue;
            // The recursive call stands first so that an earlier failure does not short-circuit
            // it.
            ok = Collect(path, relPath, opt, skip, out) && ok;
        } else if (S_ISREG(st.st_mode)) {
            std::string name = opt.prefix.empty() ? relPath : opt.prefix + "/" + relPath;
            std::replace(name.begin(), name.end(), '/', PKIO_SEPARATOR);
            if (name.size() > PKIO_MAX_NAME) {
                fprintf(stderr, "vtxpack: name longer than %u characters: %s\n", PKIO_MAX_NAME,
                        name.c_str());
                ok = false;
                continue;
            }
            out.push_back({path, name});
        }
    }
    return ok;
}

// Appends to the file and counts the position itself, because block records and directory entries
// store offsets as 32-bit values. It does not own the FILE.
class Writer {
public:
    explicit Writer(FILE* f) : f_(f) {}

    bool Put(const void* data, size_t len) {
        if (len == 0)
            return true;
        // The sum is taken in 64 bits; in 32 bits it could wrap and pass the test.
        if (uint64_t(pos_) + len > 0xFFFFFFFFull) {
            fprintf(stderr, "vtxpack: archive larger than 4 GiB\n");
            return false;
        }
        if (fwrite(data, 1, len, f_) != len) {
            fprintf(stderr, "vtxpack: write failed: %s\n", strerror(errno));
            return false;
        }
        pos_ += uint32_t(len);
        return true;
    }
    uint32_t Pos() const { return pos_; }

private:
    FILE* f_;
    uint32_t pos_ = 0;
};

struct Packed {
    std::string name;
    uint32_t size;
    uint32_t table;
};

// Writes the file's blocks and then its block table.
bool PackFile(const Input& in, Writer& w, Packed& out) {
    FILE* f = fopen(in.path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "vtxpack: cannot open %s: %s\n", in.path.c_str(), strerror(errno));
        return false;
    }
    // Static buffers keep these arrays off the stack but are shared by all calls, so PackFile
    // cannot run on two threads at once.
    static uint8_t block[PKIO_BLOCK_SIZE];
    // LZO can expand data it cannot compress, so the output buffer has to be larger than a block.
    static uint8_t packed[PKIO_BLOCK_SIZE + PKIO_BLOCK_SIZE / 16 + 64 + 3];
    static uint8_t work[LZO1X_1_MEM_COMPRESS];
    std::vector<uint8_t> table;
    uint64_t size = 0;
    bool ok = true;
    for (;;) {
        size_t n = fread(block, 1, PKIO_BLOCK_SIZE, f);
        if (n == 0)
            break;
        size += n;
        if (size > PKIO_MAX_FILE_SIZE) {
            fprintf(stderr, "vtxpack: %s is too large\n", in.path.c_str());
            ok = false;
            break;
        }
        lzo_uint plen = sizeof packed;
        // A compressor error is turned into a full-block length, which selects the raw branch
        // below.
        if (lzo1x_1_compress(block, n, packed, &plen, work) != LZO_E_OK)
            plen = PKIO_BLOCK_SIZE;
        uint8_t* stored;
        uint16_t storedLen;
        size_t len;
        if (plen < PKIO_BLOCK_SIZE) {
            stored = packed;
            storedLen = uint16_t(plen);
            len = plen;
        } else {
            // A raw block is always a full PKIO_BLOCK_SIZE bytes, so a short tail is zero-padded
            // and the file size tells how much of it counts. The length 0 in the record marks it
            // as raw.
            memset(block + n, 0, PKIO_BLOCK_SIZE - n);
            stored = block;
            storedLen = 0;
            len = PKIO_BLOCK_SIZE;
        }
        uint8_t rec[PKIO_BLOCK_RECORD_SIZE] = {};
        // The record needs the block's own offset, so it is built before Put advances the
        // position. The checksum covers the bytes before scrambling, which then changes the buffer
        // in place.
        pkio_put32(rec, w.Pos());
        pkio_put32(rec + 4, pkio_adler32(w.Pos(), stored, len));
        pkio_put16(rec + 8, storedLen);
        table.insert(table.end(), rec, rec + sizeof rec);
        pkio_scramble(stored, len, PKIO_BLOCK_KEY);
        if (!w.Put(stored, len)) {
            ok = false;
            break;
        }
        // A short read means end of file or an error; ferror below tells them apart.
        if (n < PKIO_BLOCK_SIZE)
            break;
    }
    if (ok && ferror(f)) {
        fprintf(stderr, "vtxpack: read failed: %s\n", in.path.c_str());
        ok = false;
    }
    fclose(f);
    out.name = in.name;
    out.size = uint32_t(size);
    // Taken after the last block, so it is where the table begins. An empty file writes no blocks
    // and no table, and its entry has size 0.
    out.table = w.Pos();
    return ok && w.Put(table.data(), table.size());
}

// Lays out the archive as header, then each file's blocks and block table, then the directory. The
// header goes out as zeros first to reserve its space, since the directory's offset is known only
// once the files are written.
bool PackAll(const std::vector<Input>& inputs, FILE* f) {
    Writer w(f);
    uint8_t header[PKIO_HEADER_SIZE] = {};
    if (!w.Put(header, sizeof header))
        return false;
    std::vector<Packed> packed(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!PackFile(inputs[i], w, packed[i]))
            return false;
    uint32_t dir = w.Pos();
    // The key starts as the directory's offset and is multiplied after each entry, wrapping at 32
    // bits, so entries have to be decoded in order from the first.
    uint32_t key = dir;
    for (const Packed& p : packed) {
        // Two length bytes, the name with its terminator, then size and table offset of four bytes
        // each. A 5-character name stores length 6 and takes 2 + 5 + 1 + 8 = 16 bytes.
        std::vector<uint8_t> entry(2 + p.name.size() + 1 + 8);
        uint16_t len = uint16_t(p.name.size() + 1);
        pkio_put16(entry.data(), len);
        uint8_t* name = entry.data() + 2;
        memcpy(name, p.name.c_str(), len);
        pkio_scramble(name, len, key);
        uint8_t* rest = name + len;
        pkio_put32(rest, p.size);
        pkio_scramble_size(rest, key);
        pkio_put32(rest + 4, p.table);
        if (!w.Put(entry.data(), entry.size()))
            return false;
        key *= PKIO_ENTRY_MULTIPLIER;
    }
    pkio_put32(header, PKIO_HEADER_TAG);
    pkio_put32(header + 4, uint32_t(packed.size()));
    pkio_put32(header + 8, dir);
    // The checksum covers the first 12 header bytes, so those must be filled in before it.
    pkio_put32(header + 12, pkio_adler32(0, header, 12));
    // Written directly, because Put would count these bytes as appended.
    if (fseek(f, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, f) != sizeof header) {
        fprintf(stderr, "vtxpack: write failed: %s\n", strerror(errno));
        return false;
    }
    return true;
}

bool ParseArgs(int argc, char** argv, Options& opt) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without a value, falls through to the dash test and is rejected.
        if ((a == "--prefix" || a == "--exclude") && i + 1 < argc) {
            std::string v = argv[++i];
            // Trailing slashes go, so that "maps/" matches the relative path "maps" and a prefix
            // does not produce a doubled separator.
            while (!v.empty() && v.back() == '/')
                v.pop_back();
            if (a == "--prefix")
                opt.prefix = v;
            else
                opt.excludes.push_back(v);
        } else if (a == "--") {
            rest.insert(rest.end(), argv + i + 1, argv + argc);
            break;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2)
        return false;
    opt.dir = rest[0];
    opt.archive = rest[1];
    size_t slash = opt.archive.rfind('/');
    // The slash is kept so that "/a.pk" yields "/" and not an empty path.
    std::string archiveDir = slash == std::string::npos ? "." : opt.archive.substr(0, slash + 1);
    opt.haveArchiveDir = stat(archiveDir.c_str(), &opt.archiveDir) == 0;
    opt.tmpPrefix = opt.archive.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        Usage(stderr);
        return 2;
    }
    if (lzo_init() != LZO_E_OK) {
        fprintf(stderr, "vtxpack: the compressor cannot be initialised\n");
        return 1;
    }
    struct stat old;
    // The old archive's identity is taken now, before the rename replaces it.
    bool haveOld = stat(opt.archive.c_str(), &old) == 0;
    // Written beside the archive and renamed over it, so a failed run leaves the old one.
    std::string tmp = opt.archive + ".tmp." + std::to_string(getpid());
    FILE* f = fopen(tmp.c_str(), "w+b");
    if (!f) {
        fprintf(stderr, "vtxpack: cannot create %s: %s\n", tmp.c_str(), strerror(errno));
        return 1;
    }
    struct stat self;
    // Lets Collect recognise the temporary file if it lies inside the packed tree.
    fstat(fileno(f), &self);
    std::vector<Input> inputs;
    bool ok = Collect(opt.dir, "", opt, &self, inputs);
    // The previous archive may lie in the tree too, perhaps under another path, and is about to be
    // replaced, so it is matched by identity and not packed into its successor.
    if (haveOld)
        inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                    [&](const Input& in) {
                                        struct stat st;
                                        return stat(in.path.c_str(), &st) == 0 && SameFile(st, old);
                                    }),
                     inputs.end());
    ok = ok && PackAll(inputs, f);
    // fclose flushes buffered data, so its failure counts as a failed write. It stands first so
    // that the file is closed even after an error.
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), opt.archive.c_str()) != 0) {
        // With ok still true it was rename that failed, and errno describes that.
        if (ok)
            fprintf(stderr, "vtxpack: cannot write %s: %s\n", opt.archive.c_str(), strerror(errno));
        unlink(tmp.c_str());
        return 1;
    }
    return 0;
}
