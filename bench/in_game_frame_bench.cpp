// One in-game frame of the busiest sample level at its busiest stretch: each
// mission of the campaign's game definition and the sample mission is loaded
// from the packed archive, started and played with a fixed frame time and
// seed (fire held, the hero immortal and steering toward the nearest enemy
// ahead) for a survey run; the level and frame with the most live enemies and
// shots (then particles) win, and UpdateGameFrame is timed frame after frame
// from there, with the HUD, the location lines and the debug overlay drawn
// over it as the main loop does. Without GL the renderer batches its quads
// into GL entry points that do nothing (the figure is the CPU part of update
// and draw); with VTX_BENCH_GL=1 the frame draws into a window of a private
// Xvfb through Mesa's software renderer.
// Counters: the live enemies, shots and particles and the tiles drawn per
// timed frame, the heap blocks allocated, the minor page faults, the draw
// calls and the quads drawn one at a time per timed frame; the run fails when
// any of the first four is zero, and without GL when a timed frame allocates
// (with GL the driver's blocks count too).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_main.h"
#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/level/game_defs.h"
#include "game/level/hud.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_run.h"
#include "game/level/typewriter_text.h"
#include "game/state/checkpoint.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "platform/tfp_gl.h"
#include "shell/main_loop.h"
#include "tests/support/gl_window.h"
#include "tools/console.h"

namespace {

constexpr const char* kSampleLevel = "DATA\\LEVEL\\SAMPLE\\lvl.txt";
constexpr float kDt = 0.02f;
constexpr int kSurveyFrames = 3000; // a minute of play
constexpr int kMissionType = 0;
constexpr int kFireKey = 102, kUpKey = 200, kDownKey = 201;

CCheckPoint s_record;
CPZTexture* s_barPatch = nullptr;

void TextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

void Integers(GLenum name, GLint* values) {
    values[0] = name == GL_MAX_TEXTURE_SIZE ? 2048 : 0;
}

// An entry point that does nothing and returns a zero value.
template <class F> struct Nop;
template <class R, class... A> struct Nop<R (*)(A...)> {
    static R Call(A...) { return R(); }
};

// Every GL entry point a no-op: the renderer runs all its own work.
void NopGl() {
#define VTX_NOP_GL(ret, name, args) name = &Nop<std::remove_reference_t<decltype(name)>>::Call;
    TFP_GL_FUNCS(VTX_NOP_GL)
#undef VTX_NOP_GL
    glGenTextures = TextureNames;
    glGetIntegerv = Integers;
}

bool UseGl() {
    const char* v = getenv("VTX_BENCH_GL");
    return v && strcmp(v, "1") == 0;
}

int LiveEnemies() {
    int n = 0;
    for (auto* list : g_EnemyLists)
        n += list ? list->count : 0;
    return n;
}

int LiveShots() {
    int n = 0;
    for (auto* list : g_ShotLists)
        n += list ? list->count : 0;
    return n;
}

int LiveActors() {
    return LiveEnemies() + LiveShots();
}

int LiveParticles() {
    int n = 0;
    for (auto* layer : g_ParticleLayers)
        n += layer ? layer->count : 0;
    return n;
}

int TilesDrawn() {
    int n = 0;
    for (int i = 0; g_Layers && i < g_Layers->count; ++i)
        if (const CPZTileMap* layer = g_Layers->items[i])
            n += layer->drawnTiles;
    return n;
}

// Fire held; up or down toward the nearest enemy ahead on the screen.
void Pilot() {
    const CHero* hero = g_Heroes[0];
    const CPZSpriteObject* target = nullptr;
    for (auto* list : g_EnemyLists)
        for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
            if (!e->mainPart || !e->mainPart->sprite)
                continue;
            const CPZSpriteObject* s = e->mainPart->sprite;
            if (s->x > hero->x + 60.0f && s->x < 800.0f && s->y > 0.0f &&
                (!target || s->x < target->x))
                target = s;
        }
    g_Input->states[kFireKey] = kKeyHeld;
    g_Input->states[kUpKey] = g_Input->states[kDownKey] = kKeyUp;
    if (!target)
        return;
    const float y = std::min(std::max(target->y + 16.0f, 60.0f), 240.0f);
    const float fireY = hero->y + 27.0f;
    if (y < fireY - 6.0f)
        g_Input->states[kUpKey] = kKeyHeld;
    else if (y > fireY + 6.0f)
        g_Input->states[kDownKey] = kKeyHeld;
}

// As the main loop's frame in a level: the level, the HUD, the location
// lines and the debug overlay.
void Frame() {
    if (UseGl())
        g_Screen->BeginFrame();
    const CPZQuadBatchScope frame;
    Pilot();
    UpdateSlowTime(kDt);
    g_Screen->frameTime = kDt * g_TimeScale;
    UpdateGameFrame();
    g_Hud->Draw(g_Heroes[0]);
    DrawTypewriterText(false);
    DrawFpsOverlay();
    if (UseGl())
        g_Screen->Flip();
}

long MinorFaults() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Loads and starts the level afresh with the same seed; false when it does
// not load or start.
bool StartLevelFile(const std::string& level) {
    FreeLevel();
    srand(7);
    if (LoadLevel(level.c_str()) != 0)
        return false;
    CHero* hero = g_Heroes[0];
    hero->NewGame(true);
    if (hero->LoadDefs("DATA\\DEFS\\Hero.txt") != 0)
        return false;
    hero->SelectWeaponSet(0, true, false, false);
    s_record.Reset();
    return StartLevel() == 0;
}

// Most enemies and shots, then most particles.
struct Busiest {
    std::string level;
    int frame = 0, actors = -1, particles = 0;
};

// Sets up the world once, surveys every mission and plays the busiest one up
// to the frame of the survey with the most live objects.
bool Prepare(Busiest& busiest) {
    static std::unique_ptr<vtxtest::GlWindow> window;
    if (UseGl()) {
        vtxtest::GlWindow::StartServer(1024, 768);
        window.reset(new vtxtest::GlWindow("Vortaxe frame bench"));
        window->Begin();
        window->OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n");
        if (!g_Screen || g_Screen->width <= 0)
            return false;
    } else {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->renderer = new CPZRenderer();
        NopGl();
    }
    if (chdir("/") != 0)
        return false;
    const std::string archive = std::string(VTX_SOURCE_DIR) + "/data/vtx.dat";
    if (pkio_open_archive(archive.c_str(), -1) != PKIO_OK)
        return false;
    g_DrawTiles = 1;
    g_Difficulty = 1;
    g_Input = new CPZInput();
    memset(g_Input->states, 0, sizeof g_Input->states);
    memset(g_Input->latches, 1, sizeof g_Input->latches);
    g_Controls[12] = kFireKey;
    g_Controls[0] = kUpKey;
    g_Controls[3] = kDownKey;
    g_CollisionQuery = new CPZTileCollision();
    g_CheckPoint = &s_record;
    if (LoadExternalStrings("data\\defs\\text_en.txt") != 0 ||
        LoadHeroModels("DATA\\DEFS\\hero_model.txt") != 0 ||
        LoadShopItemTypes(SHOP_ITEM_FILE) != 0 || LoadGameDefList(kGameDefListFile) != 0 ||
        SelectGameDef(0) != 0 || BindFixedTexts() != 0 || LoadGameFonts() != 0)
        return false;
    g_DebugFlags.immortal = 1;
    g_ShowFps = 1;
    g_Heroes[0] = new CHero();
    if (g_Heroes[0]->Init() != 0)
        return false;
    g_Hud = new CHud();
    if (g_Hud->Load(g_Heroes[0]) != 0)
        return false;
    s_barPatch = new CPZTexture();
    if (s_barPatch->Load("DATA\\MENU\\bgr.tga", PZ_COLOUR_KEY) != 0)
        return false;
    g_MenuHooks.texture = [](int index) {
        return index == kMenuTextureHelpBar ? s_barPatch : nullptr;
    };
    std::vector<std::string> levels = {kSampleLevel};
    for (CPZString* name = g_LevelList ? g_LevelList->head : nullptr; name; name = name->next)
        if (name->text)
            levels.push_back(name->text);
    for (const std::string& level : levels) {
        if (!StartLevelFile(level) || g_LevelType != kMissionType)
            continue;
        for (int frame = 1; frame <= kSurveyFrames; ++frame) {
            Frame();
            const int actors = LiveActors(), particles = LiveParticles();
            if (actors > busiest.actors ||
                (actors == busiest.actors && particles > busiest.particles))
                busiest = {level, frame, actors, particles};
        }
    }
    if (busiest.level.empty() || !StartLevelFile(busiest.level))
        return false;
    for (int frame = 1; frame < busiest.frame; ++frame)
        Frame();
    return true;
}

void BM_GameFrameAtTheBusiestStretch(benchmark::State& state) {
    static Busiest busiest;
    static const bool ready = Prepare(busiest);
    if (!ready) {
        state.SkipWithError(g_LastError[0] ? g_LastError : "no mission could be started");
        return;
    }
    double enemies = 0, shots = 0, particles = 0, tiles = 0;
    const uint64_t blocks = vtxbench::AllocationCount();
    const long faults = MinorFaults();
    const uint64_t calls = CPZQuadBatch::DrawCallCount(), single = CPZQuadBatch::SingleQuadCount();
    for (auto _ : state) {
        Frame();
        enemies += LiveEnemies();
        shots += LiveShots();
        particles += LiveParticles();
        tiles += TilesDrawn();
    }
    const double frames = static_cast<double>(state.iterations());
    const uint64_t allocated = vtxbench::AllocationCount() - blocks;
    state.counters["allocations"] = static_cast<double>(allocated) / frames;
    state.counters["page_faults"] = static_cast<double>(MinorFaults() - faults) / frames;
    state.counters["draw_calls"] =
        static_cast<double>(CPZQuadBatch::DrawCallCount() - calls) / frames;
    state.counters["single_quads"] =
        static_cast<double>(CPZQuadBatch::SingleQuadCount() - single) / frames;
    state.counters["busiest_frame"] = busiest.frame;
    state.counters["enemies"] = enemies / frames;
    state.counters["shots"] = shots / frames;
    state.counters["particles"] = particles / frames;
    state.counters["tiles_drawn"] = tiles / frames;
    const std::string name = busiest.level.substr(0, busiest.level.rfind('\\'));
    state.SetLabel(name.substr(name.rfind('\\') + 1) +
                   (UseGl() ? ", Xvfb, Mesa software GL" : ", no GL renderer"));
    if (enemies == 0 || shots == 0 || particles == 0 || tiles == 0)
        state.SkipWithError("the timed frames held no enemies, shots, particles or tiles");
    else if (!UseGl() && allocated != 0)
        state.SkipWithError("the timed frames allocated heap blocks");
}
// Forty frames: under a second of play, still within the busy stretch.
BENCHMARK(BM_GameFrameAtTheBusiestStretch)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

VTX_BENCHMARK_MAIN()
