// Reading a large generated definition file through CPZIniFile key by key,
// from a plain file and from a packed archive.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench/bench_main.h"
#include "engine/ini_file.h"
#include "engine/pz_ilist.h"
#include "platform/pkio.h"

// Times CPZIniFile walking generated text key by key, once from disk and once out of an archive.
// The input is built on first use and kept in function statics: TempDir gives the directory,
// PlainFile writes the text below it, and ArchiveName packs that tree and opens the result. Both
// benchmarks pass a path to ReadAll, which holds the timed loop. main deletes the files only after
// the benchmarks have run and the archive is closed.
extern char** environ;

namespace {

constexpr size_t kFileSize = 20u << 20;

// The directory is made once and its name kept, so every caller builds paths under the same one.
// An empty TMPDIR counts as unset. mkdtemp overwrites the XXXXXX in place, hence the writable
// string; if it fails the result is ".", which main takes as a sign to delete nothing.
std::string TempDir() {
    static std::string dir;
    if (dir.empty()) {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ini_bench_XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        dir = made ? made : ".";
    }
    return dir;
}

// A definition file of records with keys of every kind, about kFileSize bytes.
const std::string& PlainFile() {
    static std::string path;
    if (!path.empty())
        return path;
    std::string root = TempDir() + "/pack";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/data").c_str(), 0700);
    mkdir((root + "/data/defs").c_str(), 0700);
    path = root + "/data/defs/bench.txt";
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return path;
    size_t written = 0;
    // Stops after the record that reaches kFileSize, so the file ends on a whole record and runs
    // over by less than one. For i = 100 the record has enemy_3.tga (100 % 97), hp 200,
    // explosion.0 = big_9, frames 100 to 103, part 4 and speed.x 100.
    for (int i = 0; written < kFileSize; ++i) {
        char rec[512];
        int n = snprintf(rec, sizeof rec,
                         "[Enemy = ENEMY_%d]\n"
                         "sprite = DATA\\GFX\\enemy_%d.tga\n"
                         "hp = %d\n"
                         "explosion.%d = big_%d\n"
                         "frames = %d, %d, %d, %d\n"
                         "<part = %d>\n"
                         "speed.x = %d\n"
                         "\n",
                         i, i % 97, 100 + i % 900, i % 4, i % 13, i, i + 1, i + 2, i + 3, i % 8,
                         i % 300);
        fwrite(rec, 1, static_cast<size_t>(n), f);
        written += static_cast<size_t>(n);
    }
    fclose(f);
    return path;
}

// The same file packed with the project's packer; empty when it cannot be made.
const std::string& ArchiveName() {
    static std::string name;
    // Remembers a failed attempt too, so the packer runs at most once and later calls return the
    // same empty name.
    static bool tried = false;
    if (tried)
        return name;
    tried = true;
    if (PlainFile().empty())
        return name;
    std::string packer = std::string(VTX_BINARY_DIR) + "/vtxpack/vtxpack";
    std::string root = TempDir() + "/pack";
    std::string archive = TempDir() + "/bench.dat";
    char* argv[] = {&packer[0], &root[0], &archive[0], nullptr};
    pid_t pid;
    int status = 0;
    // posix_spawn returns an error number rather than -1, so anything but 0 is a failure. The exit
    // status means something only once WIFEXITED holds, which fixes the order of the tests.
    if (posix_spawn(&pid, packer.c_str(), nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return name;
    if (pkio_open_archive(archive.c_str(), -1) != PKIO_OK)
        return name;
    // The path below the packed root, not the absolute path on disk. It is set last, so a
    // non-empty name means the archive was packed and opened.
    name = "data\\defs\\bench.txt";
    return name;
}

void ReadAll(benchmark::State& state, const std::string& path) {
    struct stat st;
    if (path.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    // The plain file's size is used for both benchmarks, so the archive's rate is also in unpacked
    // bytes and the two can be compared.
    size_t bytes = stat(PlainFile().c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    long long keys = 0;
    for (auto _ : state) {
        CPZIniFile ini;
        if (ini.Open(path.c_str(), "IniBench") != 0) {
            state.SkipWithError("cannot open");
            return;
        }
        CPZIList list;
        int hp = 0;
        while (ini.ReadKey(false) > 0) {
            ++keys;
            // The sprite is fetched only when both hp and frames were read, since && stops at the
            // first nonzero result.
            if (ini.GetInt("hp", &hp) == 0 && ini.GetIntList("frames", &list, 4) == 0)
                benchmark::DoNotOptimize(ini.GetString("sprite"));
        }
        benchmark::DoNotOptimize(hp);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["keys"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kAvgIterations);
    state.counters["bytes_read"] = static_cast<double>(bytes);
    if (keys == 0 || bytes == 0)
        state.SkipWithError("no key was read");
}

void BM_IniPlainFile(benchmark::State& state) {
    ReadAll(state, PlainFile());
}

void BM_IniArchive(benchmark::State& state) {
    ReadAll(state, ArchiveName());
}

BENCHMARK(BM_IniPlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniArchive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int status = vtxbench::RunBenchmarks();
    benchmark::Shutdown();
    pkio_close_all();
    std::string dir = TempDir();
    if (dir != ".") {
        std::string root = dir + "/pack";
        // rmdir removes only empty directories, so the files go first and then the directories
        // from the deepest up.
        unlink((root + "/data/defs/bench.txt").c_str());
        rmdir((root + "/data/defs").c_str());
        rmdir((root + "/data").c_str());
        rmdir(root.c_str());
        unlink((dir + "/bench.dat").c_str());
        rmdir(dir.c_str());
    }
    return status;
}
