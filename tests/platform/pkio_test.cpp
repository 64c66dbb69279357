/*
 * Tests the archive reader on archives that the real packer program builds in a temporary
 * directory per test. Small generators make repeatable contents, Pack writes them to disk and runs
 * the packer, and the tests compare what the pkio calls return with the contents they began with.
 * The damage tests edit an archive's bytes with the help of ReadLayout, FixHeader and the
 * scrambler, so that the intended check meets the damage. Open archives and handles are
 * process-wide state of the reader, which is why the fixture closes everything after each test and
 * loops that reopen archives do so themselves.
 */
#include "platform/pkio.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

using namespace vtxtest;

namespace {

// Deterministic bytes: words from a small vocabulary (compresses well) or noise (does not).
std::string MakeText(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta\n", "shot ", "ship "};
    std::string s;
    while (s.size() < size) {
        // The word is picked from bits 16 and up, because the low bits of a linear congruential
        // generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        s += kWords[(seed >> 16) % 6];
    }
    // The last word usually overshoots, so the text is cut to the exact size; size 0 gives an
    // empty string.
    s.resize(size);
    return s;
}

// Xorshift generator. A seed of 0 would stay 0 and give only zero bytes, which compress well, so
// pass a nonzero seed.
std::string MakeNoise(size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = char(seed >> 24);
    }
    return s;
}

// Lines of many lengths ending in "\r\n", the last one without a line break.
std::string MakeCrLfText(size_t minSize) {
    // Line i has i * 37 % 200 letters: 0, 37, 74, 111, 148, 185, 22 and so on. As 37 and 200 share
    // no factor, 200 lines run through every length from 0 to 199. The longest line with its break
    // is 201 bytes and fits the 300-byte buffer of the line test.
    std::string s;
    for (int i = 0; s.size() < minSize; ++i) {
        s += std::string(size_t(i * 37 % 200), char('a' + i % 26));
        s += "\r\n";
    }
    return s + "tail";
}

// What fgets with a large enough buffer yields for text.
std::vector<std::string> ExpectedLines(const std::string& text) {
    // Drops every '\r' and cuts after each '\n', so "a\r\nb" gives "a\n" and "b". An unfinished
    // last line is kept, while an empty rest adds no line.
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\r')
            continue;
        cur += c;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

// Reads until a call returns less than a full chunk. If the size is a multiple of the chunk, one
// more call returning 0 ends the loop: 32768 bytes in chunks of 4096 take nine calls. A failed
// read ends it the same way, so callers must compare the result. The chunk must be at least 1, or
// the loop never ends.
std::string ReadAll(FILE* h, size_t chunk) {
    std::string out;
    std::vector<char> buf(chunk);
    for (;;) {
        size_t n = pkio_fread(buf.data(), 1, chunk, h);
        out.append(buf.data(), n);
        if (n < chunk)
            break;
    }
    return out;
}

// The count includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two counts has a meaning.
int OpenFdCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Gives each test its own temporary directory, where Pack puts both the input folders and the
// archives.
class PkioTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = MakeTempDir("pkio");
        ASSERT_FALSE(tmp_.empty());
    }
    void TearDown() override {
        // Without this the entries of one test's archives would still answer to their names in the
        // next test.
        pkio_close_all();
        RemoveTree(tmp_);
    }

    // Writes files (relative path -> bytes) under a fresh directory and packs it
    // with the entry-name prefix; returns the archive's path.
    std::string Pack(const std::string& tag, const std::map<std::string, std::string>& files,
                     const std::string& prefix = "data") {
        // The tag names both the input folder and the archive. Use a new one for each archive
        // within a test: a folder that exists already is accepted, and files left in it would be
        // packed as well.
        std::string dir = tmp_ + "/" + tag;
        mkdir(dir.c_str(), 0700);
        for (const auto& f : files) {
            // Makes every parent folder from the top down: for "a/b/c.txt" first "a", then "a/b".
            // Folders made for an earlier file simply fail to be made again.
            for (size_t p = f.first.find('/'); p != std::string::npos; p = f.first.find('/', p + 1))
                mkdir((dir + "/" + f.first.substr(0, p)).c_str(), 0700);
            EXPECT_TRUE(WriteFile(dir + "/" + f.first, f.second));
        }
        std::string archive = tmp_ + "/" + tag + ".dat";
        ProcessResult r = RunProcess({VTXPACK_PATH, "--prefix", prefix, dir, archive});
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a string; a failed pack is reported here and the caller goes on with the path.
        EXPECT_EQ(r.status, 0) << r.err;
        return archive;
    }

    std::string tmp_;
};

// The sizes lie around the block size of 32768: one below, exact and one above. 70000 is two
// blocks and 4464 bytes, 65536 is two whole blocks, and 98300 is four bytes short of three. The
// table is built once, so references into it stay valid for the whole run.
const std::map<std::string, std::string>& SizeTable() {
    static const std::map<std::string, std::string> files = {
        {"s0.bin", ""},
        {"s1.bin", "x"},
        {"s32767.bin", MakeText(32767, 1)},
        {"s32768.bin", MakeText(32768, 2)},
        {"s32769.bin", MakeText(32769, 3)},
        {"s70000.bin", MakeText(70000, 4)},
        {"noise.bin", MakeNoise(98300, 5)},
        {"noise70000.bin", MakeNoise(70000, 8)},
        {"noise65536.bin", MakeNoise(65536, 6)},
        {"crlf.txt", MakeCrLfText(70000)},
    };
    return files;
}

TEST(PkioFormat, Adler32MatchesTheDefinitionAndContinues) {
    // The plain definition, reduced after every byte.
    auto reference = [](uint32_t start, const std::string& s) {
        // Both halves of the start value are reduced as well: for 0xFFFFFFFF each half is 65535
        // and starts at 14.
        uint32_t a = (start & 0xFFFF) % 65521, b = (start >> 16) % 65521;
        for (unsigned char c : s) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        return (b << 16) | a;
    };
    EXPECT_EQ(pkio_adler32(1, "Wikipedia", 9), 0x11E60398u);
    // With start 0 and no bytes both sums stay 0. The archive header uses this start value too.
    EXPECT_EQ(pkio_adler32(0, "", 0), 0u);
    // Bytes of 0xff make the sums grow fastest, so an implementation that puts off its reduction
    // for too long would overflow here.
    const std::string ff(100000, '\xff');
    const std::string text = MakeNoise(70000, 9);
    for (uint32_t start : {0u, 1u, 16u, 0xFFFFFFFFu, 0x12345678u}) {
        EXPECT_EQ(pkio_adler32(start, ff.data(), ff.size()), reference(start, ff)) << start;
        uint32_t whole = pkio_adler32(start, text.data(), text.size());
        EXPECT_EQ(whole, reference(start, text)) << start;
        // A sum over the first 12345 bytes, given as the start value for the rest, must equal the
        // sum over everything.
        uint32_t part = pkio_adler32(start, text.data(), 12345);
        EXPECT_EQ(pkio_adler32(part, text.data() + 12345, text.size() - 12345), whole) << start;
    }
}

TEST(PkioFormat, ScramblerCoversWordGroupsThenSingleBytes) {
    const uint32_t k = 0x01020304u;
    struct Case {
        size_t len;
        size_t wordBytes;   // XORed as whole words
        size_t singleBytes; // XORed one byte each
    };
    // Whole groups of 16 bytes are XORed as four words each. Of the remaining bytes, the first
    // (rest / 4) are XORed singly and the others stay as they are. For 30 bytes that is 16 bytes
    // as words, then 14 / 4 = 3 single bytes at 16 to 18, with 19 to 29 untouched.
    const Case cases[] = {{0, 0, 0},   {3, 0, 0},   {4, 0, 1},   {15, 0, 3}, {16, 16, 0},
                          {17, 16, 0}, {30, 16, 3}, {35, 32, 0}, {47, 32, 3}};
    for (const Case& c : cases) {
        // On a buffer of zeros the XOR leaves the key stream itself in plain view.
        std::vector<uint8_t> buf(c.len, 0);
        pkio_scramble(buf.data(), buf.size(), k);
        // The key moves on by PKIO_KEY_STEP after every word and also after every single byte,
        // which uses only its low eight bits.
        uint32_t key = k;
        size_t i = 0;
        for (; i < c.wordBytes; i += 4, key += PKIO_KEY_STEP)
            EXPECT_EQ(pkio_get32(&buf[i]), key) << c.len << " at " << i;
        for (size_t j = 0; j < c.singleBytes; ++j, ++i, key += PKIO_KEY_STEP)
            EXPECT_EQ(buf[i], uint8_t(key)) << c.len << " at " << i;
        for (; i < c.len; ++i)
            EXPECT_EQ(buf[i], 0) << c.len << " at " << i;
        // XOR with the same key stream undoes itself, so one function both scrambles and
        // unscrambles.
        pkio_scramble(buf.data(), buf.size(), k);
        EXPECT_EQ(buf, std::vector<uint8_t>(c.len, 0)) << c.len;
    }
}

TEST_F(PkioTest, PackerStoresRawBlocksOnlyWhereCompressionDoesNotHelp) {
    std::string text = Pack("text", {{"t.bin", MakeText(70000, 4)}});
    // A short last block stays compressed (a raw block would take 32768 bytes);
    // one that LZO makes longer than a block is stored raw and padded.
    std::string noiseShortTail = Pack("noise1", {{"n.bin", MakeNoise(70000, 5)}});
    // 98300 is 2 * 32768 + 32764. The last block lacks only four bytes, and noise of that length
    // grows past 32768 under LZO.
    std::string noiseLongTail = Pack("noise2", {{"n.bin", MakeNoise(98300, 5)}});
    long textSize = long(ReadFile(text).size());
    EXPECT_LT(textSize, 70000 / 2);
    long shortTail = long(ReadFile(noiseShortTail).size());
    // Two raw blocks of 32768 and a tail of 4464 bytes that LZO cannot shrink. The 400 bytes of
    // slack above leave room for the header, directory, block records and the growth of the tail;
    // a padded raw tail would go far beyond them.
    EXPECT_GE(shortTail, 2 * 32768 + 4464);
    EXPECT_LT(shortTail, 2 * 32768 + 4464 + 400);
    long longTail = long(ReadFile(noiseLongTail).size());
    // All three blocks are raw, the last one padded to 32768, so only header, directory and
    // records come on top.
    EXPECT_GE(longTail, 3 * 32768);
    EXPECT_LT(longTail, 3 * 32768 + 256);
}

TEST_F(PkioTest, PackerSkipsItsOutputExcludedPathsAndHalfWrittenArchives) {
    std::string dir = tmp_ + "/in";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    // The input folder holds the output of an earlier run and the kind of temporary file that an
    // interrupted run would leave, since the archive is written into the folder it packs.
    const std::map<std::string, std::string> files = {{"a.txt", "a"},
                                                      {"CMakeLists.txt", "top"},
                                                      {"sub/CMakeLists.txt", "sub"},
                                                      {"out.dat", "old"},
                                                      {"out.dat.tmp.99999", "partial"}};
    for (const auto& f : files)
        ASSERT_TRUE(WriteFile(dir + "/" + f.first, f.second));
    std::string out = dir + "/out.dat";
    // The excluded path counts from the packed folder, so the CMakeLists.txt in "sub" is still
    // packed.
    ProcessResult r =
        RunProcess({VTXPACK_PATH, "--prefix", "data", "--exclude", "CMakeLists.txt", dir, out});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(pkio_open_archive(out.c_str(), -1), PKIO_OK);
    struct Case {
        const char* name;
        bool packed;
    };
    const Case cases[] = {{"data/a.txt", true},
                          {"data/sub/CMakeLists.txt", true},
                          {"data/CMakeLists.txt", false},
                          {"data/out.dat", false},
                          {"data/out.dat.tmp.99999", false}};
    for (const Case& c : cases) {
        FILE* h = pkio_fopen(c.name, "rb");
        // Archive entries have handle values from 1 to 32. A non-null result alone would not do,
        // as a name missing from the archive can still open a real file relative to the working
        // directory.
        bool handle = h && reinterpret_cast<uintptr_t>(h) <= 32;
        EXPECT_EQ(handle, c.packed) << c.name;
        if (h)
            pkio_fclose(h);
    }

    // A failed run leaves the old archive and no temporary file behind.
    std::string keep = tmp_ + "/keep.dat";
    ASSERT_TRUE(WriteFile(keep, "keep"));
    // Even the shortest name is too long with this prefix: 250 + 1 + 5 = 256 characters for
    // "a.txt".
    r = RunProcess({VTXPACK_PATH, "--prefix", std::string(250, 'p'), dir, keep});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("longer than 255"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(keep), "keep");
    int leftovers = 0;
    if (DIR* d = opendir(tmp_.c_str())) {
        // Temporary files carry the archive's name followed by ".tmp.", and 13 is the length of
        // "keep.dat.tmp.".
        while (struct dirent* e = readdir(d))
            leftovers += strncmp(e->d_name, "keep.dat.tmp.", 13) == 0;
        closedir(d);
    }
    EXPECT_EQ(leftovers, 0);
    // Status 2 stands for a wrong command line, status 1 for a run that failed.
    EXPECT_EQ(RunProcess({VTXPACK_PATH, dir}).status, 2);
    EXPECT_EQ(RunProcess({VTXPACK_PATH, tmp_ + "/missing", tmp_ + "/m.dat"}).status, 1);
}

TEST_F(PkioTest, RoundTripByteForByteInChunksOfEverySize) {
    ASSERT_EQ(pkio_open_archive(Pack("a", SizeTable()).c_str(), -1), PKIO_OK);
    for (const auto& f : SizeTable()) {
        // A chunk of 7 does not divide 32768, so some reads straddle a block border; 32768 keeps
        // to the borders, and 100000 takes any file of the table in one call.
        for (size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(32768), size_t(100000)}) {
            // Single-byte reads of the large files are left out, as they would need tens of
            // thousands of calls each.
            if (chunk == 1 && f.second.size() > 40000)
                continue;
            FILE* h = pkio_fopen(("data/" + f.first).c_str(), "rb");
            ASSERT_NE(h, nullptr) << f.first;
            uintptr_t v = reinterpret_cast<uintptr_t>(h);
            EXPECT_TRUE(v >= 1 && v <= 32) << f.first;
            std::string got = ReadAll(h, chunk);
            EXPECT_EQ(got.size(), f.second.size()) << f.first << " chunk " << chunk;
            // EXPECT_TRUE keeps the contents, up to 98300 bytes, out of a failure message.
            EXPECT_TRUE(got == f.second) << f.first << " chunk " << chunk;
            EXPECT_EQ(pkio_ftell(h), long(f.second.size()));
            // Another read at the end gives nothing, also when the last one ended exactly on a
            // block border.
            char c;
            EXPECT_EQ(pkio_fread(&c, 1, 1, h), 0u);
            EXPECT_EQ(pkio_fclose(h), 0);
        }
    }
}

TEST_F(PkioTest, ReadCountsWholeItemsOnly) {
    ASSERT_EQ(pkio_open_archive(Pack("a", SizeTable()).c_str(), -1), PKIO_OK);
    FILE* h = pkio_fopen("data/s32769.bin", "rb");
    ASSERT_NE(h, nullptr);
    std::vector<char> buf(40000);
    // 32769 bytes hold 6553 whole items of 5 bytes; the rest is copied but not counted.
    EXPECT_EQ(pkio_fread(buf.data(), 5, 8000, h), 6553u);
    // The position counts every byte copied, 32769, and not just the 6553 * 5 = 32765 that belong
    // to whole items.
    EXPECT_EQ(pkio_ftell(h), 32769);
    EXPECT_EQ(std::string(buf.data(), 32769), SizeTable().at("s32769.bin"));
    EXPECT_EQ(pkio_fseek(h, 0, SEEK_SET), 0);
    // An item size or a count of 0 reads nothing and leaves the position at 0.
    EXPECT_EQ(pkio_fread(buf.data(), 0, 10, h), 0u);
    EXPECT_EQ(pkio_fread(buf.data(), 10, 0, h), 0u);
    EXPECT_EQ(pkio_ftell(h), 0);
}

TEST_F(PkioTest, LinesWithoutCarriageReturnsAcrossBlocks) {
    ASSERT_EQ(pkio_open_archive(Pack("a", SizeTable()).c_str(), -1), PKIO_OK);
    FILE* h = pkio_fopen("data/crlf.txt", "r");
    ASSERT_NE(h, nullptr);
    // The text is longer than two blocks, so some lines begin in one block and end in the next.
    std::vector<std::string> want = ExpectedLines(SizeTable().at("crlf.txt"));
    char line[300];
    size_t i = 0;
    while (pkio_fgets(line, sizeof line, h)) {
        // Stops before want[i] would be read past its end if the reader returns too many lines.
        ASSERT_LT(i, want.size());
        ASSERT_EQ(line, want[i]) << "line " << i;
        ++i;
    }
    EXPECT_EQ(i, want.size());
    EXPECT_EQ(pkio_fgets(line, sizeof line, h), nullptr);
    pkio_fclose(h);
}

TEST_F(PkioTest, LineCasesAndTheEndOfFilesOfWholeBlocks) {
    std::string whole = MakeText(65536, 7);
    std::string noise = SizeTable().at("noise.bin");
    ASSERT_EQ(pkio_open_archive(Pack("a", {{"crlf.txt", "a\r\nb"},
                                           {"long.txt", std::string(100, 'q') + "\n"},
                                           {"whole.txt", whole},
                                           {"noise.bin", noise},
                                           {"empty.txt", ""}})
                                    .c_str(),
                                -1),
              PKIO_OK);
    struct Case {
        const char* name;
        int n;
        std::vector<std::string> lines; // then null
    };
    // At most n - 1 characters are taken per call: with n = 4 the long line comes in pieces of
    // three, "qqq" and "qqq", and the rest is left unread.
    const Case cases[] = {
        {"crlf.txt", 80, {"a\n", "b"}},
        {"long.txt", 4, {"qqq", "qqq"}},
        {"crlf.txt", 2, {"a"}}, // the '\r' counts towards n - 1, is dropped and leaves nothing
        {"empty.txt", 80, {}},
    };
    for (const Case& c : cases) {
        FILE* h = pkio_fopen((std::string("data/") + c.name).c_str(), "r");
        ASSERT_NE(h, nullptr) << c.name;
        char buf[128];
        for (const std::string& want : c.lines) {
            ASSERT_NE(pkio_fgets(buf, c.n, h), nullptr) << c.name << " " << c.n;
            EXPECT_EQ(buf, want) << c.name << " " << c.n;
        }
        // After two pieces of three, long.txt still has 95 of its 101 bytes, so only the other
        // cases have to be at their end here.
        if (std::string(c.name) != "long.txt") {
            EXPECT_EQ(pkio_fgets(buf, c.n, h), nullptr) << c.name;
        }
        // With n = 0 there is no room even for the closing zero byte, so the result is null
        // whatever is left in the file.
        EXPECT_EQ(pkio_fgets(buf, 0, h), nullptr);
        pkio_fclose(h);
    }
    // At the end of a file of whole blocks nothing reads past its block table,
    // and a raw last block gives nothing beyond the file's size.
    for (const char* name : {"data/whole.txt", "data/noise.bin"}) {
        FILE* h = pkio_fopen(name, "rb");
        ASSERT_NE(h, nullptr);
        std::string all = ReadAll(h, 1000);
        EXPECT_EQ(all.size(), std::string(name) == "data/whole.txt" ? whole.size() : noise.size());
        char buf[128];
        // ReadAll has left the position at the end, so this call starts right behind the last
        // block.
        EXPECT_EQ(pkio_fgets(buf, sizeof buf, h), nullptr) << name;
        EXPECT_EQ(pkio_fseek(h, 0, SEEK_END), 0);
        EXPECT_EQ(pkio_fgets(buf, sizeof buf, h), nullptr) << name;
        EXPECT_EQ(pkio_fread(buf, 1, 1, h), 0u) << name;
        // One byte before the end, a read of 100 must return just that byte. In noise.bin the raw
        // last block is stored as 32768 bytes, of which only 32764 belong to the file.
        EXPECT_EQ(pkio_fseek(h, -1, SEEK_END), 0);
        ASSERT_EQ(pkio_fread(buf, 1, 100, h), 1u) << name;
        EXPECT_EQ(buf[0], all.back());
        pkio_fclose(h);
    }
    FILE* h = pkio_fopen("data/noise.bin", "rb");
    char buf[64];
    // A call with a 64-byte buffer moves on by at most 63 bytes, so 98300 bytes take at least 1561
    // calls, one more than 98300 / 63 rounded down. The bytes may include zeros, so the loop looks
    // at the returned pointer and not at the text.
    int calls = 0;
    while (pkio_fgets(buf, sizeof buf, h))
        ++calls;
    EXPECT_EQ(pkio_ftell(h), long(noise.size()));
    EXPECT_GT(calls, int(noise.size() / 63));
    pkio_fclose(h);
}

TEST_F(PkioTest, SeeksOfAllThreeKinds) {
    ASSERT_EQ(pkio_open_archive(Pack("a", SizeTable()).c_str(), -1), PKIO_OK);
    // One file has compressed blocks and the other has raw ones, so both ways of fetching a block
    // are sought through.
    for (const char* name : {"s70000.bin", "noise70000.bin"}) {
        const std::string& data = SizeTable().at(name);
        FILE* h = pkio_fopen((std::string("data/") + name).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        struct Step {
            long offset;
            int whence;
            int rc;
            long pos; // afterwards
        };
        // Each relative step starts where the one before left off: 40000 - 50000 is refused and
        // stays at 40000, then -8000 gives 32000 and +1000 crosses into the second block at 33000.
        // From there 37001 would land one past the end and is refused, while 37000 reaches 70000,
        // which is a valid position. An offset of 2^32 + 1 would look like 1 if it were cut to 32
        // bits. 32767 and 65535 are the last bytes of the first two blocks.
        const Step steps[] = {
            {40000, SEEK_SET, 0, 40000},
            {-50000, SEEK_CUR, PKIO_SEEK_RANGE, 40000},
            {-8000, SEEK_CUR, 0, 32000},
            {1000, SEEK_CUR, 0, 33000},
            {37001, SEEK_CUR, PKIO_SEEK_RANGE, 33000},
            {(1L << 32) + 1, SEEK_CUR, PKIO_SEEK_RANGE, 33000},
            {37000, SEEK_CUR, 0, 70000},
            {0, SEEK_SET, 0, 0},
            {-1, SEEK_SET, PKIO_SEEK_RANGE, 0},
            {70001, SEEK_SET, PKIO_SEEK_RANGE, 0},
            {70000, SEEK_SET, 0, 70000},
            {-1, SEEK_END, 0, 69999},
            {-70000, SEEK_END, 0, 0},
            {-70001, SEEK_END, PKIO_SEEK_RANGE, 0},
            {1, SEEK_END, PKIO_SEEK_RANGE, 0},
            {-32768, SEEK_END, 0, 37232},
            {0, 7, PKIO_SEEK_WHENCE, 37232},
            {0, SEEK_END, 0, 70000},
            {32767, SEEK_SET, 0, 32767},
            {65535, SEEK_SET, 0, 65535},
            {5, SEEK_SET, 0, 5},
        };
        for (const Step& s : steps) {
            EXPECT_EQ(pkio_fseek(h, s.offset, s.whence), s.rc) << name << " " << s.offset;
            ASSERT_EQ(pkio_ftell(h), s.pos) << name << " " << s.offset;
            char buf[100];
            size_t n = pkio_fread(buf, 1, sizeof buf, h);
            // Near the end fewer than 100 bytes are left: 1 at position 69999 and 0 at 70000.
            size_t want = std::min<size_t>(sizeof buf, data.size() - size_t(s.pos));
            ASSERT_EQ(n, want) << name << " " << s.offset;
            EXPECT_EQ(std::string(buf, n), data.substr(size_t(s.pos), n))
                << name << " " << s.offset;
            // The read has moved the position, and the next step may be relative to it, so it is
            // put back.
            pkio_fseek(h, s.pos, SEEK_SET);
        }
        pkio_fclose(h);
    }
}

// Offsets of the archive's first directory entry and of its first block record.
struct Layout {
    size_t dir;
    size_t firstRecord;
};

// The header holds the directory's offset at byte 8. An entry is a 16-bit name length, the name
// with its zero byte, the 32-bit size and the 32-bit offset of its first block record. For
// "data\b.txt" the length is 11, so the record offset is at dir + 2 + 11 + 4 = dir + 17. Length
// and record offset are stored unscrambled. No bounds are tested, so pass only archives as the
// packer wrote them.
Layout ReadLayout(const std::string& a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a.data());
    Layout l;
    l.dir = pkio_get32(p + 8);
    uint16_t len = pkio_get16(p + l.dir);
    l.firstRecord = pkio_get32(p + l.dir + 2 + len + 4);
    return l;
}

// Recomputes the sum over the first 12 bytes, kept at byte 12. Without it a changed entry count or
// directory offset would already fail at the header, and the directory checks would not be
// reached.
void FixHeader(std::string& a) {
    uint8_t* p = reinterpret_cast<uint8_t*>(&a[0]);
    pkio_put32(p + 12, pkio_adler32(0, p, 12));
}

TEST_F(PkioTest, VerifyFindsDamagedBlocks) {
    std::string path = Pack("a", SizeTable());
    ASSERT_EQ(pkio_open_archive(path.c_str(), -1), PKIO_OK);
    for (const auto& f : SizeTable()) {
        FILE* h = pkio_fopen(("data/" + f.first).c_str(), "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_OK) << f.first;
        pkio_fclose(h);
    }
    FILE* real = fopen(path.c_str(), "rb");
    EXPECT_EQ(pkio_verify(real), PKIO_VERIFY_NOT_HANDLE);
    fclose(real);
    // 3 is within the range of handle values, but its slot is free at this point, which gives the
    // same answer as a stdio stream.
    EXPECT_EQ(pkio_verify(reinterpret_cast<FILE*>(uintptr_t(3))), PKIO_VERIFY_NOT_HANDLE);
    pkio_close_all();

    // One flipped stored byte in the first, middle or last block of a
    // compressed and of a raw file.
    for (const char* name : {"s70000.bin", "noise.bin"}) {
        // Both files have exactly three blocks, so block 2 is the last one in each.
        for (int block : {0, 1, 2}) {
            // The archive holds a single file, so the first block record is sure to belong to it.
            std::string a = Pack(std::string("one_") + name + std::to_string(block),
                                 {{name, SizeTable().at(name)}});
            std::string bytes = ReadFile(a);
            Layout l = ReadLayout(bytes);
            // Block records are 12 bytes each and lie one after another; a record begins with the
            // file offset of the block's stored bytes.
            const uint8_t* rec =
                reinterpret_cast<const uint8_t*>(bytes.data()) + l.firstRecord + 12 * block;
            bytes[pkio_get32(rec) + 3] ^= 0x40;
            // Damaged after it was opened (the archive is refused when opened damaged).
            ASSERT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK);
            // The directory was read at open, so the entry is still found, and the damage shows
            // only when pkio_verify reads the blocks again.
            ASSERT_TRUE(WriteFile(a, bytes));
            FILE* h = pkio_fopen((std::string("data/") + name).c_str(), "rb");
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_BAD) << name << " block " << block;
            pkio_close_all();
            EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_ERR_READ) << name << block;
            // The message gives the block number from 0 and the name as stored, with a backslash.
            EXPECT_EQ(std::string(pkio_archive_error()), "block " + std::to_string(block) +
                                                             " of 'data\\" + name +
                                                             "' does not match its check value");
            pkio_close_all();
        }
    }
}

TEST_F(PkioTest, BrokenHeaderChecksumAddsNoEntries) {
    std::string good = Pack("good", {{"a.txt", "from good"}});
    std::string bad = Pack("bad", {{"b.txt", "from bad"}, {"a.txt", "shadow"}});
    std::string bytes = ReadFile(bad);
    // One flipped bit in the first 12 bytes is enough, as the header checksum covers them all.
    bytes[0] ^= 1;
    ASSERT_TRUE(WriteFile(bad, bytes));

    EXPECT_EQ(pkio_open_archive(bad.c_str(), -1), PKIO_ERR_READ);
    EXPECT_EQ(pkio_fopen("data/b.txt", "rb"), nullptr);
    // In the second round a sound archive is already open: the refusal must add nothing and also
    // leave the entries that are there in working order.
    ASSERT_EQ(pkio_open_archive(good.c_str(), -1), PKIO_OK);
    EXPECT_EQ(pkio_open_archive(bad.c_str(), -1), PKIO_ERR_READ);
    EXPECT_EQ(pkio_fopen("data/b.txt", "rb"), nullptr);
    FILE* h = pkio_fopen("data/a.txt", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h, 100), "from good");
}

TEST_F(PkioTest, FirstArchiveOpenedServesASharedName) {
    std::string first = Pack("first", {{"same.txt", "first"}, {"only1.txt", "one"}});
    std::string second = Pack("second", {{"same.txt", "second"}, {"only2.txt", "two"}});
    ASSERT_EQ(pkio_open_archive(first.c_str(), -1), PKIO_OK);
    ASSERT_EQ(pkio_open_archive(second.c_str(), -1), PKIO_OK);
    struct Case {
        const char* name;
        const char* text;
    };
    // The order of opening decides: "same.txt" comes from the first archive, while names found in
    // just one archive are served whichever was opened first.
    for (const Case& c : {Case{"data/same.txt", "first"}, Case{"data/only1.txt", "one"},
                          Case{"data/only2.txt", "two"}}) {
        FILE* h = pkio_fopen(c.name, "rb");
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(ReadAll(h, 100), c.text);
        pkio_fclose(h);
    }
}

TEST_F(PkioTest, ArchiveAtAStartOffset) {
    std::string a = Pack("a", {{"x.txt", MakeText(40000, 3)}});
    std::string embedded = tmp_ + "/embedded.bin";
    // The offsets inside the archive were not adjusted for the 1000 bytes in front, so the reader
    // has to add the start offset itself. With -1 it does not find the archive behind the filler.
    ASSERT_TRUE(WriteFile(embedded, std::string(1000, 'z') + ReadFile(a)));
    EXPECT_EQ(pkio_open_archive(embedded.c_str(), -1), PKIO_ERR_READ);
    ASSERT_EQ(pkio_open_archive(embedded.c_str(), 1000), PKIO_OK);
    FILE* h = pkio_fopen("data/x.txt", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(ReadAll(h, 5000) == MakeText(40000, 3));
    EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_OK);
}

TEST_F(PkioTest, NamesMatchAcrossCaseAndSeparators) {
    ASSERT_EQ(pkio_open_archive(Pack("a", {{"defs/Hero.txt", "hero"}}, "DATA").c_str(), -1),
              PKIO_OK);
    struct Case {
        const char* name;
        bool found;
    };
    // Case and the kind of separator do not matter, but the name must match from start to end: a
    // missing prefix, a leading slash, or one character more or less finds nothing.
    const Case cases[] = {
        {"data/defs/Hero.txt", true},   {"DATA\\DEFS\\HERO.TXT", true},
        {"data\\defs/hero.TXT", true},  {"Data/Defs/hero.txt", true},
        {"data/defs/Hero.tx", false},   {"defs/Hero.txt", false},
        {"data/defs/Hero.txt2", false}, {"/data/defs/Hero.txt", false},
    };
    for (const Case& c : cases) {
        FILE* h = pkio_fopen(c.name, "r");
        EXPECT_EQ(h != nullptr, c.found) << c.name;
        if (h) {
            EXPECT_EQ(ReadAll(h, 10), "hero");
            pkio_fclose(h);
        }
    }
}

TEST_F(PkioTest, WritingModesOpenRealFiles) {
    // An absolute prefix makes the entry name an absolute real path as well.
    std::string dir = tmp_ + "/real";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::string archive = Pack("a", {{"out.txt", "packed"}}, dir);
    std::string before = ReadFile(archive);
    ASSERT_EQ(pkio_open_archive(archive.c_str(), -1), PKIO_OK);
    std::string name = dir + "/out.txt";

    // "r+" is still served from the archive, and such a handle reads but writes nothing.
    FILE* h = pkio_fopen(name.c_str(), "r+");
    ASSERT_NE(h, nullptr);
    EXPECT_LE(reinterpret_cast<uintptr_t>(h), 32u);
    EXPECT_EQ(pkio_fwrite("x", 1, 1, h), 0u);
    EXPECT_EQ(ReadAll(h, 10), "packed");
    pkio_fclose(h);

    // "w" and "a" pass the archive by. The first creates the file and ends at 4, the second
    // appends to it and ends at 8.
    for (const char* mode : {"w", "a"}) {
        FILE* f = pkio_fopen(name.c_str(), mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_GT(reinterpret_cast<uintptr_t>(f), 32u) << mode;
        EXPECT_EQ(pkio_fwrite("real", 1, 4, f), 4u);
        EXPECT_EQ(pkio_ftell(f), std::string(mode) == "w" ? 4 : 8);
        EXPECT_EQ(pkio_fclose(f), 0);
    }
    EXPECT_EQ(ReadFile(name), "realreal");
    EXPECT_TRUE(ReadFile(archive) == before);
}

TEST_F(PkioTest, RealFilesThroughEveryCall) {
    std::string name = tmp_ + "/plain.txt";
    ASSERT_TRUE(WriteFile(name, "one\r\ntwo\n"));
    // Runs without and with an archive open, as an open archive must not change how names it does
    // not hold are served.
    for (bool withArchive : {false, true}) {
        if (withArchive) {
            ASSERT_EQ(pkio_open_archive(Pack("a", {{"x", "x"}}).c_str(), -1), PKIO_OK);
        }
        FILE* f = pkio_fopen(name.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_GT(reinterpret_cast<uintptr_t>(f), 32u);
        char buf[32];
        ASSERT_NE(pkio_fgets(buf, sizeof buf, f), nullptr);
        EXPECT_STREQ(buf, "one\r\n"); // stdio keeps the '\r'
        EXPECT_EQ(pkio_ftell(f), 5);
        // The file is 9 bytes long, so four before the end is the start of "two\n".
        EXPECT_EQ(pkio_fseek(f, -4, SEEK_END), 0);
        EXPECT_EQ(pkio_fread(buf, 1, sizeof buf, f), 4u);
        EXPECT_EQ(pkio_verify(f), PKIO_VERIFY_NOT_HANDLE);
        EXPECT_EQ(pkio_fclose(f), 0);
        // Backslashes of real names are mended.
        std::string back = name;
        back[back.rfind('/')] = '\\';
        f = pkio_fopen(back.c_str(), "rb");
        ASSERT_NE(f, nullptr) << back;
        pkio_fclose(f);
    }
}

TEST_F(PkioTest, NamesOver255CharactersDoNotOpenACutPath) {
    // Fills the path up to exactly 255 characters, counting the separator.
    std::string cut = tmp_ + "/" + std::string(255 - tmp_.size() - 1, 'n');
    ASSERT_EQ(cut.size(), 255u);
    ASSERT_TRUE(WriteFile(cut, "keep"));
    // If the name were cut to 255 characters, it would name the file above: reading would open the
    // wrong file, and "w" would empty it. The "keep" below shows that this did not happen.
    std::string longer = cut + "xyz";
    for (const char* mode : {"r", "rb", "w", "a+"}) {
        EXPECT_EQ(pkio_fopen(longer.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(pkio_fopen_file(longer.c_str(), mode), nullptr) << mode;
    }
    EXPECT_EQ(pkio_open_archive(longer.c_str(), -1), PKIO_ERR_OPEN);
    EXPECT_EQ(ReadFile(cut), "keep");
    // 255 characters are still allowed, so the limit itself is not refused.
    FILE* f = pkio_fopen(cut.c_str(), "r");
    ASSERT_NE(f, nullptr);
    pkio_fclose(f);
}

// A directory opens for reading under stdio, but its end offset is no size:
// a loader that measured it would ask for an absurd buffer.
TEST_F(PkioTest, DirectoriesDoNotOpenAsFiles) {
    const std::string dir = tmp_ + "/a_directory";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // A separator at the end, of either kind, must not get a directory through.
    for (const std::string& name : {dir, dir + "/", dir + "\\"}) {
        EXPECT_EQ(pkio_fopen(name.c_str(), "rb"), nullptr) << name;
        EXPECT_EQ(pkio_fopen_file(name.c_str(), "r"), nullptr) << name;
    }
    EXPECT_EQ(pkio_open_archive(dir.c_str(), -1), PKIO_ERR_OPEN);
}

TEST_F(PkioTest, ThirtyTwoHandlesAndStaleHandles) {
    ASSERT_EQ(pkio_open_archive(Pack("a", {{"f.txt", "line\n"}}).c_str(), -1), PKIO_OK);
    std::vector<FILE*> handles;
    for (int i = 0; i < 32; ++i) {
        FILE* h = pkio_fopen("data/f.txt", "r");
        ASSERT_NE(h, nullptr) << i;
        // A handle is its slot number plus one, cast to a pointer, so it is never null.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h), uintptr_t(i + 1));
        handles.push_back(h);
    }
    EXPECT_EQ(pkio_fopen("data/f.txt", "r"), nullptr);
    // handles[9] has the value 10. It is the only free slot, so the next open must return the same
    // value.
    EXPECT_EQ(pkio_fclose(handles[9]), 0);
    FILE* again = pkio_fopen("data/f.txt", "r");
    EXPECT_EQ(again, handles[9]);

    // Handle values whose slot is free never reach stdio.
    auto expectDead = [](FILE* h) {
        // Stdio would follow a pointer such as 1 and crash, so the reader has to answer for these
        // values itself, with the results that stand for failure.
        char buf[8];
        EXPECT_EQ(pkio_fread(buf, 1, 8, h), 0u);
        EXPECT_EQ(pkio_fgets(buf, 8, h), nullptr);
        EXPECT_NE(pkio_fseek(h, 0, SEEK_SET), 0);
        EXPECT_EQ(pkio_ftell(h), -1);
        EXPECT_EQ(pkio_fwrite("x", 1, 1, h), 0u);
        EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_NOT_HANDLE);
        EXPECT_EQ(pkio_fclose(h), EOF);
    };
    // Closes the handles but not the archive: the open further down still finds the file and
    // starts again at slot 1.
    EXPECT_EQ(pkio_close_handles(), 0);
    expectDead(handles[0]);
    expectDead(handles[31]);
    FILE* h = pkio_fopen("data/f.txt", "r");
    EXPECT_EQ(h, handles[0]);
    pkio_close_all();
    expectDead(h);
    expectDead(reinterpret_cast<FILE*>(uintptr_t(32)));
}

TEST_F(PkioTest, FifteenArchivesAtMostWithoutLeakingStreams) {
    std::string a = Pack("a", {{"f.txt", "x"}});
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK) << i;
    // Taken with all fifteen archives open, so the refused sixteenth must leave the count as it
    // is.
    int fds = OpenFdCount();
    EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_ERR_OPEN);
    EXPECT_EQ(OpenFdCount(), fds);
    pkio_close_all();
    // Closing must give back more than ten descriptors; the bound is loose, so it does not rest on
    // exactly one per archive.
    EXPECT_LT(OpenFdCount(), fds - 10);
    EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK);
    EXPECT_EQ(pkio_open_archive((tmp_ + "/missing.dat").c_str(), -1), PKIO_ERR_OPEN);
}

TEST_F(PkioTest, DamagedDirectoriesAddNoEntries) {
    std::string good = Pack("good", {{"keep.txt", "kept"}});
    std::string a = Pack("a", {{"a.txt", "aaa"}, {"b.txt", MakeText(40000, 1)}});
    const std::string orig = ReadFile(a);
    const Layout l = ReadLayout(orig);
    const uint32_t dir = uint32_t(l.dir);
    struct Case {
        const char* what;
        // Receives the archive's bytes and the offset of its directory, which is also the name and
        // size key of the first entry.
        void (*mutate)(std::string&, uint32_t dir);
    };
    const Case cases[] = {
        {"count beyond the file",
         [](std::string& s, uint32_t) {
             pkio_put32(reinterpret_cast<uint8_t*>(&s[4]), 0x7FFFFFFF);
         }},
        {"count one too many",
         [](std::string& s, uint32_t) { pkio_put32(reinterpret_cast<uint8_t*>(&s[4]), 3); }},
        {"directory past the end",
         [](std::string& s, uint32_t) {
             pkio_put32(reinterpret_cast<uint8_t*>(&s[8]), uint32_t(s.size() + 1));
         }},
        {"zero name length",
         [](std::string& s, uint32_t d) { pkio_put16(reinterpret_cast<uint8_t*>(&s[d]), 0); }},
        {"unterminated name",
         [](std::string& s, uint32_t d) {
             // The name is unscrambled, its closing zero byte is overwritten and it is scrambled
             // again with the same key, so the reader sees a name without an end.
             uint8_t* p = reinterpret_cast<uint8_t*>(&s[d]);
             uint16_t len = pkio_get16(p);
             pkio_scramble(p + 2, len, d);
             p[2 + len - 1] = 'x';
             pkio_scramble(p + 2, len, d);
         }},
        {"second entry cut short", [](std::string& s, uint32_t) { s.resize(s.size() - 3); }},
        {"size beyond 65535 blocks",
         [](std::string& s, uint32_t d) {
             uint8_t* p = reinterpret_cast<uint8_t*>(&s[d]);
             // The size follows the name and is scrambled too. Applying pkio_scramble_size twice
             // restores it, so the new value is written in between. 0xFFFFFFFF bytes would need
             // 131072 blocks.
             uint8_t* size = p + 2 + pkio_get16(p);
             pkio_scramble_size(size, d);
             pkio_put32(size, 0xFFFFFFFFu);
             pkio_scramble_size(size, d);
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = orig;
        c.mutate(bytes, dir);
        FixHeader(bytes);
        ASSERT_TRUE(WriteFile(a, bytes));
        // Each damaged archive is opened once on its own and once behind a good one, whose
        // "keep.txt" must still open.
        for (bool first : {true, false}) {
            if (!first) {
                ASSERT_EQ(pkio_open_archive(good.c_str(), -1), PKIO_OK);
            }
            EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_ERR_READ) << c.what;
            EXPECT_EQ(pkio_fopen("data/a.txt", "rb"), nullptr) << c.what;
            EXPECT_EQ(pkio_fopen("data/b.txt", "rb"), nullptr) << c.what;
            FILE* h = pkio_fopen("data/keep.txt", "rb");
            EXPECT_EQ(h != nullptr, !first) << c.what;
            pkio_close_all();
        }
    }
}

TEST_F(PkioTest, DamagedBlocksFailReadsSafely) {
    const std::string text = MakeText(40000, 1);
    // The noise after the text lets an overlong stored length find bytes to read.
    std::string a = Pack("a", {{"b.txt", text}, {"c.bin", MakeNoise(70000, 2)}});
    const std::string orig = ReadFile(a);
    // Files are handed to Pack in name order and b.txt comes first; its 40000 bytes make two
    // blocks, 32768 and 7232. Byte 8 of a record is the stored length, so rec + 8 belongs to the
    // first block and rec + 12 + 8 to the second.
    const size_t rec = ReadLayout(orig).firstRecord;
    struct Case {
        const char* what;
        size_t at;
        uint16_t storedLength;
        bool shortStream = false; // the block becomes a valid stream of too few bytes
    };
    const uint16_t real = pkio_get16(reinterpret_cast<const uint8_t*>(orig.data()) + rec + 8);
    // A stored length of 0 marks a raw block, so writing 0 makes the reader take compressed bytes
    // as plain ones. In the last case 0 is only a placeholder, replaced by the length of the new
    // stream.
    const Case cases[] = {
        {"stored length above a block", rec + 8, 40000},
        {"stored length at the u16 maximum", rec + 8, 65535},
        {"stored length cut short", rec + 8, uint16_t(real / 2)},
        {"last block cut short", rec + 12 + 8, 3},
        {"stored bytes taken as raw", rec + 8, 0},
        {"block decodes to fewer bytes", rec + 8, 0, true},
    };
    for (const Case& c : cases) {
        std::string bytes = orig;
        uint16_t storedLength = c.storedLength;
        if (c.shortStream) {
            // Compresses only the first 100 bytes of the text and puts the result over the first
            // block. The stream is valid but gives 100 bytes where 32768 are due. LZO can grow 100
            // bytes to about 173, so 200 bytes of output are enough.
            std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
            std::vector<uint8_t> out(200);
            lzo_uint len = out.size();
            ASSERT_EQ(lzo_init(), LZO_E_OK);
            ASSERT_EQ(lzo1x_1_compress(reinterpret_cast<const uint8_t*>(text.data()), 100,
                                       out.data(), &len, work.data()),
                      LZO_E_OK);
            // Stored blocks are scrambled with this key, so the new stream must be too, or it
            // would not decode at all.
            pkio_scramble(out.data(), len, PKIO_BLOCK_KEY);
            const uint8_t* r = reinterpret_cast<const uint8_t*>(orig.data()) + rec;
            memcpy(&bytes[pkio_get32(r)], out.data(), len);
            storedLength = uint16_t(len);
        }
        pkio_put16(reinterpret_cast<uint8_t*>(&bytes[c.at]), storedLength);
        ASSERT_TRUE(WriteFile(a, bytes));
        EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_ERR_READ) << c.what;
        EXPECT_EQ(pkio_fopen("data/b.txt", "rb"), nullptr) << c.what;
        pkio_close_all();
        // Damaged after it was opened: the read path checks each block as well.
        ASSERT_TRUE(WriteFile(a, orig));
        ASSERT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK) << c.what;
        ASSERT_TRUE(WriteFile(a, bytes));
        FILE* h = pkio_fopen("data/b.txt", "rb");
        ASSERT_NE(h, nullptr) << c.what;
        std::vector<char> buf(text.size() + 100);
        size_t n = pkio_fread(buf.data(), 1, buf.size(), h);
        // Blocks before the damaged one may still be delivered: with the last block cut short, up
        // to 32768 bytes can arrive.
        EXPECT_LT(n, text.size()) << c.what;
        // The archive's entries are gone: the next open finds no file.
        EXPECT_EQ(pkio_fopen("data/c.bin", "rb"), nullptr) << c.what;
        // The handle itself outlives the loss of the entries and can still be moved.
        EXPECT_EQ(pkio_fseek(h, 0, SEEK_SET), 0);
        char line[64];
        // Line reading has to come to an end on a bad block instead of repeating it, and the
        // position must not pass the file's size.
        while (pkio_fgets(line, sizeof line, h))
            ;
        EXPECT_LE(pkio_ftell(h), long(text.size()));
        EXPECT_NE(pkio_verify(h), PKIO_VERIFY_OK) << c.what;
        pkio_close_all();
    }
    // Once the archive is whole again, a read that failed before succeeds.
    ASSERT_TRUE(WriteFile(a, orig));
    ASSERT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK);
    FILE* h = pkio_fopen("data/b.txt", "rb");
    EXPECT_TRUE(ReadAll(h, 40000) == text);
}

TEST_F(PkioTest, EmptyFileInTheArchive) {
    ASSERT_EQ(pkio_open_archive(Pack("a", {{"empty.txt", ""}}).c_str(), -1), PKIO_OK);
    FILE* h = pkio_fopen("data/empty.txt", "rb");
    ASSERT_NE(h, nullptr);
    char buf[8];
    EXPECT_EQ(pkio_fread(buf, 1, 8, h), 0u);
    EXPECT_EQ(pkio_fgets(buf, 8, h), nullptr);
    EXPECT_EQ(pkio_fseek(h, 0, SEEK_END), 0);
    // The end of an empty file is 0, so even offset 1 is out of range.
    EXPECT_EQ(pkio_fseek(h, 1, SEEK_SET), PKIO_SEEK_RANGE);
    EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_OK);
    EXPECT_EQ(pkio_fclose(h), 0);
}

// The stored names of an archive's directory, read as the reader does.
std::vector<std::string> StoredNames(const std::string& a) {
    // The first entry's key is the directory offset, and each further key is the one before times
    // PKIO_ENTRY_MULTIPLIER, modulo 2^32. An entry takes 2 + len + 8 bytes. Nothing is tested
    // against the end of the data, so use it on undamaged archives only.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a.data());
    const uint32_t count = pkio_get32(p + 4);
    uint32_t at = pkio_get32(p + 8);
    uint32_t key = at;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t len = pkio_get16(p + at);
        std::vector<uint8_t> name(p + at + 2, p + at + 2 + len);
        pkio_scramble(name.data(), len, key);
        // The stored length includes the closing zero byte, which ends the string here.
        names.emplace_back(reinterpret_cast<const char*>(name.data()));
        at += 2 + len + 8;
        key *= PKIO_ENTRY_MULTIPLIER;
    }
    return names;
}

TEST_F(PkioTest, BitFlipsOverTheBuiltArchiveNeverReadBackChangedContents) {
    const std::string original = ReadFile(std::string(VTX_SOURCE_DIR) + "/data/vtx.dat");
    ASSERT_GT(original.size(), 100000u);
    const std::string path = tmp_ + "/flipped.dat";
    ASSERT_TRUE(WriteFile(path, original));
    ASSERT_EQ(pkio_open_archive(path.c_str(), -1), PKIO_OK);
    // Holds every file as read from the undamaged archive, for comparison after each flip.
    std::map<std::string, std::string> contents;
    for (const std::string& name : StoredNames(original)) {
        FILE* h = pkio_fopen(name.c_str(), "rb");
        ASSERT_NE(h, nullptr) << name;
        contents[name] = ReadAll(h, 65536);
        pkio_fclose(h);
    }
    pkio_close_all();
    // Makes sure there is something to compare; with no names the loop below would pass without
    // testing a file.
    ASSERT_GT(contents.size(), 10u);

    const size_t flips = 320;
    size_t refused = 0;
    for (size_t i = 0; i < flips; ++i) {
        std::string bytes = original;
        // Spreads the flips evenly and shifts each by up to 96 bytes, so they do not all fall on
        // the same step. The archive has over 100000 bytes, so a step is at least 312 and the last
        // offset stays inside the file.
        const size_t at = i * (bytes.size() / flips) + (i * 131) % 97;
        // The bit changes with i, so each of the eight bits is flipped 40 times.
        bytes[at] = char(bytes[at] ^ (1 << (i % 8)));
        ASSERT_TRUE(WriteFile(path, bytes));
        if (pkio_open_archive(path.c_str(), -1) != PKIO_OK) {
            EXPECT_NE(std::string(pkio_archive_error()), "") << at;
            ++refused;
            pkio_close_all();
            continue;
        }
        for (const auto& f : contents) {
            FILE* h = pkio_fopen(f.first.c_str(), "rb");
            // A flip in a name may leave the archive valid while the old name is gone; a missing
            // file is allowed, changed contents are not.
            if (!h)
                continue;
            // One byte more than the file's size, so a file that has become longer shows up as
            // well.
            std::vector<char> buf(f.second.size() + 1);
            const size_t n = pkio_fread(buf.data(), 1, buf.size(), h);
            pkio_fclose(h);
            // Accepts a read that stopped early or one that matches in full. Anything else means
            // that damaged bytes were passed off as the file.
            EXPECT_TRUE(n < f.second.size() || std::string(buf.data(), n) == f.second)
                << f.first << " reads back changed after a flip at byte " << at;
        }
        pkio_close_all();
    }
    // Nearly all of the file is block data, whose damage refuses the archive.
    EXPECT_GT(refused, flips * 9 / 10);
}

// Every single-bit flip in a stored name of the built archive that makes two
// entries share a name (without regard to case) refuses the archive at open,
// so that no name can serve another file's contents.
TEST_F(PkioTest, NameFlipsThatMakeTwoEntriesShareANameAreRefused) {
    const std::string original = ReadFile(std::string(VTX_SOURCE_DIR) + "/data/vtx.dat");
    ASSERT_GT(original.size(), 100000u);
    const std::string path = tmp_ + "/flipped.dat";
    ASSERT_TRUE(WriteFile(path, original));
    ASSERT_EQ(pkio_open_archive(path.c_str(), -1), PKIO_OK);
    pkio_close_all();

    const std::vector<std::string> names = StoredNames(original);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(original.data());
    uint32_t at = pkio_get32(p + 8);
    size_t shared = 0, tried = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const uint16_t len = pkio_get16(p + at);
        // Leaves out the closing zero byte at len - 1.
        for (uint16_t b = 0; b + 1 < len; ++b) {
            for (int bit = 0; bit < 8; ++bit) {
                // The scrambler is an XOR: a stored bit flips the same bit of the name.
                std::string name = names[i];
                name.resize(len - 1, '\0');
                name[b] = char(name[b] ^ (1 << bit));
                name = name.c_str(); // the name ends at its first zero byte
                bool twice = false;
                for (size_t j = 0; j < names.size(); ++j)
                    twice = twice || (j != i && strcasecmp(names[j].c_str(), name.c_str()) == 0);
                // Only flips that lead to a shared name are written and opened, which spares a
                // full write of the archive for all the others.
                if (!twice)
                    continue;
                ++shared;
                std::string bytes = original;
                // Byte b of the name lies behind the two length bytes of the entry at this offset.
                bytes[at + 2 + b] = char(bytes[at + 2 + b] ^ (1 << bit));
                ASSERT_TRUE(WriteFile(path, bytes));
                ++tried;
                const int rc = pkio_open_archive(path.c_str(), -1);
                // Fetched before pkio_close_all, so closing cannot affect the message.
                const std::string why = pkio_archive_error();
                pkio_close_all();
                EXPECT_EQ(rc, PKIO_ERR_READ) << names[i] << " read as " << name;
                EXPECT_EQ(why, "two directory entries share the name '" + name + "'")
                    << names[i] << " flipped to " << name;
                // Ends the test after some twenty tries once an archive is accepted, as every
                // further flip would likely report the same.
                if (rc == PKIO_OK && tried > 20)
                    FAIL() << "shared names are not refused";
            }
        }
        at += 2 + len + 8;
    }
    // Guards against a test that finds no such names and so proves nothing.
    EXPECT_GT(shared, 100u);

    // The same holds for a small archive of two names one bit apart.
    const std::string a = Pack("pair", {{"title_p.txt", "paths"}, {"title_t.txt", "triggers"}});
    ASSERT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_OK);
    pkio_close_all();
    std::string bytes = ReadFile(a);
    const std::vector<std::string> pair = StoredNames(bytes);
    ASSERT_EQ(pair.size(), 2u);
    // Start of the first entry's name, behind its two length bytes.
    const size_t first = pkio_get32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8) + 2;
    const size_t letter = pair[0].rfind('_') + 1; // p or t
    // 'p' is 0x70 and 't' is 0x74, so they differ in one bit. Whichever of the two is stored first
    // turns into the other, and both entries then have the same name.
    bytes[first + letter] = char(bytes[first + letter] ^ ('p' ^ 't'));
    ASSERT_TRUE(WriteFile(a, bytes));
    EXPECT_EQ(pkio_open_archive(a.c_str(), -1), PKIO_ERR_READ);
    EXPECT_NE(std::string(pkio_archive_error()).find("share the name"), std::string::npos);
    EXPECT_EQ(pkio_fopen(pair[1].c_str(), "rb"), nullptr);
}

TEST_F(PkioTest, TheBuildPacksTheDataFolder) {
    std::string archive = std::string(VTX_SOURCE_DIR) + "/data/vtx.dat";
    ASSERT_TRUE(FileExists(archive));
    ASSERT_EQ(pkio_open_archive(archive.c_str(), -1), PKIO_OK);
    std::string fonts = std::string(VTX_SOURCE_DIR) + "/data/fonts/font_sml.txt";
    // The comparison needs the unpacked font file and is left out where the source folder lacks
    // it.
    if (FileExists(fonts)) {
        FILE* h = pkio_fopen("DATA\\FONTS\\FONT_SML.TXT", "r");
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(ReadAll(h, 1000) == ReadFile(fonts));
        EXPECT_EQ(pkio_verify(h), PKIO_VERIFY_OK);
        pkio_fclose(h);
    }
    // The build list and the archive itself are not packed.
    for (const char* name : {"data/CMakeLists.txt", "data/vtx.dat"}) {
        FILE* f = pkio_fopen(name, "rb");
        // A pointer above 32 is a real file found from the working directory, which is fine; only
        // a handle would mean that the name was packed.
        EXPECT_TRUE(f == nullptr || reinterpret_cast<uintptr_t>(f) > 32) << name;
        if (f)
            pkio_fclose(f);
    }
}

} // namespace
