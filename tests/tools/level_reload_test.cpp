// Reload and save commands over a three-layer fixture level built on the
// sample mission (tests/fixtures/editor/level.txt, the sample content from
// the packed archive): the save of every layer and the starters with their
// replies, writes that cannot finish, the stop at a missing map, the failure
// rules of the definition reloads, the shared debug reload that links the
// names again and leaves the level as it was when it fails, the shipped
// files saved without their last line end, the editor's state across a tile-set reload and a level
// change (ASan), and files written into the user directory shadowing the
// archive's copies. Everything runs in a child copy of this program whose
// user has a throw-away home; the data directory is the source tree.
#include "tools/level_reload.h"

#include <ctype.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero_model.h"
#include "game/actors/path.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"
#include "tools/console.h"
#include "tools/debug_keys.h"
#include "tools/level_editor.h"
#include "tools/tile_block.h"

using namespace vtxtest;

namespace {

constexpr const char* kLevel = "tests/fixtures/editor/level.txt";
constexpr const char* kEnemyFile = "DATA\\LEVEL\\SAMPLE\\sample_e.txt";
constexpr const char* kStarterFile = "DATA\\LEVEL\\SAMPLE\\sample_st.txt";

bool InChild() {
    const char* c = getenv("VTX_RELOAD_CHILD");
    return c && *c == '1';
}

std::string SelfExe() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

int AcceptAny(const char*) {
    return 1;
}

void APIENTRY CountTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// The user-directory file that a save of the name writes.
std::string UserCopy(const char* name) {
    const char* path = tfp_user_write_path(name);
    return path ? path : "";
}

class ReloadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs inside LevelReloadFiles.InThrowAwayHome";
        static bool ready = false;
        if (!ready) {
            ASSERT_EQ(
                tfp_utils_init("level_reload_test", "vort", "vort", "VTX_RELOAD_DATA", AcceptAny),
                1);
            ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
            glGenTextures = CountTextureNames;
            ready = true;
        }
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.01f;
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        g_Console = new CConsole();
        g_Console->maxLines = 500;
        g_LevelEditor = &editor_;
        ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
        ASSERT_TRUE(g_Layers && g_Layers->count == 3);
        ASSERT_EQ(editor_.layer, g_MainLayer) << "the loaded level is handed to the editor";
    }
    void TearDown() override {
        if (!InChild())
            return;
        FreeLevel();
        g_LevelEditor = nullptr;
        editor_.Release();
        delete g_Console;
        g_Console = nullptr;
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeHeroModels();
        FreeExternalStrings();
        delete g_Screen;
        g_Screen = nullptr;
        for (const std::string& f : written_)
            unlink(f.c_str());
    }

    std::vector<std::string> Console() const {
        std::vector<std::string> lines;
        for (const CPZString* l = g_Console->lines ? g_Console->lines->head : nullptr; l;
             l = l->next)
            lines.push_back(l->text);
        return lines;
    }
    bool Printed(const std::string& line) const {
        for (const std::string& l : Console())
            if (l == line)
                return true;
        return false;
    }
    void ClearConsole() {
        if (g_Console->lines)
            g_Console->lines->Clear(true);
    }
    // A user-directory copy that shadows the archive's file of that name.
    void Shadow(const char* name, const std::string& text) {
        const std::string path = UserCopy(name);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(WriteFile(path, text));
        written_.push_back(path);
    }
    void Written(const char* name) { written_.push_back(UserCopy(name)); }

    static int IdAt(const CPZTileMap* m, int c, int r) {
        const CPZTile* t = m->GetTile(c, r);
        return t && t->type ? t->type->id : -1;
    }
    static int LiveEnemies() {
        int n = 0;
        for (CPZList<CEnemy>* list : g_EnemyLists)
            n += list ? list->count : 0;
        return n;
    }
    static const CTriggerCommand* EnemyCommand(const char* trigger) {
        const int i = FindTriggerByName(trigger);
        if (i < 0 || !g_Triggers->items[i]->commands)
            return nullptr;
        for (const CTriggerCommand* c = g_Triggers->items[i]->commands->head; c; c = c->next)
            if (c->type == TRIG_ENEMY)
                return c;
        return nullptr;
    }

    CLevelEditor editor_;
    std::vector<std::string> written_;
};

TEST(LevelReloadFiles, InThrowAwayHome) {
    if (InChild())
        GTEST_SKIP();
    std::string home = MakeTempDir("reload_home");
    std::string cwd = MakeTempDir("reload_cwd");
    std::vector<std::string> env = FakeUserEnv(home);
    env.push_back("VTX_RELOAD_CHILD=1");
    env.push_back("VTX_RELOAD_DATA=" + SourceDir());
    ProcessResult r = RunProcess({SelfExe(), "--gtest_filter=ReloadFiles.*"}, env, cwd, 240);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[  SKIPPED ]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    RemoveTree(home);
    RemoveTree(cwd);
}

TEST_F(ReloadFiles, SaveWritesEveryLayerThenTheStarters) {
    for (int i = 0; i < 3; ++i)
        Written(g_Layers->items[i]->mapFile);
    Written(kStarterFile);
    ClearConsole();
    ASSERT_EQ(SaveLevelData(), 0) << g_LastError;
    const std::vector<std::string> want = {
        "~ Map data saved to \"DATA\\LEVEL\\SAMPLE\\main_map.txt\".",
        "~ Map data saved to \"DATA\\LEVEL\\SAMPLE\\back_map.txt\".",
        "~ Map data saved to \"tests/fixtures/editor/front_map.txt\".",
        "~Saved 3 map layers.",
        "~ Trigger positions saved to file 'DATA\\LEVEL\\SAMPLE\\sample_st.txt'.",
    };
    EXPECT_EQ(Console(), want);
    EXPECT_STREQ(editor_.statusText, "Data saved.");
    EXPECT_FLOAT_EQ(editor_.statusAlpha, 255.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(FileExists(UserCopy(g_Layers->items[i]->mapFile))) << i;
    const std::string starters = ReadFile(UserCopy(kStarterFile));
    EXPECT_NE(starters.find("t.WAVE_1 = "), std::string::npos) << starters;
}

TEST_F(ReloadFiles, ASaveThatCannotFinishKeepsTheOldFilesAndSaysNothingSaved) {
    for (int i = 0; i < 3; ++i)
        Written(g_Layers->items[i]->mapFile);
    Written(kStarterFile);
    ASSERT_EQ(SaveLevelData(), 0);
    const std::string mainMap = ReadFile(UserCopy(g_MainLayer->mapFile));
    const std::string starters = ReadFile(UserCopy(kStarterFile));
    delete g_MainLayer->grid[0 * kMapMaxHeight + 14];
    g_MainLayer->grid[0 * kMapMaxHeight + 14] = nullptr;
    editor_.statusText[0] = '\0';

    // A file-size limit stops the first map's write part way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = SaveLevelData();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(result, PZ_FAIL);
    EXPECT_EQ(ReadFile(UserCopy(g_MainLayer->mapFile)), mainMap);
    EXPECT_EQ(ReadFile(UserCopy(kStarterFile)), starters);
    EXPECT_STREQ(editor_.statusText, "");

    // Without map layers only the starter file is written: a write of it
    // that stops part way keeps the old one.
    CPZArray<CPZTileMap>* layers = g_Layers;
    CPZArray<CPZTileMap> none;
    g_Layers = &none;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int starterResult = SaveLevelData();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    g_Layers = layers;
    EXPECT_EQ(starterResult, PZ_FAIL);
    EXPECT_EQ(ReadFile(UserCopy(kStarterFile)), starters);
    EXPECT_STREQ(editor_.statusText, "");

    // The maps save, the starter file cannot: the command fails all the same.
    snprintf(g_StarterFilePath, sizeof g_StarterFilePath, "%s", "../outside_st.txt");
    EXPECT_EQ(SaveLevelData(), PZ_FAIL);
    EXPECT_STREQ(editor_.statusText, "");
    EXPECT_NE(ReadFile(UserCopy(g_MainLayer->mapFile)), mainMap);
}

// The reload stops at the missing map; the layers read before it are put
// back as they were (an edit not yet saved included), and no definition
// file is read.
TEST_F(ReloadFiles, AMissingMapEndsTheReloadBeforeAnyDefinitionFile) {
    CPZTileMap* first = g_Layers->items[0];
    const int id = IdAt(first, 0, 14);
    ASSERT_GE(id, 0);
    delete first->grid[0 * kMapMaxHeight + 14];
    first->grid[0 * kMapMaxHeight + 14] = nullptr;
    snprintf(g_Layers->items[1]->mapFile, sizeof g_Layers->items[1]->mapFile, "%s",
             "DATA\\LEVEL\\SAMPLE\\no_such_map.txt");
    const CPZArray<CShotType>* shots = g_ShotTypes;
    const CPZArray<CEnemyType>* enemies = g_EnemyTypes;
    const CPZArray<CTrigger>* triggers = g_Triggers;
    ClearConsole();
    EXPECT_EQ(ReloadAllLevelData(), PZ_FAIL);
    EXPECT_EQ(IdAt(first, 0, 14), -1) << "the first layer is as it was before the reload";
    EXPECT_EQ(g_ShotTypes, shots);
    EXPECT_EQ(g_EnemyTypes, enemies);
    EXPECT_EQ(g_Triggers, triggers);
    EXPECT_TRUE(Console().empty()) << Console().front();
}

TEST_F(ReloadFiles, TheDefinitionReloadsFollowTheirFailureRules) {
    // Two enemy files, the first broken: its line, then the second loads.
    // Broken at its second section: none of the first file's types stays.
    Shadow(kEnemyFile, "[enemy = DRONE]\n<part = 0>\nsprite = DRONE_SHEET\nmain = 1\n"
                       "[enemy = DRONE]\n");
    ClearConsole();
    EXPECT_EQ(ReloadEnemyTypes(), 0);
    const std::vector<std::string> lines = {
        "! Unable to reload enemy types from file 'DATA\\LEVEL\\SAMPLE\\sample_e.txt'"};
    EXPECT_EQ(Console(), lines);
    EXPECT_EQ(FindEnemyType("DRONE"), -1);
    EXPECT_EQ(FindEnemyType("TANK"), -1);
    EXPECT_GE(FindEnemyType("ESCORT"), 0);
    unlink(UserCopy(kEnemyFile).c_str());
    EXPECT_EQ(ReloadEnemyTypes(), 0);
    EXPECT_GE(FindEnemyType("DRONE"), 0);

    // Paths: every live enemy goes, even when every path file loads.
    for (int list = 0; list < 3; ++list)
        ASSERT_NE(SpawnEnemy(FindEnemyType("DRONE"), true, list), nullptr);
    ASSERT_EQ(LiveEnemies(), 3);
    const CPZArray<CPath>* paths = g_Paths;
    EXPECT_EQ(ReloadPaths(), 0);
    EXPECT_EQ(LiveEnemies(), 0);
    EXPECT_NE(g_Paths, nullptr);
    EXPECT_NE(g_Paths, paths);

    // A broken path file: its line, the rest loads, the reload fails.
    Shadow("DATA\\LEVEL\\SAMPLE\\sample_p.txt", "[path = BAD]\nnode = 1\n");
    ClearConsole();
    EXPECT_EQ(ReloadPaths(), PZ_FAIL);
    EXPECT_TRUE(Printed("! Unable to reload paths from file 'DATA\\LEVEL\\SAMPLE\\sample_p.txt'"));
    unlink(UserCopy("DATA\\LEVEL\\SAMPLE\\sample_p.txt").c_str());
    ASSERT_EQ(ReloadPaths(), 0);

    // Triggers: a broken file ends the reload, and the starters are read
    // again all the same, none of them left pointing at a deleted trigger.
    Shadow("DATA\\LEVEL\\SAMPLE\\sample_t.txt", "[trigger = A]\n<enemy = NO_SUCH_ENEMY>\n");
    ClearConsole();
    EXPECT_EQ(ReloadTriggers(), PZ_FAIL);
    EXPECT_TRUE(
        Printed("! Unable to reload triggers from file 'DATA\\LEVEL\\SAMPLE\\sample_t.txt'"));
    for (int i = 0; g_Starters && i < g_Starters->count; ++i) {
        const CStarter* s = g_Starters->items[i];
        if (s && s->trigger && s->triggerIndex >= 0) {
            EXPECT_EQ(s->trigger, g_Triggers->items[s->triggerIndex]);
        }
    }
    unlink(UserCopy("DATA\\LEVEL\\SAMPLE\\sample_t.txt").c_str());
    EXPECT_EQ(ReloadTriggers(), 0);
    ASSERT_TRUE(g_Starters && g_Starters->count > 0);
    for (int i = 0; i < g_Starters->count; ++i) {
        const CStarter* s = g_Starters->items[i];
        ASSERT_GE(s->triggerIndex, 0) << s->name;
        EXPECT_EQ(s->trigger, g_Triggers->items[s->triggerIndex]);
    }
}

TEST_F(ReloadFiles, TheSharedReloadLinksTheNamesAgain) {
    // Without the name step the reloaded enemy commands have no behaviour.
    ASSERT_EQ(ReloadAllLevelData(), 0);
    ASSERT_NE(EnemyCommand("WAVE_1"), nullptr);
    EXPECT_EQ(EnemyCommand("WAVE_1")->behaviorIndex, -1);
    EXPECT_TRUE(Printed("~Reloaded 3 map layers."));
    EXPECT_STREQ(editor_.statusText, "All Level data reloaded.");

    ASSERT_NE(SpawnEnemy(FindEnemyType("DRONE"), true, 0), nullptr);
    ASSERT_EQ(ReloadLevelData(), 0);
    EXPECT_EQ(LiveEnemies(), 0);
    const CTriggerCommand* command = EnemyCommand("WAVE_1");
    ASSERT_NE(command, nullptr);
    ASSERT_GE(command->behaviorIndex, 0);
    EXPECT_STREQ(g_Behaviors->items[command->behaviorIndex]->name, "DRONE_WAVE");

    ExecuteTriggerByIndex(FindTriggerByName("WAVE_1"), 700, 100, -1, nullptr);
    ASSERT_GT(LiveEnemies(), 0);
    for (CPZList<CEnemy>* list : g_EnemyLists)
        for (const CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
            ASSERT_NE(e->behavior, nullptr);
            EXPECT_STREQ(e->behavior->name, "DRONE_WAVE");
        }
}

TEST_F(ReloadFiles, TheEditorLetsGoBeforeTilesOrLevelsAreFreed) {
    CPZTileMap* back = g_Layers->items[1];
    auto hold = [&] {
        editor_.BuildPalette(0);
        delete editor_.selectedTile;
        editor_.selectedTile =
            new CPZTile(g_MainLayer->types->items[1], g_MainLayer->sheet, nullptr);
        for (int slot : {0, 1}) {
            delete editor_.blocks[slot];
            editor_.blocks[slot] = new CTileBlock();
            ASSERT_EQ(editor_.blocks[slot]->CopyFrom(slot == 0 ? g_MainLayer : back, 0, 0, 30, 14),
                      0);
        }
        editor_.pasteBlock = editor_.blocks[0];
        delete editor_.heldEnemy;
        editor_.heldEnemy = new CEnemy();
        ASSERT_GE(editor_.heldEnemy->Init(g_EnemyTypes->items[FindEnemyType("TANK")]), 0);
        editor_.draggedStarter = g_Starters->items[0];
        editor_.hoveredStarter = 0;
        editor_.mouseState = kMouseDragStarter;
    };
    hold();
    ClearConsole();
    ASSERT_EQ(ReloadTileSet(0, g_MainLayer), 0);
    EXPECT_TRUE(Printed("~Tile set \"DATA\\LEVEL\\SAMPLE\\main_tiles.txt\" reloaded."));
    EXPECT_EQ(editor_.selectedTile, nullptr);
    EXPECT_EQ(editor_.blocks[0], nullptr);
    EXPECT_EQ(editor_.pasteBlock, nullptr);
    ASSERT_NE(editor_.blocks[1], nullptr) << "another layer's block stays";
    EXPECT_EQ(editor_.blocks[1]->source, back);
    EXPECT_NE(editor_.palette[0][0], nullptr);
    EXPECT_EQ(editor_.palette[0][0]->type,
              g_MainLayer->types->items[editor_.palette[0][0]->type->id]);

    ASSERT_NO_FATAL_FAILURE(hold());
    ASSERT_EQ(ReloadAllLevelData(), 0);
    EXPECT_EQ(editor_.heldEnemy, nullptr);
    EXPECT_EQ(editor_.draggedStarter, nullptr);
    EXPECT_EQ(editor_.hoveredStarter, -1);
    EXPECT_EQ(editor_.mouseState, kMouseIdle);

    ASSERT_NO_FATAL_FAILURE(hold());
    ASSERT_EQ(LoadLevel("DATA\\LEVEL\\TITLE\\lvl.txt"), 0) << g_LastError;
    EXPECT_EQ(editor_.layer, g_MainLayer);
    for (CTileBlock* block : editor_.blocks)
        EXPECT_EQ(block, nullptr);
    EXPECT_EQ(editor_.pasteBlock, nullptr);
    EXPECT_EQ(editor_.heldEnemy, nullptr);
    EXPECT_EQ(editor_.draggedStarter, nullptr);
    EXPECT_EQ(editor_.selectedTile, nullptr);
    EXPECT_EQ(editor_.mouseState, kMouseIdle);
    ASSERT_NE(editor_.palette[0][0], nullptr);
    EXPECT_EQ(editor_.palette[0][0]->sheet, g_MainLayer->sheet);

    // Freed without a new level: no layer until the next one.
    FreeLevel();
    EXPECT_EQ(editor_.layer, nullptr);
    EXPECT_EQ(editor_.palette[0][0], nullptr);
    ASSERT_EQ(LoadLevel(kLevel), 0);
}

TEST_F(ReloadFiles, WrittenFilesShadowTheArchiveCopies) {
    CPZTileMap* back = g_Layers->items[1];
    const int id = IdAt(back, 0, 0);
    ASSERT_GE(id, 0);
    const int edited = id == 0 ? 2 : 0;
    // An edited copy of the archive's map in the user directory.
    std::string text = "map_size = 40, 15\noffset = 0, 0\nbase = 0\n\n[MAP = begin]\n";
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 40; ++c)
            text += (c ? ", " : "") + std::to_string(c == 0 && r == 0 ? edited : IdAt(back, c, r));
        text += "\n";
    }
    text += "[MAP = end]";
    Shadow(back->mapFile, text);
    ASSERT_EQ(ReloadMapLayer(back), 0);
    EXPECT_EQ(IdAt(back, 0, 0), edited);

    // Save, reload, save: the same bytes.
    ASSERT_EQ(back->SaveMap(nullptr), 0);
    const std::string saved = ReadFile(UserCopy(back->mapFile));
    ASSERT_EQ(ReloadMapLayer(back), 0);
    ASSERT_EQ(back->SaveMap(nullptr), 0);
    EXPECT_EQ(ReadFile(UserCopy(back->mapFile)), saved);
    EXPECT_EQ(IdAt(back, 0, 0), edited);

    // Without the copy the archive's map is read again.
    unlink(UserCopy(back->mapFile).c_str());
    ASSERT_EQ(ReloadMapLayer(back), 0);
    EXPECT_EQ(IdAt(back, 0, 0), id);
}

// The level's tables as text: each layer's map (size and cells), the names
// of every definition with what it holds, the starters.
std::string Tables() {
    std::ostringstream out;
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        const CPZTileMap* m = g_Layers->items[i];
        out << "layer " << m->mapFile << " " << m->width << "x" << m->height << " base " << m->base
            << ":";
        for (int c = 0; c < m->width; ++c)
            for (int r = 0; r < m->height; ++r) {
                const CPZTile* t = m->GetTile(c, r);
                out << " " << (t && t->type ? t->type->id : -1);
            }
        out << "\n";
    }
    for (int i = 0; g_ShotTypes && i < g_ShotTypes->count; ++i) {
        const CShotType* t = g_ShotTypes->items[i];
        out << "shot " << t->name << " " << t->loop_count << " " << t->gravity << "\n";
    }
    for (int i = 0; g_ExplosionTypes && i < g_ExplosionTypes->count; ++i) {
        const CExplosionType* t = g_ExplosionTypes->items[i];
        out << "explosion " << t->name << " groups " << (t->groups ? t->groups->count : 0);
        for (int g = 0; t->groups && g < t->groups->count; ++g)
            out << " " << t->groups->items[g]->loopCount << "/" << t->groups->items[g]->density;
        out << "\n";
    }
    for (int i = 0; g_EnemyTypes && i < g_EnemyTypes->count; ++i) {
        const CEnemyType* t = g_EnemyTypes->items[i];
        out << "enemy " << t->name << " parts " << (t->parts ? t->parts->count : 0) << "\n";
    }
    for (int i = 0; g_Behaviors && i < g_Behaviors->count; ++i)
        out << "behavior " << g_Behaviors->items[i]->name << "\n";
    for (int i = 0; g_Triggers && i < g_Triggers->count; ++i) {
        const CTrigger* t = g_Triggers->items[i];
        out << "trigger " << t->name << " commands " << (t->commands ? t->commands->count : 0)
            << "\n";
    }
    for (int i = 0; g_Paths && i < g_Paths->count; ++i) {
        const CPath* p = g_Paths->items[i];
        out << "path " << p->name << ":";
        for (const CNode* n = p->nodes ? p->nodes->head : nullptr; n; n = n->next)
            out << " " << n->kind << "," << n->x << "," << n->y << "," << n->time;
        out << "\n";
    }
    for (int i = 0; g_Starters && i < g_Starters->count; ++i) {
        const CStarter* st = g_Starters->items[i];
        out << "starter " << st->name << " " << st->x << " " << st->y << " " << st->triggerIndex
            << "\n";
    }
    return out.str();
}

// text with line inserted before its line number at (1 for the first).
std::string InsertLine(const std::string& text, int at, const std::string& line) {
    size_t pos = 0;
    for (int n = 1; n < at && pos != std::string::npos; ++n)
        pos = text.find('\n', pos) + 1;
    return text.substr(0, pos) + line + "\n" + text.substr(pos);
}

int LineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// An F9 on a level whose file of each kind is damaged in turn (a key line
// too long, a NUL byte, a map cut in half) fails, and the log names the file
// and the line; the level's load fails on the same line. With the file
// mended, the reload succeeds and the tables equal a fresh load's.
TEST_F(ReloadFiles, ADamagedFileFailsItsReloadAndItsLoadNamingFileAndLine) {
    const std::string fresh = Tables();
    ASSERT_EQ(ReloadLevelData(), 0) << g_LastError;
    EXPECT_EQ(Tables(), fresh) << "an intact reload equals a fresh load";

    struct File {
        const char* name; // as the level names it
        const char* source;
    };
    const File files[] = {
        {"DATA\\LEVEL\\SAMPLE\\main_map.txt", "data/level/sample/main_map.txt"},
        {"DATA\\LEVEL\\SAMPLE\\sample_t.txt", "data/level/sample/sample_t.txt"},
        {"DATA\\LEVEL\\SAMPLE\\sample_p.txt", "data/level/sample/sample_p.txt"},
        {"DATA\\LEVEL\\SAMPLE\\sample_b.txt", "data/level/sample/sample_b.txt"},
        {"DATA\\LEVEL\\SAMPLE\\sample_sh.txt", "data/level/sample/sample_sh.txt"},
        {"DATA\\LEVEL\\SAMPLE\\sample_x.txt", "data/level/sample/sample_x.txt"},
    };
    for (const File& f : files) {
        const std::string text = ReadFile(SourceDir() + "/" + f.source);
        ASSERT_FALSE(text.empty()) << f.source;
        const int middle = LineCount(text) / 2 + 1;
        struct Damage {
            const char* what;
            std::string text;
            std::string message; // with its line
        };
        std::vector<Damage> damages = {
            {"a key line of 300 characters",
             InsertLine(text, middle, "speed = " + std::string(292, '1')),
             "Line length overflow at line " + std::to_string(middle)},
            {"a NUL byte", InsertLine(text, middle, std::string("speed = 1\0x", 11)),
             "Unreadable byte (NUL) in line at line " + std::to_string(middle)},
        };
        if (strstr(f.name, "_map"))
            damages.push_back({"cut in half", text.substr(0, text.size() / 2), "cut off after"});
        for (const Damage& d : damages) {
            SCOPED_TRACE(std::string(f.name) + ": " + d.what);
            Shadow(f.name, d.text);
            {
                deftest::GameLog log;
                EXPECT_EQ(ReloadLevelData(), PZ_FAIL);
                EXPECT_TRUE(log.Has(d.message)) << log.Text();
                EXPECT_TRUE(log.Has(std::string("in file '") + f.name + "'")) << log.Text();
            }
            {
                deftest::GameLog log;
                EXPECT_EQ(LoadLevel(kLevel), PZ_FAIL);
                EXPECT_TRUE(log.Has(d.message)) << log.Text();
                EXPECT_TRUE(log.Has(std::string("in file '") + f.name + "'")) << log.Text();
            }
            unlink(UserCopy(f.name).c_str());
            ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
        }
    }
    ASSERT_EQ(ReloadLevelData(), 0) << g_LastError;
    EXPECT_EQ(Tables(), fresh);
}

// text cut just before the last digit of the first line from the middle on
// that ends in two digits, so that what is left still reads as a whole line
// ("timer = 3000" becomes "timer = 300"); line is that line's number.
std::string CutInsideANumber(const std::string& text, int* line) {
    const int middle = LineCount(text) / 2 + 1;
    size_t start = 0;
    for (int n = 1; start < text.size(); ++n) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        if (n >= middle && end - start >= 2 && isdigit(static_cast<unsigned char>(text[end - 1])) &&
            isdigit(static_cast<unsigned char>(text[end - 2]))) {
            *line = n;
            return text.substr(0, end - 1);
        }
        start = end + 1;
    }
    *line = 0;
    return text;
}

// text cut at the end of its middle line: a shorter file, whole lines only.
std::string CutAtALineEnd(const std::string& text) {
    size_t at = 0;
    for (int n = 0; n < LineCount(text) / 2; ++n)
        at = text.find('\n', at) + 1;
    return text.substr(0, at);
}

// The start of the first line from the middle on that begins with prefix;
// line is its number (0 when there is none).
size_t LineFromTheMiddle(const std::string& text, const std::string& prefix, int* line) {
    const int middle = LineCount(text) / 2 + 1;
    size_t start = 0;
    for (int n = 1; start < text.size(); ++n) {
        if (n >= middle && text.compare(start, prefix.size(), prefix) == 0) {
            *line = n;
            return start;
        }
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    *line = 0;
    return std::string::npos;
}

// text cut inside the first record header from the middle on, before its
// closing bracket ("[path = DIVE]" becomes "[path = DI").
std::string CutInsideAHeader(const std::string& text, int* line) {
    const size_t at = LineFromTheMiddle(text, "[", line);
    return at == std::string::npos ? text : text.substr(0, text.find(']', at) - 2);
}

// text cut after the first character of the value of the first line from the
// middle on that begins with key ("speed = 60, -1" becomes "speed = 6"): a
// list short of its numbers.
std::string CutInsideAList(const std::string& text, const std::string& key, int* line) {
    const size_t at = LineFromTheMiddle(text, key + " = ", line);
    return at == std::string::npos ? text : text.substr(0, at + key.size() + 4);
}

// The lines of log that hold text.
int Occurrences(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

// A path, trigger or behaviour file cut where the cut shows (inside a record
// header, inside a list short of its numbers) fails its load, and one
// emptied after the level took records from it fails its reload, so that F9
// fails (the debug keys then end the game) with a line naming the file and
// the line of the cut. A file whose last line was read whole, with or
// without its line end (cut inside a number, cut at a line end, an editor's
// save), reloads, unless it lost records the level's other files name (the
// paths of the behaviours, the triggers of the explosions, the behaviours of
// the triggers): then the reload fails as the level's load does.
// A last line without its line end is one information line naming the file
// and the line. A comment line of 300 characters is passed over.
TEST_F(ReloadFiles, ACutOrEmptiedDefinitionFileFailsAndAWholeLastLineReloads) {
    const struct {
        const char* name;
        const char* source;
        const char* caller;
        const char* record;
        const char* list; // a key whose value is a list of a fixed count
        const char* listError;
        const char* lost;          // the failure of a file cut inside a number; empty: none
        const char* lostAtLineEnd; // the same, cut at a line end
    } files[] = {
        {"DATA\\LEVEL\\SAMPLE\\sample_p.txt", "data/level/sample/sample_p.txt", "LoadPaths", "Path",
         "node", "Wrong param count in key 'node'. 1 <> 2 or 3",
         "LoadBehavior: Unable to set path = GROUND_PATROL in [BEHAVIOR = TANK_PATROL]",
         "LoadBehavior: Unable to set path = GROUND_PATROL in [BEHAVIOR = TANK_PATROL]"},
        {"DATA\\LEVEL\\SAMPLE\\sample_t.txt", "data/level/sample/sample_t.txt", "LoadTriggers",
         "Trigger", "pos", "Wrong param count in key pos 1 <> 2 or 4", "",
         "Unable to set trigger = TANK_WRECKED for [explosion = EXPL_TANK]"},
        {"DATA\\LEVEL\\SAMPLE\\sample_b.txt", "data/level/sample/sample_b.txt", "LoadBehavior",
         "Behavior", "speed", "Wrong param count in key 'speed' (1 <> 2)", "",
         "Unable to set key behavior = TANK_PATROL in [Trigger = TANK_PATROL]"},
    };
    for (const auto& f : files) {
        const std::string text = ReadFile(SourceDir() + "/" + f.source);
        ASSERT_FALSE(text.empty()) << f.source;
        int numberLine = 0, headerLine = 0, listLine = 0;
        const std::string inNumber = CutInsideANumber(text, &numberLine);
        const std::string inHeader = CutInsideAHeader(text, &headerLine);
        const std::string inList = CutInsideAList(text, f.list, &listLine);
        ASSERT_GT(numberLine, 0) << f.source;
        ASSERT_GT(headerLine, 0) << f.source;
        ASSERT_GT(listLine, 0) << f.source;
        ASSERT_EQ(text.back(), '\n') << f.source;
        const int lines = LineCount(text);
        const std::string inFile = std::string(" in file '") + f.name + "'";
        auto at = [&](int line) { return " at line " + std::to_string(line) + inFile; };
        const std::string noEnd = std::string(f.caller) + ": no line end at the end of the file";
        const struct {
            const char* what;
            std::string text;
            std::string message; // the failure's line; empty: the reload succeeds
            std::string warning; // the information line of the cut file's read
            bool levelLoad;      // a fresh load of the level ends as the reload does
        } damages[] = {
            {"cut inside a record header", inHeader,
             std::string(f.caller) + ": File cut off inside the line" + at(headerLine), "", true},
            {"cut inside a list", inList, std::string(f.caller) + ": " + f.listError + at(listLine),
             "", true},
            {"emptied", "",
             std::string(f.caller) + ": No [" + f.record + " = NAME] record" + inFile, "", false},
            {"cut inside a number", inNumber, f.lost, noEnd + at(numberLine), false},
            {"without the last line end", text.substr(0, text.size() - 1), "", noEnd + at(lines),
             true},
            {"cut at a line end", CutAtALineEnd(text), f.lostAtLineEnd, "", false},
            {"a comment of 300 characters", InsertLine(text, 2, std::string(300, '/')), "", "",
             true},
        };
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(f.name) + ": " + d.what);
            Shadow(f.name, d.text);
            for (bool reload : {true, false}) {
                if (!reload && !d.levelLoad)
                    continue;
                SCOPED_TRACE(reload ? "reload" : "level load");
                deftest::GameLog log;
                const int result = reload ? ReloadLevelData() : LoadLevel(kLevel);
                EXPECT_EQ(Occurrences(log.Text(), "no line end"), d.warning.empty() ? 0 : 1)
                    << log.Text();
                if (!d.warning.empty()) {
                    EXPECT_TRUE(log.Has(d.warning)) << log.Text();
                }
                if (d.message.empty()) {
                    EXPECT_EQ(result, 0) << log.Text();
                    EXPECT_EQ(log.Has("Level data reloaded"), reload) << log.Text();
                    EXPECT_FALSE(log.Has("File cut off")) << log.Text();
                } else {
                    EXPECT_EQ(result, PZ_FAIL) << log.Text();
                    EXPECT_TRUE(log.Has(d.message)) << log.Text();
                    EXPECT_FALSE(log.Has("Level data reloaded")) << log.Text();
                }
            }
            unlink(UserCopy(f.name).c_str());
            ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
        }
    }
}

// The source-tree path of a data file as the levels name it
// ("DATA\\LEVEL\\RIDGE\\lvl.txt" is data/level/ridge/lvl.txt).
std::string SourceOf(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        c = c == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return SourceDir() + "/" + path;
}

// Every shipped level's key-line files (the level file, tile sets, paths,
// triggers, behaviours, enemies, shots, explosions, particles, emitters,
// sprites, starters and weapon.txt), each saved as an editor may save it,
// without the line end of its last line: the level loads as before and
// reloads, and each read of the file says so in one line naming the file and
// its last line. The maps, which end without a line end, say nothing.
TEST_F(ReloadFiles, EveryShippedKeyLineFileLoadsWithoutItsLastLineEnd) {
    // The levels and bonus levels of the shipped game definition.
    ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    ASSERT_EQ(SelectGameDef(0), 0);
    std::vector<std::string> levels;
    for (CPZList<CPZString>* list : {g_LevelList, g_BonusLevelList})
        for (const CPZString* l = list ? list->head : nullptr; l; l = l->next)
            levels.push_back(l->text);
    ASSERT_GE(levels.size(), 5u);
    const struct {
        LevelFileKind kind;
        const char* caller;
        bool reloaded; // read again by the debug reload
    } kinds[] = {
        {kLevelFilePath, "LoadPaths", true},
        {kLevelFileTrigger, "LoadTriggers", true},
        {kLevelFileBehavior, "LoadBehavior", true},
        {kLevelFileEnemy, "LoadEnemyTypes", true},
        {kLevelFileShot, "LoadShotTypes", true},
        {kLevelFileExplosion, "LoadExplosions", true},
        {kLevelFileParticle, "LoadParticleTypes", false},
        {kLevelFileEmitor, "LoadEmitorTypes", false},
        {kLevelFileSprite, "LoadSpriteTypes", false},
    };
    struct Read {
        std::string name;
        const char* caller;
        bool reloaded;
        int reads; // by a level load (a tile set once for each of its layers)
    };
    // What a load gave: the tables and the weapons.
    auto loaded = [] {
        std::string out = Tables();
        for (int i = 0; g_WeaponDefs && i < g_WeaponDefs->count; ++i)
            out += std::string("weapon ") + g_WeaponDefs->items[i]->name + "\n";
        return out;
    };
    std::vector<std::string> done;
    int warned = 0;
    for (const std::string& level : levels) {
        ASSERT_EQ(LoadLevel(level.c_str()), 0) << level << ": " << g_LastError;
        const std::string intact = loaded();
        std::vector<Read> files = {{level, "LoadLevel", false, 1},
                                   {WEAPON_FILE, "LoadWeapons", false, 1}};
        for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
            const std::string tiles = g_Layers->items[i]->tileSetFile;
            auto same = std::find_if(files.begin(), files.end(),
                                     [&](const Read& r) { return r.name == tiles; });
            if (same != files.end())
                ++same->reads;
            else
                files.push_back({tiles, "CPZTileMap::Load", false, 1});
        }
        for (const auto& k : kinds)
            for (const CPZString* f = g_LevelFileLists[k.kind] ? g_LevelFileLists[k.kind]->head
                                                               : nullptr;
                 f; f = f->next)
                files.push_back({f->text, k.caller, k.reloaded, 1});
        ASSERT_NE(g_StarterFilePath[0], '\0') << level;
        files.push_back({g_StarterFilePath, "LoadStarter", true, 1});
        for (const Read& f : files) {
            if (std::find(done.begin(), done.end(), f.name) != done.end())
                continue;
            done.push_back(f.name);
            SCOPED_TRACE(level + ": " + f.name);
            const std::string text = ReadFile(SourceOf(f.name));
            ASSERT_FALSE(text.empty());
            ASSERT_EQ(text.back(), '\n');
            const std::string unended = text.substr(0, text.size() - 1);
            // A file whose last line is blank still ends with a line end.
            const bool lastLineEnded = unended.empty() || unended.back() == '\n';
            const std::string warning =
                std::string(f.caller) + ": no line end at the end of the file at line " +
                std::to_string(LineCount(text)) + " in file '" + f.name + "'";
            Shadow(f.name.c_str(), unended);
            for (bool reload : {false, true}) {
                SCOPED_TRACE(reload ? "reload" : "level load");
                deftest::GameLog log;
                ASSERT_EQ(reload ? ReloadLevelData() : LoadLevel(level.c_str()), 0) << log.Text();
                const bool says = !lastLineEnded && (!reload || f.reloaded);
                const int lines = says ? (reload ? 1 : f.reads) : 0;
                EXPECT_EQ(Occurrences(log.Text(), "no line end"), lines) << log.Text();
                EXPECT_EQ(Occurrences(log.Text(), warning), lines) << log.Text();
                EXPECT_FALSE(log.Has("File cut off")) << log.Text();
                EXPECT_EQ(loaded(), intact) << "loaded as before";
                warned += says && !reload;
            }
            unlink(UserCopy(f.name.c_str()).c_str());
            ASSERT_EQ(LoadLevel(level.c_str()), 0) << g_LastError;
        }
    }
    EXPECT_GE(warned, 30) << "every key-line file of the shipped levels";
    FreeGameDefLists();
    FreeGameDefPaths();
    ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
}

// The key-line files read outside a level (the text bundle, the hero models,
// the shop items, the game definition list and a game definition), each
// saved without the line end of its last line: it loads as before, and its
// read says so in one line naming the file and its last line.
TEST_F(ReloadFiles, EveryOtherKeyLineReaderSaysOnceOfAMissingLastLineEnd) {
    FreeLevel(); // nothing of a level points into the tables read again
    FreeLevelMenuData();
    auto count = [](const auto* table) { return std::to_string(table ? table->count : -1); };
    auto listed = [](const CPZList<CPZString>* list) {
        std::string out;
        for (const CPZString* l = list ? list->head : nullptr; l; l = l->next)
            out += std::string(l->text) + " ";
        return out;
    };
    const struct {
        const char* name;
        const char* caller;
        std::function<int()> load;
        std::function<std::string()> loaded; // what the load gave
    } readers[] = {
        {"data\\defs\\text_en.txt", "LoadExternalStrings",
         [] {
             FreeExternalStrings();
             return LoadExternalStrings("data\\defs\\text_en.txt");
         },
         [&] {
             const char* first = GetText(0);
             return count(g_TextList) + " " + (first ? first : "");
         }},
        {HERO_MODEL_FILE, "LoadHeroModels",
         [] {
             FreeHeroModels();
             return LoadHeroModels(HERO_MODEL_FILE);
         },
         [&] { return count(g_HeroModels); }},
        {SHOP_ITEM_FILE, "LoadShopItemTypes",
         [] {
             FreeShopItemTypes();
             return LoadShopItemTypes(SHOP_ITEM_FILE);
         },
         [&] { return count(g_ShopItemTypes) + " " + std::to_string(g_MedalTypeIndex); }},
        {kGameDefListFile, "LoadGameDef", [] { return LoadGameDefList(kGameDefListFile); },
         [&] {
             std::string out;
             for (int i = 0; g_GameDefPaths && i < g_GameDefPaths->count; ++i)
                 out += std::string(g_GameDefPaths->items[i]->text) + " ";
             return out;
         }},
        {"DATA\\DEFS\\GAME\\game_full.txt", "LoadGameDef",
         [] { return LoadGameDef("DATA\\DEFS\\GAME\\game_full.txt"); },
         [&] { return listed(g_LevelList) + listed(g_ScreenList) + listed(g_BonusLevelList); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.load(), 0) << g_LastError;
        const std::string intact = r.loaded();
        const std::string text = ReadFile(SourceOf(r.name));
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        Shadow(r.name, text.substr(0, text.size() - 1));
        {
            deftest::GameLog log;
            ASSERT_EQ(r.load(), 0) << log.Text();
            EXPECT_EQ(Occurrences(log.Text(), "no line end"), 1) << log.Text();
            EXPECT_TRUE(log.Has(std::string(r.caller) +
                                ": no line end at the end of the file at line " +
                                std::to_string(LineCount(text)) + " in file '" + r.name + "'"))
                << log.Text();
        }
        EXPECT_EQ(r.loaded(), intact) << "loaded as before";
        unlink(UserCopy(r.name).c_str());
    }
    FreeGameDefLists();
    FreeGameDefPaths();
    ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
}

// Keys and the pointer of the editor's frame and the debug keys: Ctrl+L or a
// click on the toolbar's reload button runs the editor's reload, F9 the
// debug keys' (DEBUG master_of_universe on).
class ReloadKeys {
public:
    explicit ReloadKeys(CLevelEditor& editor) : editor_(editor), savedInput_(g_Input) {
        g_Input = &input_;
        input_.Enable(true, true, false);
        input_.SetLatches(1);
        g_Cursor = &cursor_;
    }
    ~ReloadKeys() {
        g_EditorMode = 0;
        g_DebugFlags.masterOfUniverse = 0;
        g_Cursor = nullptr;
        g_Input = savedInput_;
    }
    ReloadKeys(const ReloadKeys&) = delete;
    ReloadKeys& operator=(const ReloadKeys&) = delete;

    // Ctrl+L, or a click on the toolbar's reload button, in editor mode.
    void EditorReload(bool toolbar) {
        cursor_.x = toolbar ? 28.0f : 400.0f;
        cursor_.y = toolbar ? 8.0f : 300.0f;
        if (toolbar) {
            EditorFrame({}, false);
            EditorFrame({}, true);
            EditorFrame({}, false);
        } else {
            EditorFrame({kLeftCtrl}, false);
            EditorFrame({kLeftCtrl, 'l'}, false);
            EditorFrame({kLeftCtrl}, false);
        }
    }
    // F9 in play: the code of the shut-down the debug keys asked for, 0 for none.
    int F9() {
        struct ShutDown {
            int code;
        };
        void (*savedHook)(int) = g_ShutDownHook;
        g_ShutDownHook = [](int code) { throw ShutDown{code}; };
        g_DebugFlags.masterOfUniverse = 1;
        int code = 0;
        try {
            Apply({kKeyF9}, false);
            HandleDebugKeys();
        } catch (const ShutDown& s) {
            code = s.code;
        }
        g_ShutDownHook = savedHook;
        g_DebugFlags.masterOfUniverse = 0;
        Apply({}, false); // released
        Apply({}, false); // up
        InputHit(kKeyF9); // seen up: the next press is a hit again
        return code;
    }

private:
    static constexpr int kLeftCtrl = 306;

    void Apply(std::vector<int> keys, bool left) {
        uint8_t down[kInputCodeCount] = {};
        for (int k : keys)
            down[k] = 1;
        CPZInputFrame f;
        f.keys = down;
        f.keyCount = kInputCodeCount;
        f.mouseButtons = left ? 1u : 0u;
        input_.Apply(f);
    }
    void EditorFrame(std::vector<int> keys, bool left) {
        Apply(std::move(keys), left);
        editor_.Update();
    }

    CLevelEditor& editor_;
    CPZInput input_;
    CPZInput* savedInput_;
    CCursor cursor_;
};

// The editor's reload (Ctrl+L, the toolbar's button) over a file damaged in
// each way (cut inside a line, a binary byte, a line too long, a number out
// of its range) fails, leaves the level's tables as they were before it and
// says in the console that it failed and why; with the file mended the next
// reload succeeds and the tables equal a fresh load's.
TEST_F(ReloadFiles, AFailedEditorReloadKeepsTheLevelAndTheMendedFileReloads) {
    ReloadKeys keys(editor_);
    g_EditorMode = 1;
    auto reload = [&](bool toolbar) { keys.EditorReload(toolbar); };

    const std::string fresh = Tables();
    const std::string paths = ReadFile(SourceDir() + "/data/level/sample/sample_p.txt");
    const std::string behaviors = ReadFile(SourceDir() + "/data/level/sample/sample_b.txt");
    const std::string triggers = ReadFile(SourceDir() + "/data/level/sample/sample_t.txt");
    const std::string map = ReadFile(SourceDir() + "/data/level/sample/main_map.txt");
    const std::string enemies = ReadFile(SourceDir() + "/data/level/sample/sample_e.txt");
    const std::string starters = ReadFile(SourceDir() + "/data/level/sample/sample_st.txt");
    const int starterLines = static_cast<int>(std::count(starters.begin(), starters.end(), '\n'));
    auto Replaced = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    int listLine = 0;
    const struct {
        const char* what;
        const char* name;
        std::string text;
        std::string reason; // in the console's line
        // The file it names; null: the damaged one; "": none, and the line
        // before it names the damaged one.
        const char* in;
    } damages[] = {
        {"a path file cut inside a line", "DATA\\LEVEL\\SAMPLE\\sample_p.txt",
         CutInsideAList(paths, "node", &listLine),
         "LoadPaths: Wrong param count in key 'node'. 1 <> 2 or 3 at line ", nullptr},
        {"a path file cut at a line end, without paths the behaviours name",
         "DATA\\LEVEL\\SAMPLE\\sample_p.txt", CutAtALineEnd(paths),
         "LoadBehavior: Unable to set path = GROUND_PATROL in [BEHAVIOR = TANK_PATROL]",
         "DATA\\LEVEL\\SAMPLE\\sample_b.txt"},
        {"a binary byte in the path file", "DATA\\LEVEL\\SAMPLE\\sample_p.txt",
         InsertLine(paths, 6, std::string("node = 1\0\x01\xff", 11)),
         "LoadPaths: Unreadable byte (NUL) in line at line 6", nullptr},
        {"a behaviour line too long", "DATA\\LEVEL\\SAMPLE\\sample_b.txt",
         InsertLine(behaviors, 5, "speed = " + std::string(300, '9')),
         "LoadBehavior: Line length overflow at line 5", nullptr},
        {"a trigger's layer out of range", "DATA\\LEVEL\\SAMPLE\\sample_t.txt",
         InsertLine(triggers, 12, "layer = 9"), "LoadTriggers: Wrong layer number. 9 <> [0 - ",
         nullptr},
        // The enemy file's read goes on to the next file; the behaviour that
        // then names the lost type fails, and the cause is the enemy file's.
        {"an enemy's item that no item type names", kEnemyFile,
         Replaced(enemies, "destroy_item = BOUNTY_SCRAP", "destroy_item = NO_SUCH_ITEM"),
         "LoadEnemyTypes: Unable to set destroy_item = NO_SUCH_ITEM at line 9", nullptr},
        {"the starter file cut in its last starter", kStarterFile,
         starters.substr(0, starters.rfind(", 0\n") + 2),
         "Wrong param count (< 2 or > 3) in starter T.MISSION_END", ""},
        {"the starter file cut in a header before its bracket", kStarterFile,
         starters + "[starters = LATE",
         "LoadStarter: File cut off inside the line at line " + std::to_string(starterLines + 1),
         nullptr},
        {"a map size out of range", "DATA\\LEVEL\\SAMPLE\\main_map.txt",
         "map_size = 5000, 15" + map.substr(map.find('\n')),
         "CPZTileMap::ReLoadMap: Map size out of range [5000, 15]", nullptr},
    };
    bool toolbar = false;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        toolbar = !toolbar;
        Shadow(d.name, d.text);
        ClearConsole();
        editor_.statusText[0] = '\0';
        reload(toolbar);
        EXPECT_EQ(Tables(), fresh) << "the tables as they were";
        EXPECT_STREQ(editor_.statusText, "");
        const std::string said = "! Level data reload failed: " + d.reason;
        const std::string file = std::string("in file '") + (d.in ? d.in : d.name) + "'";
        const std::vector<std::string> console = Console();
        bool shown = false;
        for (size_t i = 0; i < console.size(); ++i)
            shown = shown ||
                    (console[i].compare(0, said.size(), said) == 0 &&
                     (d.in && !*d.in
                          ? i > 0 && console[i - 1] == "! Unable to reload triggers from file '" +
                                                           std::string(d.name) + "'"
                          : console[i].find(file) != std::string::npos));
        EXPECT_TRUE(shown) << ::testing::PrintToString(console);

        // Again with the damage still there: the same failure, not another.
        ClearConsole();
        reload(!toolbar);
        EXPECT_EQ(Tables(), fresh);
        EXPECT_NE(::testing::PrintToString(Console()).find(said), std::string::npos)
            << ::testing::PrintToString(Console());

        unlink(UserCopy(d.name).c_str());
        ClearConsole();
        reload(toolbar);
        EXPECT_STREQ(editor_.statusText, "All Level data reloaded.")
            << ::testing::PrintToString(Console());
        EXPECT_TRUE(Printed("~Reloaded 3 map layers."));
        EXPECT_EQ(Tables(), fresh);
    }
}

// Names the definition files give each other that name nothing (a trigger's
// behaviour, an explosion's trigger) fail the level's load, and fail the
// debug reload as a file that fails its read does: F9 ends the game with
// 321; Ctrl+L and the toolbar keep the level's tables as they were, still
// linked, and say why in the console. Mended, the reload succeeds.
TEST_F(ReloadFiles, NamesThatLinkToNothingFailTheReloadAndKeepTheLevel) {
    const struct {
        const char* what;
        const char* name;
        const char* source;
        const char* given;   // in the file
        const char* broken;  // in its place
        const char* message; // the link's error line
        const char* reason;  // in the console's line
    } cases[] = {
        {"a trigger's behaviour that no file defines", "DATA\\LEVEL\\SAMPLE\\sample_t.txt",
         "data/level/sample/sample_t.txt", "behavior = DRONE_WAVE", "behavior = NO_SUCH_BEHAVIOR",
         "! Unable to set key behavior = NO_SUCH_BEHAVIOR in [Trigger = WAVE_1] !",
         "Unable to set key behavior = NO_SUCH_BEHAVIOR in [Trigger = WAVE_1]"},
        {"an explosion's trigger that no file defines", "DATA\\LEVEL\\SAMPLE\\sample_x.txt",
         "data/level/sample/sample_x.txt", "trigger.TANK_WRECKED", "trigger.NO_SUCH_TRIGGER",
         "Unable to set trigger = NO_SUCH_TRIGGER for [explosion = EXPL_TANK] in file '",
         "LoadLevel: Unable to set trigger = NO_SUCH_TRIGGER for [explosion = EXPL_TANK] in "
         "file 'tests/fixtures/editor/level.txt'"},
        {"a behaviour's behaviour that no file defines", "DATA\\LEVEL\\SAMPLE\\sample_b.txt",
         "data/level/sample/sample_b.txt", "behavior = DRONE_WAVE", "behavior = NO_SUCH_BEHAVIOR",
         "LoadLevel: Try to use undefined [behavior = NO_SUCH_BEHAVIOR]. May be wrong ID in "
         "command 'behavior = ID' ? in file 'tests/fixtures/editor/level.txt'",
         "LoadLevel: Try to use undefined [behavior = NO_SUCH_BEHAVIOR]. May be wrong ID in "
         "command 'behavior = ID' ? in file 'tests/fixtures/editor/level.txt'"},
    };
    // What the level's load linked: WAVE_1's behaviour, EXPL_TANK's trigger.
    auto linked = [] {
        const CTriggerCommand* command = EnemyCommand("WAVE_1");
        const int explosion = FindExplosionType("EXPL_TANK");
        if (!command || command->behaviorIndex < 0 || explosion < 0)
            return false;
        const CExplosionType* x = g_ExplosionTypes->items[explosion];
        return strcmp(g_Behaviors->items[command->behaviorIndex]->name, "DRONE_WAVE") == 0 &&
               x->trigger >= 0 && x->trigger == FindTriggerByName("TANK_WRECKED") &&
               !x->triggerName;
    };
    auto tables = [] {
        return std::vector<const void*>{g_Triggers,   g_ExplosionTypes, g_Behaviors, g_ShotTypes,
                                        g_EnemyTypes, g_Paths,          g_Starters};
    };
    ReloadKeys keys(editor_);
    const std::string fresh = Tables();
    ASSERT_TRUE(linked());
    bool toolbar = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = ReadFile(SourceDir() + "/" + c.source);
        const size_t at = text.find(c.given);
        ASSERT_NE(at, std::string::npos) << c.source;
        text.replace(at, strlen(c.given), c.broken);
        Shadow(c.name, text);
        const std::vector<const void*> before = tables();

        // F9: the game ends with 321, the log names the failure.
        {
            deftest::GameLog log;
            EXPECT_EQ(keys.F9(), kExitReloadFailed);
            EXPECT_TRUE(log.Has(c.message)) << log.Text();
            EXPECT_TRUE(log.Has("! Unable to after reload initialize !")) << log.Text();
            EXPECT_FALSE(log.Has("Level data reloaded")) << log.Text();
        }
        EXPECT_EQ(Tables(), fresh);
        EXPECT_EQ(tables(), before) << "the tables read before the reload";
        EXPECT_TRUE(linked());

        // Ctrl+L or the toolbar: the level as it was, the console says why.
        toolbar = !toolbar;
        g_EditorMode = 1;
        ClearConsole();
        editor_.statusText[0] = '\0';
        keys.EditorReload(toolbar);
        g_EditorMode = 0;
        EXPECT_EQ(Tables(), fresh);
        EXPECT_EQ(tables(), before);
        EXPECT_TRUE(linked());
        EXPECT_STREQ(editor_.statusText, "");
        EXPECT_TRUE(Printed(std::string("! Level data reload failed: ") + c.reason))
            << ::testing::PrintToString(Console());

        // The level's load fails on the same name.
        {
            deftest::GameLog log;
            EXPECT_EQ(LoadLevel(kLevel), PZ_FAIL);
            EXPECT_TRUE(log.Has(c.message)) << log.Text();
        }
        unlink(UserCopy(c.name).c_str());
        ASSERT_EQ(LoadLevel(kLevel), 0) << g_LastError;
        {
            deftest::GameLog log;
            EXPECT_EQ(keys.F9(), 0) << "the mended file reloads";
            EXPECT_TRUE(log.Has("- Level data reloaded.")) << log.Text();
        }
        EXPECT_EQ(Tables(), fresh);
        EXPECT_TRUE(linked());
    }
}

} // namespace
