// Sequential reading of a 64 MiB packed file through pkio_fread, beside the
// LZO decompressor alone on the same (already descrambled) blocks: the gap is
// what the reader costs on top of decompression.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "platform/pkio.h"

// Builds one archive of pseudo-random text and shares it between two benchmarks through the
// Fixture that Get returns. WriteContent makes the text, RunPacker packs it, and LoadBlocks parses
// the archive by hand to keep its blocks in memory, descrambled but still compressed. BM_PkioFread
// then goes through the opened archive, while BM_LzoDecompressOnly works from those blocks and
// touches no file. main closes the archive before deleting it.
extern char** environ;

namespace {

constexpr size_t kFileSize = 64u << 20;
const char kEntry[] = "data/big.bin";

struct Block {
    std::vector<uint8_t> stored; // descrambled
    // True when the block was stored uncompressed; such a block must not be given to the
    // decompressor.
    bool raw;
};

struct Fixture {
    std::string dir;
    std::string archive;
    std::vector<Block> blocks;
    // Set only when packing, parsing, lzo_init and opening the archive all succeeded; both
    // benchmarks check it first.
    bool ok = false;
};

// Text-like content with numbers, about as compressible as definition files.
void WriteContent(const std::string& path) {
    static const char* const kWords[] = {
        "enemy",   "path",     "shot", "speed = ", "sprite", "\r\n",
        "emitter", "[Type = ", "]",    "x = ",     "y = ",   " "};
    FILE* f = fopen(path.c_str(), "wb");
    // A fixed seed gives the same text, and so the same compression work, on every run.
    uint32_t seed = 12345;
    size_t written = 0;
    std::string chunk;
    while (written < kFileSize) {
        chunk.clear();
        while (chunk.size() < 65536) {
            seed = seed * 1664525u + 1013904223u;
            // The word is picked from the high bits because the low bits of such a generator
            // repeat after a few steps. The low three bits run through all eight values in turn,
            // so the test below adds a number after exactly one word in eight.
            chunk += kWords[(seed >> 20) % 12];
            if ((seed & 7) == 0)
                chunk += std::to_string(seed >> 12);
        }
        // Cuts the last chunk so that the file is exactly kFileSize bytes, the size LoadBlocks and
        // BM_PkioFread test for.
        size_t n = std::min(chunk.size(), kFileSize - written);
        fwrite(chunk.data(), 1, n, f);
        written += n;
    }
    fclose(f);
}

bool RunPacker(const std::string& dir, const std::string& archive) {
    std::string packer = std::string(VTX_BINARY_DIR) + "/vtxpack/vtxpack";
    // The prefix puts big.bin into the archive as data/big.bin, the name in kEntry.
    const char* argv[] = {packer.c_str(), "--prefix",      "data",
                          dir.c_str(),    archive.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The blocks of the archive's only file, read the way the format lays them out.
bool LoadBlocks(const std::string& archive, std::vector<Block>& blocks) {
    FILE* f = fopen(archive.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> a;
    uint8_t buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        a.insert(a.end(), buf, buf + n);
    fclose(f);
    // The directory offset is at byte 8. The entry there is a 16-bit name length, the name, a
    // scrambled 32-bit size and the 32-bit offset of the block table. The size is copied out
    // because it is unscrambled in place, with the directory offset as the key.
    uint32_t dir = pkio_get32(&a[8]);
    uint16_t len = pkio_get16(&a[dir]);
    uint8_t size4[4];
    memcpy(size4, &a[dir + 2 + len], 4);
    pkio_scramble_size(size4, dir);
    uint32_t size = pkio_get32(size4);
    uint32_t table = pkio_get32(&a[dir + 2 + len + 4]);
    // Rounds up so that a partial last block counts: a size of PKIO_BLOCK_SIZE + 1 gives two
    // blocks.
    for (uint32_t k = 0; k < (size + PKIO_BLOCK_SIZE - 1) / PKIO_BLOCK_SIZE; ++k) {
        const uint8_t* rec = &a[table + k * PKIO_BLOCK_RECORD_SIZE];
        uint32_t off = pkio_get32(rec);
        uint16_t stored = pkio_get16(rec + 8);
        // A stored length of 0 marks a raw block, which takes up a full PKIO_BLOCK_SIZE bytes in
        // the archive.
        size_t n = stored ? stored : PKIO_BLOCK_SIZE;
        Block b{std::vector<uint8_t>(a.begin() + off, a.begin() + off + n), stored == 0};
        pkio_scramble(b.stored.data(), n, PKIO_BLOCK_KEY);
        blocks.push_back(std::move(b));
    }
    return size == kFileSize;
}

Fixture& Get() {
    static Fixture fx;
    static bool made = false;
    if (made)
        return fx;
    made = true;
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pkio_bench_XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return fx;
    fx.dir = pattern;
    std::string content = fx.dir + "/content";
    mkdir(content.c_str(), 0700);
    WriteContent(content + "/big.bin");
    fx.archive = fx.dir + "/big.dat";
    // The order matters: the archive must exist before it is parsed or opened, and && stops at the
    // first step that fails, leaving ok false.
    fx.ok = RunPacker(content, fx.archive) && LoadBlocks(fx.archive, fx.blocks) &&
            lzo_init() == LZO_E_OK && pkio_open_archive(fx.archive.c_str(), -1) == PKIO_OK;
    // The unpacked text is no longer needed once the archive is made. Removing it here, whether or
    // not the steps worked, leaves main only the archive and the directory.
    unlink((content + "/big.bin").c_str());
    rmdir(content.c_str());
    return fx;
}

void BM_PkioFread(benchmark::State& state) {
    Fixture& fx = Get();
    if (!fx.ok) {
        state.SkipWithError("cannot make the packed file");
        return;
    }
    size_t chunk = size_t(state.range(0));
    std::vector<char> buf(chunk);
    double read = 0;
    for (auto _ : state) {
        FILE* h = pkio_fopen(kEntry, "rb");
        size_t total = 0;
        // With an item size of 1 the returned count is in bytes. A null handle skips the loop,
        // leaves total at 0 and is reported below as a short read.
        for (size_t n; h && (n = pkio_fread(buf.data(), 1, chunk, h)) > 0;)
            total += n;
        if (h)
            pkio_fclose(h);
        read += double(total);
        if (total != kFileSize) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(read));
    state.counters["bytes_read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PkioFread)->Arg(4096)->Arg(32768)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_LzoDecompressOnly(benchmark::State& state) {
    Fixture& fx = Get();
    if (!fx.ok) {
        state.SkipWithError("cannot make the packed file");
        return;
    }
    std::vector<uint8_t> out(PKIO_BLOCK_SIZE + 16);
    double unpacked = 0;
    for (auto _ : state) {
        for (const Block& b : fx.blocks) {
            if (b.raw)
                continue;
            // Holds the room in out on entry and the unpacked length on return, so it has to be
            // set again for each block.
            lzo_uint n = PKIO_BLOCK_SIZE;
            if (lzo1x_decompress_safe(b.stored.data(), b.stored.size(), out.data(), &n, nullptr) ==
                LZO_E_OK)
                unpacked += double(n);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counts only bytes that were really decompressed. Raw blocks are left out, so compare this
    // benchmark with BM_PkioFread by byte rate rather than by time.
    state.SetBytesProcessed(int64_t(unpacked));
    state.counters["bytes_unpacked"] =
        benchmark::Counter(unpacked, benchmark::Counter::kAvgIterations);
    if (unpacked == 0)
        state.SkipWithError("no compressed block was unpacked");
}
BENCHMARK(BM_LzoDecompressOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int status = vtxbench::RunBenchmarks();
    pkio_close_all();
    Fixture& fx = Get();
    // Both names stay empty when the temporary directory could not be made, and then there is
    // nothing to delete.
    if (!fx.archive.empty())
        unlink(fx.archive.c_str());
    if (!fx.dir.empty())
        rmdir(fx.dir.c_str());
    benchmark::Shutdown();
    return status;
}
