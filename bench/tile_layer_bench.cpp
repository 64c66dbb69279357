// The tile layers of one frame of each sample mission: every mission of the
// campaign's game definition and the sample mission is loaded from the packed
// archive, and its layers are positioned and drawn back to front as the
// in-game frame does, at scroll positions stepping through the level. With
// GL the frame goes through Mesa's software renderer into a window of a
// private Xvfb (the shared GL fixture) and is finished with glFinish; the CPU
// side alone runs the same code with the GL entry points doing nothing, so
// that it times the layers' loops and the batching without the driver.
// Counters per frame: the process's CPU time (all threads), tiles drawn,
// tiles left out under opaque cells of a later layer, quads sent to the renderer, those drawn
// without blending and GL draw calls; the run fails when no tile was drawn. Argument cull: 0 every
// cell is drawn, 1 cells under opaque cells of a later layer are left out.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <time.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "platform/tfp_gl.h"

namespace {

constexpr const char* kSampleLevel = "DATA\\LEVEL\\SAMPLE\\lvl.txt";
constexpr int kMissionType = 0;
constexpr float kStep = 37.0f; // pixels of level per frame

// The missions that loaded, each with its layers' pictures uploaded once.
struct Missions {
    bool ok = false;
    std::vector<std::string> levels;
};

bool LoadWorld(Missions& m) {
    if (chdir("/") != 0)
        return false;
    const std::string archive = std::string(VTX_SOURCE_DIR) + "/data/vtx.dat";
    if (pkio_open_archive(archive.c_str(), -1) != PKIO_OK)
        return false;
    g_DrawTiles = 1;
    g_DetailLevel = 4;
    if (LoadExternalStrings("data\\defs\\text_en.txt") != 0 ||
        LoadHeroModels("DATA\\DEFS\\hero_model.txt") != 0 ||
        LoadShopItemTypes(SHOP_ITEM_FILE) != 0 || LoadGameDefList(kGameDefListFile) != 0 ||
        SelectGameDef(0) != 0)
        return false;
    std::vector<std::string> all = {kSampleLevel};
    for (CPZString* name = g_LevelList ? g_LevelList->head : nullptr; name; name = name->next)
        if (name->text)
            all.push_back(name->text);
    for (const std::string& level : all) {
        FreeLevel();
        if (LoadLevel(level.c_str()) == 0 && g_LevelType == kMissionType && g_MainLayer)
            m.levels.push_back(level);
    }
    FreeLevel();
    return !m.levels.empty();
}

// Positions and draws every visible layer back to front at level position x,
// as the in-game frame does, each told the layers drawn after it (unless
// cull is off, as before the cells under opaque cells were left out); the
// tiles drawn, and in culled those left out under a later layer.
int DrawLayers(float x, bool cull, double& culled) {
    int tiles = 0;
    for (int i = g_Layers->count - 1; i >= 0; --i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (!layer)
            continue;
        layer->scrollX = x * layer->scrollPercentX - static_cast<float>(layer->offsetX);
        layer->scrollY = -static_cast<float>(layer->offsetY);
        layer->UpdateVisibleRange();
        layer->Update();
    }
    for (int i = g_Layers->count - 1; i >= 0; --i) {
        CPZTileMap* layer = g_Layers->items[i];
        if (layer && layer->visible) {
            layer->Draw(cull ? g_Layers->items : nullptr, cull ? i : 0);
            tiles += layer->drawnTiles;
            culled += layer->culledTiles;
        }
    }
    return tiles;
}

float LevelEnd() {
    const int w = g_MainLayer->width * g_MainLayer->TileWidth() - g_Screen->width;
    return w > 0 ? static_cast<float>(w) : 0.0f;
}

// CPU time of the whole process: the software renderer draws in threads of its own.
double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each mission in turn, frame after frame through it; counters per frame.
void RunFrames(benchmark::State& state, const Missions& m, bool gl) {
    double tiles = 0, culled = 0;
    const uint64_t quads = CPZQuadBatch::QuadCount(), calls = CPZQuadBatch::DrawCallCount(),
                   opaque = CPZQuadBatch::OpaqueQuadCount();
    size_t index = 0;
    float x = 0.0f;
    bool loaded = false;
    double cpu = 0;
    for (auto _ : state) {
        if (!loaded || x > LevelEnd()) {
            state.PauseTiming();
            if (loaded)
                index = (index + 1) % m.levels.size();
            FreeLevel();
            loaded = LoadLevel(m.levels[index].c_str()) == 0 && g_Layers;
            x = 0.0f;
            state.ResumeTiming();
            if (!loaded) {
                state.SkipWithError(("cannot load " + m.levels[index]).c_str());
                return;
            }
        }
        const double cpu0 = ProcessCpuSeconds();
        if (gl)
            g_Screen->BeginFrame();
        tiles += DrawLayers(x, state.range(0) != 0, culled);
        if (gl)
            glFinish();
        cpu += ProcessCpuSeconds() - cpu0;
        x += kStep;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = cpu * 1000.0 / frames;
    state.counters["missions"] = static_cast<double>(m.levels.size());
    state.counters["tiles_drawn"] = tiles / frames;
    state.counters["tiles_culled"] = culled / frames;
    state.counters["quads"] = static_cast<double>(CPZQuadBatch::QuadCount() - quads) / frames;
    state.counters["draw_calls"] =
        static_cast<double>(CPZQuadBatch::DrawCallCount() - calls) / frames;
    state.counters["opaque_quads"] =
        static_cast<double>(CPZQuadBatch::OpaqueQuadCount() - opaque) / frames;
    if (tiles == 0)
        state.SkipWithError("no tile was drawn");
}

void BM_TileLayersGl(benchmark::State& state) {
    static Missions m;
    static bool opened = false;
    if (!opened) {
        opened = true;
        m.ok = vtxbench::OpenBenchWindow("Vortaxe tile layer bench",
                                         "Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n") &&
               LoadWorld(m);
    }
    if (!m.ok) {
        state.SkipWithError(g_LastError[0] ? g_LastError : "no GL screen or no mission");
        return;
    }
    RunFrames(state, m, true);
    state.SetLabel("Xvfb, Mesa software GL");
}

// The GL entry points the drawing reaches, doing nothing.
void NoGl() {
    glGenTextures = [](GLsizei n, GLuint* names) {
        static GLuint next = 1;
        for (GLsizei i = 0; i < n; ++i)
            names[i] = next++;
    };
    glDeleteTextures = [](GLsizei, const GLuint*) {};
    glBindTexture = [](GLenum, GLuint) {};
    glTexParameteri = [](GLenum, GLenum, GLint) {};
    glTexImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                      const GLvoid*) {};
    glPixelStorei = [](GLenum, GLint) {};
    glGetIntegerv = [](GLenum, GLint* v) { *v = 4096; };
    glGetError = []() -> GLenum { return GL_NO_ERROR; };
    glColor4ub = [](GLubyte, GLubyte, GLubyte, GLubyte) {};
    glBegin = [](GLenum) {};
    glEnd = []() {};
    glTexCoord2f = [](GLfloat, GLfloat) {};
    glVertex2f = [](GLfloat, GLfloat) {};
    glEnable = [](GLenum) {};
    glDisable = [](GLenum) {};
    glEnableClientState = [](GLenum) {};
    glDisableClientState = [](GLenum) {};
    glVertexPointer = [](GLint, GLenum, GLsizei, const GLvoid*) {};
    glTexCoordPointer = [](GLint, GLenum, GLsizei, const GLvoid*) {};
    glColorPointer = [](GLint, GLenum, GLsizei, const GLvoid*) {};
    glDrawArrays = [](GLenum, GLint, GLsizei) {};
    glBlendFunc = [](GLenum, GLenum) {};
    glTexEnvi = [](GLenum, GLenum, GLint) {};
    glTexEnvf = [](GLenum, GLenum, GLfloat) {};
}

void BM_TileLayersCpu(benchmark::State& state) {
    static Missions m;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!g_Screen) {
            NoGl();
            g_Screen = new CPZScreen();
            g_Screen->width = 800;
            g_Screen->height = 600;
            g_Screen->renderer = new CPZRenderer();
        }
        m.ok = LoadWorld(m);
    }
    if (!m.ok) {
        state.SkipWithError(g_LastError[0] ? g_LastError : "no mission could be loaded");
        return;
    }
    RunFrames(state, m, false);
    state.SetLabel("GL calls do nothing");
}

// The two share the process's screen: the CPU side runs alone unless asked
// for GL with VTX_BENCH_GL=1.
bool UseGl() {
    const char* v = getenv("VTX_BENCH_GL");
    return v && strcmp(v, "1") == 0;
}

const bool kRegistered = [] {
    if (UseGl())
        benchmark::RegisterBenchmark("BM_TileLayersGl", BM_TileLayersGl)
            ->ArgName("cull")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    else
        benchmark::RegisterBenchmark("BM_TileLayersCpu", BM_TileLayersCpu)
            ->ArgName("cull")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int status = vtxbench::RunBenchmarks();
    benchmark::Shutdown();
    FreeLevel();
    vtxbench::CloseBenchWindow();
    return status;
}
