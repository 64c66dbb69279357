// Every sample level under data/level/ (found by pattern, so later levels are
// covered) loads from the packed archive with the sound system on (OpenAL
// Soft's null backend) and off: the log has its "loaded" line, both
// statistics lines with the expected counts, the factor line and no error.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/sound.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "platform/bass.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/definition_log.h"

namespace {

const bool kNullAudio = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();

void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Every level file of the level folders (lvl.txt, and other names that end
// so, such as the campaign's end hangar) as FOLDER/FILE, in name order.
std::vector<std::string> SampleLevels() {
    std::vector<std::string> names;
    const std::string root = std::string(VTX_SOURCE_DIR) + "/data/level";
    const auto endsInLvl = [](const std::string& f) {
        return f.size() >= 7 && f.compare(f.size() - 7, 7, "lvl.txt") == 0;
    };
    if (DIR* d = opendir(root.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string folder = e->d_name;
            if (folder[0] == '.')
                continue;
            if (DIR* files = opendir((root + "/" + folder).c_str())) {
                while (dirent* f = readdir(files))
                    if (endsInLvl(f->d_name))
                        names.push_back(folder + "/" + f->d_name);
                closedir(files);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Expected {
    std::string stats1, stats2;
};

// The counts of the levels this issue made; a level added later must at
// least load without an error line.
const std::map<std::string, Expected> kExpected = {
    {"sample/lvl.txt",
     {"Lay:2, Fld:1, Spr:16, Par:8, Emi: 5, Exp: 9", "Sht: 7, Enm:3, Beh:3, Tri:8, Sta: 7, Pth:4"}},
    {"title/lvl.txt",
     {"Lay:1, Fld:0, Spr:11, Par:6, Emi: 4, Exp: 7", "Sht: 5, Enm:0, Beh:1, Tri:4, Sta: 4, Pth:1"}},
    {"hangar/lvl.txt",
     {"Lay:3, Fld:0, Spr:11, Par:6, Emi: 4, Exp: 7", "Sht: 5, Enm:0, Beh:1, Tri:1, Sta: 1, Pth:1"}},
    // The campaign's end: the first hangar's layers and definitions.
    {"hangar/end_lvl.txt",
     {"Lay:3, Fld:0, Spr:11, Par:6, Emi: 4, Exp: 7", "Sht: 5, Enm:0, Beh:1, Tri:1, Sta: 1, Pth:1"}},
};

class SampleLevels_ : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kNullAudio);
        ASSERT_EQ(1, bass_enum_devices());
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    }
    static void TearDownTestSuite() {
        BASS_Free();
        pkio_close_all();
    }
    void SetUp() override {
        // The data directory is the folder that holds data/vtx.dat; the archive
        // serves every name it holds first, the music streams come from disk.
        dir_ = vtxtest::MakeTempDir("samplelevels");
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/game.cfg", GetParam() ? "sound 1\n" : "sound 0\n"));
        ProfileCacheFree();
        lstrcpyn(g_IniPath, (dir_ + "/game.cfg").c_str(), sizeof(g_IniPath));
        g_OptNoSound = 0;
        g_OptSound = 0;
        ASSERT_EQ(InitSound(), GetParam() ? 0 : 1);
        ASSERT_EQ(LoadSounds(SOUND_GLOBAL_FILE), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        // Behaviours that open bonus levels name them by their place in the
        // game definition, so levels load with it selected, as in the game.
        ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
        ASSERT_EQ(SelectGameDef(0), 0);
    }
    void TearDown() override {
        FreeLevel();
        FreeGameDefLists();
        FreeGameDefPaths();
        SoundShutdown();
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeHeroModels();
        FreeExternalStrings();
        ProfileCacheFree();
        glGenTextures = nullptr;
        vtxtest::RemoveTree(dir_);
    }
    std::string dir_;
};

TEST_P(SampleLevels_, EveryLevelLoadsFromTheArchiveWithoutAnError) {
    const std::vector<std::string> levels = SampleLevels();
    ASSERT_GE(levels.size(), 3u);
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        deftest::GameLog log;
        const size_t slash = name.find('/');
        std::string upper = name.substr(0, slash);
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        const std::string path = "DATA\\LEVEL\\" + upper + "\\" + name.substr(slash + 1);
        ASSERT_EQ(LoadLevel(path.c_str()), 0) << log.Text();
        EXPECT_TRUE(log.Has("- Level file '" + path + "' loaded.")) << log.Text();
        EXPECT_TRUE(log.Has("- Diff: 0, HP factors: 75%, 75%, Hit factors: 100%, 100%."));
        EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
        const auto expected = kExpected.find(name);
        if (expected != kExpected.end()) {
            EXPECT_TRUE(log.Has("- Lvl stats 1: " + expected->second.stats1 + ".")) << log.Text();
            EXPECT_TRUE(log.Has("- Lvl stats 2: " + expected->second.stats2 + ".")) << log.Text();
        } else {
            EXPECT_TRUE(log.Has("- Lvl stats 1: ") && log.Has("- Lvl stats 2: "));
        }
        if (GetParam()) {
            EXPECT_NE(g_MusicStream, 0u);
        } else {
            EXPECT_EQ(g_MusicStream, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, SampleLevels_, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

} // namespace
