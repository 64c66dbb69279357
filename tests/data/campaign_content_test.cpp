// The content check of the campaign in data/vtx.dat: every level of every
// game definition and its bonus list loads from the packed archive without an
// error line, with the sound system on (OpenAL Soft's null backend) and off;
// the campaign has the shape the level flow and the menu rely on; every item
// type and ship model finds the pictures its keys name at every level; no
// mission's ground repeats one block; the texts and sounds that the game
// fetches by name are there, and the texts read as words, not as the code's
// ids; every item a player can see or get reads whole; no statistics or
// loading picture shows a ship model.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "engine/text_utils.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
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

std::vector<std::string> Names(const CPZList<CPZString>* list) {
    std::vector<std::string> names;
    for (int i = 0; list && i < list->count; ++i)
        names.push_back(list->GetAt(i)->text ? list->GetAt(i)->text : "");
    return names;
}

// The archive, the text bundle, the sounds, the ship models, the item file
// and the game definition list as the start-up loads them; the sound system
// on (OpenAL Soft's null backend) or off.
class ContentFixture : public ::testing::Test {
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
    void Start(bool sound) {
        sound_ = sound;
        dir_ = vtxtest::MakeTempDir("campaign");
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/game.cfg", sound ? "sound 1\n" : "sound 0\n"));
        ProfileCacheFree();
        lstrcpyn(g_IniPath, (dir_ + "/game.cfg").c_str(), sizeof(g_IniPath));
        g_OptNoSound = 0;
        g_OptSound = 0;
        ASSERT_EQ(InitSound(), sound ? 0 : 1);
        ASSERT_EQ(LoadSounds(SOUND_GLOBAL_FILE), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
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

    // Loads one level file; the level type it sets, or -1 after a failure.
    int Load(const std::string& path) {
        SCOPED_TRACE(path);
        deftest::GameLog log;
        if (LoadLevel(path.c_str()) != 0) {
            ADD_FAILURE() << log.Text();
            return -1;
        }
        EXPECT_TRUE(log.Has("- Level file '" + path + "' loaded.")) << log.Text();
        EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
        if (sound_) {
            EXPECT_NE(g_MusicStream, 0u) << "the level's music does not open";
        }
        return g_LevelType;
    }

    bool sound_ = false;
    std::string dir_;
};

// Sound on (true) or off.
class CampaignContent : public ContentFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

// Pictures do not depend on the sound system.
class CampaignPictures : public ContentFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(false)); }
};

TEST_P(CampaignContent, EveryLevelOfEveryGameDefinitionLoadsWithoutAnError) {
    ASSERT_NE(g_GameDefPaths, nullptr);
    ASSERT_GE(g_GameDefPaths->count, 1);
    for (int n = 0; n < g_GameDefPaths->count; ++n) {
        SCOPED_TRACE("game definition " + std::to_string(n));
        ASSERT_EQ(SelectGameDef(n), 0);
        const std::vector<std::string> levels = Names(g_LevelList), screens = Names(g_ScreenList);
        const std::vector<std::string> bonus = Names(g_BonusLevelList);
        const std::vector<std::string> bonusScreens = Names(g_BonusScreenList);
        ASSERT_EQ(levels.size(), screens.size());
        ASSERT_EQ(bonus.size(), bonusScreens.size());
        for (const std::string& s : screens)
            EXPECT_TRUE(FileExists(s.c_str())) << s;
        for (const std::string& s : bonusScreens)
            EXPECT_TRUE(FileExists(s.c_str())) << s;

        std::vector<int> types;
        for (const std::string& level : levels)
            types.push_back(Load(level));
        for (const std::string& level : bonus)
            EXPECT_EQ(Load(level), 0) << level << ": a bonus level is a mission";

        // Entry 0 is the title; every mission of the campaign is a mission
        // (with its HUD), and no more than two are flown without a hangar
        // visit between them; the last entry is a hangar.
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types[0], 2);
        int missions = 0, inARow = 0;
        for (size_t i = 1; i < types.size(); ++i) {
            EXPECT_NE(types[i], 2) << "a title level past entry 0 at " << i;
            EXPECT_NE(types[i], 3) << "a mission without its HUD at " << i;
            if (types[i] == 1)
                inARow = 0;
            if (types[i] != 0)
                continue;
            ++missions;
            EXPECT_LE(++inARow, 2) << "no hangar before entry " << i;
        }
        EXPECT_GE(missions, 3);
        // The pass ends in a hangar: the last mission's pay is spent there
        // before the list goes on with the next pass.
        EXPECT_EQ(types.back(), 1) << "the pass ends without a hangar";
    }
}

// The levels a device has: its type's, or more where a ship model gives it
// more (the hangar sets the type's max_level to the model's count).
int DeviceLevelsOnAnyModel(const CShopItemType* t) {
    int levels = t->max_level;
    if (t->type != ITEM_KIND_DEVICE)
        return levels;
    for (int m = 0; g_HeroModels && m < g_HeroModels->count; ++m)
        if (const CHeroModel* model = g_HeroModels->GetAt(m))
            levels = std::max(levels, model->DeviceLevels(t->modelIndex));
    return levels;
}

TEST_F(CampaignPictures, EveryItemTypeFindsItsPicturesAtEveryLevel) {
    ASSERT_NE(g_ShopItemTypes, nullptr);
    int checked = 0;
    for (int i = 0; i < g_ShopItemTypes->count; ++i) {
        const CShopItemType* t = g_ShopItemTypes->GetAt(i);
        ASSERT_NE(t, nullptr);
        const std::string name = t->name && t->name->text ? t->name->text : "";
        SCOPED_TRACE(name);
        ASSERT_NE(t->bigName[0], '\0') << "no big_name";
        char path[600];
        // Shop stock and devices not owned show level 0's picture, number 0.
        snprintf(path, sizeof path, "%s_0.jpg", t->bigName);
        EXPECT_TRUE(FileExists(path)) << path;
        const int levels = DeviceLevelsOnAnyModel(t);
        ASSERT_LE(levels, kShopItemLevels);
        for (int level = 0; level < std::max(levels, 1); ++level) {
            snprintf(path, sizeof path, "%s_%i.jpg", t->bigName, t->bigVersions[level]);
            EXPECT_TRUE(FileExists(path)) << path << " (level " << level << ")";
            // The three picture items of the save, load and new-game pages
            // are shown only on those pages; everything else has an icon.
            if (name.rfind("MENU_", 0) != 0) {
                EXPECT_GE(t->iconFrames[level], 0) << "no icon at level " << level;
                EXPECT_LT(t->iconFrames[level], 144) << "icon outside its sheet";
            }
            ++checked;
        }
        // An owned device of one level shows picture number big_versions[1].
        if (t->type == ITEM_KIND_DEVICE && levels == 1) {
            snprintf(path, sizeof path, "%s_%i.jpg", t->bigName, t->bigVersions[1]);
            EXPECT_TRUE(FileExists(path)) << path;
        }
    }
    EXPECT_GT(checked, 100);
    for (int s = 0; s < 3; ++s) {
        const std::string sheet = "DATA\\MENU\\icon_" + std::to_string(s) + ".jpg";
        EXPECT_TRUE(FileExists(sheet.c_str())) << sheet;
    }
}

// The device levels that pick a ship picture: every level the model gives the
// device, or level 0 where it does not carry it.
std::vector<int> PictureLevels(const CHeroModel* m, int device) {
    std::vector<int> levels;
    for (int l = 0; l < std::max(1, m->DeviceLevels(device)); ++l)
        levels.push_back(l);
    return levels;
}

TEST_F(CampaignPictures, EveryShipModelFindsItsPicturesAtEveryDeviceLevel) {
    ASSERT_NE(g_HeroModels, nullptr);
    ASSERT_GE(g_HeroModels->count, 2);
    std::set<std::string> missing;
    int checked = 0;
    auto need = [&](const CPZString* base, int a, int b = -1) {
        char path[600];
        if (b < 0)
            snprintf(path, sizeof path, "%s_%i.bmp", base->text, a);
        else
            snprintf(path, sizeof path, "%s_%i_%i.bmp", base->text, a, b);
        ++checked;
        if (!FileExists(path))
            missing.insert(path);
    };
    for (int i = 0; i < g_HeroModels->count; ++i) {
        const CHeroModel* m = g_HeroModels->GetAt(i);
        ASSERT_NE(m, nullptr);
        const std::string name = m->name && m->name->text ? m->name->text : "";
        SCOPED_TRACE(name);
        // The flight picture and the hangar picture: body by paint (device 20)
        // and wings (4), nose by the heat sink (2), engine, its fire and flare
        // by the engine (3).
        ASSERT_NE(m->bitmap_small, nullptr);
        ASSERT_NE(m->bitmap_big, nullptr);
        for (int l20 : PictureLevels(m, 20))
            for (int l4 : PictureLevels(m, 4)) {
                need(m->bitmap_small, l20, l4);
                need(m->bitmap_big, l20, l4);
            }
        for (const CPZString* base : {m->nose_bitmap_small, m->nose_bitmap_big})
            if (base)
                for (int l : PictureLevels(m, 2))
                    need(base, l);
        // The hangar shows a nose wherever the model carries device 2; the
        // nose picture is then required.
        if (m->DeviceLevels(2) >= 1) {
            EXPECT_NE(m->nose_bitmap_big, nullptr) << "no nose_bitmap_big";
        }
        for (const CPZString* base : {m->engine_bitmap_small, m->engine_bitmap_big,
                                      m->engine_fire_bitmap, m->engine_flare_bitmap})
            if (base)
                for (int l : PictureLevels(m, 3))
                    need(base, l);
    }
    EXPECT_GT(checked, 20);
    std::string list;
    for (const std::string& p : missing)
        list += p + "\n";
    EXPECT_TRUE(missing.empty()) << list;
}

// The secrets one run of the trigger finds: its own secret commands and those
// of the explosions of the enemies it spawns (an enemy's explosion runs its
// trigger once, when the enemy goes down).
int SecretsOf(int triggerIndex, int depth = 0) {
    const CTrigger* t = g_Triggers ? g_Triggers->GetAt(triggerIndex) : nullptr;
    if (!t || !t->commands || depth > 8)
        return 0;
    int found = 0;
    for (const CTriggerCommand* c = t->commands->head; c; c = c->next) {
        if (c->type == TRIG_SECRET)
            found += c->value;
        const CEnemyType* e =
            c->type == TRIG_ENEMY && g_EnemyTypes ? g_EnemyTypes->GetAt(c->value) : nullptr;
        for (int p = 0; e && e->parts && p < e->parts->count; ++p)
            if (const CEnemyPartType* part = e->parts->GetAt(p))
                for (int x : part->explosions)
                    if (const CExplosionType* x2 =
                            x >= 0 && g_ExplosionTypes ? g_ExplosionTypes->GetAt(x) : nullptr)
                        found += SecretsOf(x2->trigger, depth + 1);
    }
    return found;
}

// The number of secrets a level gives (secret_count) is what its starters
// hold: every secret found counts one of them, so a level's statistics never
// show more found than there are.
// Pixels of a picture file whose colour is within 15 of c on each channel.
int PixelsNear(const std::string& path, int r, int g, int b) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return -1;
    int n = 0;
    SDL_LockSurface(loaded);
    for (int y = 0; y < loaded->h; ++y)
        for (int x = 0; x < loaded->w; ++x) {
            const Uint8* at = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch +
                              x * loaded->format->BytesPerPixel;
            Uint32 v = 0;
            memcpy(&v, at, loaded->format->BytesPerPixel);
            Uint8 pr, pg, pb;
            SDL_GetRGB(v, loaded->format, &pr, &pg, &pb);
            n += abs(pr - r) < 16 && abs(pg - g) < 16 && abs(pb - b) < 16 ? 1 : 0;
        }
    SDL_UnlockSurface(loaded);
    SDL_FreeSurface(loaded);
    return n;
}

// The statistics picture and every loading picture (the briefings') show
// the place, not a ship model the player may not be flying: nothing of the
// Hawk's blue-grey hull.
TEST_F(CampaignPictures, NoTransitionPictureShowsAShipModel) {
    std::vector<std::string> pictures = {"data/menu/stats.jpg"};
    DIR* dir = opendir("data/menu/screen");
    ASSERT_NE(dir, nullptr);
    while (const dirent* e = readdir(dir))
        if (strstr(e->d_name, ".jpg"))
            pictures.push_back(std::string("data/menu/screen/") + e->d_name);
    closedir(dir);
    ASSERT_GT(pictures.size(), 8u);
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture);
        const int hull = PixelsNear(picture, 150, 170, 200);
        EXPECT_GE(hull, 0) << IMG_GetError();
        EXPECT_LT(hull, 200);
    }
}

TEST_F(CampaignPictures, EveryLevelHoldsTheSecretsItCounts) {
    int withSecrets = 0;
    for (int n = 0; n < g_GameDefPaths->count; ++n) {
        ASSERT_EQ(SelectGameDef(n), 0);
        std::vector<std::string> levels = Names(g_LevelList);
        for (const std::string& b : Names(g_BonusLevelList))
            levels.push_back(b);
        for (const std::string& level : levels) {
            SCOPED_TRACE(level);
            ASSERT_EQ(LoadLevel(level.c_str()), 0) << g_LastError;
            int held = 0;
            for (int i = 0; g_Starters && i < g_Starters->count; ++i)
                if (const CStarter* st = g_Starters->GetAt(i))
                    held += SecretsOf(st->triggerIndex);
            EXPECT_EQ(held, g_SecretCount);
            withSecrets += g_SecretCount > 0;
        }
    }
    EXPECT_GE(withSecrets, 4);
}

// Score is won in missions only: no tile or enemy of another level (the
// hangars, where the weapon test shoots at crates and lamps, and the title)
// gives any, so that what a test flight destroys never reaches the save.
TEST_F(CampaignPictures, NoTileOrEnemyOutsideTheMissionsScores) {
    int checked = 0;
    for (int n = 0; n < g_GameDefPaths->count; ++n) {
        ASSERT_EQ(SelectGameDef(n), 0);
        std::set<std::string> levels;
        for (const std::string& level : Names(g_LevelList))
            levels.insert(level);
        for (const std::string& level : levels) {
            SCOPED_TRACE(level);
            ASSERT_EQ(LoadLevel(level.c_str()), 0) << g_LastError;
            if (g_LevelType == kLevelMission)
                continue;
            ++checked;
            for (int l = 0; g_Layers && l < g_Layers->count; ++l) {
                const CPZTileMap* layer = g_Layers->GetAt(l);
                for (int t = 0; layer && layer->types && t < layer->types->count; ++t) {
                    if (const CPZTileType* type = layer->types->GetAt(t)) {
                        EXPECT_EQ(type->score, 0) << "tile " << t << " of " << layer->tileSetFile;
                    }
                }
            }
            for (int e = 0; g_EnemyTypes && e < g_EnemyTypes->count; ++e) {
                const CEnemyType* type = g_EnemyTypes->GetAt(e);
                for (int p = 0; type && type->parts && p < type->parts->count; ++p) {
                    if (const CEnemyPartType* part = type->parts->GetAt(p)) {
                        EXPECT_EQ(part->score, 0) << type->name << " part " << p;
                    }
                }
            }
        }
    }
    EXPECT_GE(checked, 2); // the title and the hangar
}

// The main layer's columns as a player tells them apart: each cell by what its
// tile does (collision class, hit points, score, what it breaks into, how many
// frames), so that the picture variants of one ground count as that ground.
std::vector<std::string> ColumnKinds(const CPZTileMap& map) {
    std::map<std::tuple<int, int, int, int, int>, char> kinds;
    std::vector<std::string> columns;
    for (int c = 0; c < map.width; ++c) {
        std::string column;
        for (int r = 0; r < map.height; ++r) {
            const CPZTile* t = map.GetTile(c, r);
            if (!t || t->state == 0 || !t->type) {
                column += '.';
                continue;
            }
            const CPZTileType* y = t->type;
            const auto key = std::make_tuple(y->solid, y->hp, y->score, y->changeTo,
                                             y->frames ? y->frames->count : 0);
            column += kinds.emplace(key, static_cast<char>('a' + kinds.size())).first->second;
        }
        columns.push_back(column);
    }
    return columns;
}

// No mission's ground is one block repeated: its map has at least seven kinds
// of column (plain ground, ground a step higher or lower, crates, lamps, metal,
// platforms, a roof), and for no shift of 3 columns to two screens (40) do 45 %
// or more of the columns that hold more than the plain ground (the most common
// column) equal the column that far on. Every mission meets it, the vault too.
TEST_F(CampaignPictures, EveryMissionMapVariesAlongItsLength) {
    constexpr size_t kMinKinds = 7;
    constexpr int kMinShift = 3, kMaxShift = 40;
    constexpr double kMaxRepeat = 0.45;
    std::set<std::string> missions;
    for (int n = 0; n < g_GameDefPaths->count; ++n) {
        ASSERT_EQ(SelectGameDef(n), 0);
        std::vector<std::string> levels = Names(g_LevelList);
        for (const std::string& b : Names(g_BonusLevelList))
            levels.push_back(b);
        for (const std::string& level : levels) {
            if (missions.count(level))
                continue;
            SCOPED_TRACE(level);
            ASSERT_EQ(LoadLevel(level.c_str()), 0) << g_LastError;
            if (g_LevelType != 0)
                continue;
            missions.insert(level);
            ASSERT_NE(g_MainLayer, nullptr);
            const std::vector<std::string> columns = ColumnKinds(*g_MainLayer);
            ASSERT_GT(columns.size(), static_cast<size_t>(2 * kMaxShift));
            std::map<std::string, int> counts;
            for (const std::string& c : columns)
                ++counts[c];
            EXPECT_GE(counts.size(), kMinKinds) << "kinds of column";
            const std::string plain =
                std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                })->first;
            double worst = 0.0;
            int worstShift = 0;
            for (int p = kMinShift; p <= kMaxShift; ++p) {
                int held = 0, same = 0;
                for (size_t c = 0; c + p < columns.size(); ++c) {
                    if (columns[c] == plain && columns[c + p] == plain)
                        continue;
                    ++held;
                    same += columns[c] == columns[c + p];
                }
                const double repeat = held ? static_cast<double>(same) / held : 1.0;
                if (repeat > worst) {
                    worst = repeat;
                    worstShift = p;
                }
            }
            EXPECT_LT(worst, kMaxRepeat) << "the columns repeat every " << worstShift;
        }
    }
    EXPECT_GE(missions.size(), 5u);
}

TEST_P(CampaignContent, TextsAndSoundsFetchedByNameArePresent) {
    std::vector<std::string> ids = {
        "DLG_QUIT_GAME_1",    "DLG_QUIT_GAME_2",   "DLG_QUIT_GAME_3",   "DLG_END_CAPAIGN_1",
        "DLG_END_CAPAIGN_2",  "DLG_END_CAPAIGN_3", "CTV_BODY_COUNT",    "STATS_RECORD",
        "STATS_MEDALS",       "STATS_MONEY",       "STATS_LEVEL_BEST",  "STATS_KILLS_AIR",
        "STATS_KILLS_GROUND", "STATS_BODY_COUNT",  "STATS_SECRETS",     "STATS_SHOTS",
        "MENU_KEY_TO_BEGIN",  "REMCON_ACTIVATE",   "MSG_WEAPON_EXPIRED"};
    for (int i = 0; i < 24; ++i)
        ids.push_back("MEDAL_DESC_SHORT_" + std::to_string(i));
    for (int i = 0; i <= 10; ++i)
        ids.push_back("HERO_RANK_" + std::to_string(i));
    for (int i = 1; i <= 6; ++i)
        ids.push_back("CTV_" + std::to_string(i));
    for (const std::string& id : ids)
        EXPECT_NE(FindExternalText(id.c_str()), nullptr) << id;

    if (!GetParam()) {
        return;
    }
    // The menu's twelve sound slots, the ATARIX keypad and the jingles of the
    // statistics and failed screens.
    for (const char* sound : {"MENU_MOVE", "MENU_SWITCH", "MENU_UPGRADE", "MENU_ITEM", "MENU_MONEY",
                              "MENU_SELECT", "MENU_YES_NO", "WEAPON_MACHINE_0", "HUD_LOCATION_TEXT",
                              "HUD_LOCATION_LINE", "HUD_BOMB_READY", "ATARIX_KEY"})
        EXPECT_GE(FindSound(sound), 0) << sound;
    for (const char* music : {"MUSIC\\KRVtx - Level Cleared.ogg", "MUSIC\\KRVtx - Game Over.ogg"}) {
        const uint32_t stream = SoundStreamLoad(music);
        EXPECT_NE(stream, 0u) << music;
        SoundStreamFree(stream);
    }
}

// The words of a text as a player reads them: its letters in lower case,
// with the placeholders the game fills left out.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= text.size(); i++) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == '%') {
            size_t j = i + 1;
            while (j < text.size() && strchr("-+ 0123456789.", text[j]))
                j++;
            if (j < text.size() && strchr("siduxXcf%", text[j]))
                i = j;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c | 0x20);
            continue;
        }
        if (!word.empty())
            words.push_back(word);
        word.clear();
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Every text of the shipped bundle reads as a player reads it: no
// underscore, none of the code's abbreviations, no label that only counts
// ("Ammo 1"), and no help line that merely spells its id ("Select ws
// empty" for CURSOR_SELECT_WS_EMPTY).
TEST_F(CampaignPictures, ShippedTextsReadAsWordsNotIds) {
    ASSERT_NE(g_TextList, nullptr);
    const std::set<std::string> codeWords = {"ws",  "prev", "cant", "config", "pos", "btn", "dlg",
                                             "msg", "cfg",  "fx",   "remcon", "ctv", "curr"};
    int help = 0;
    for (int i = 0; i < g_TextList->count; i++) {
        const CExternalText* t = g_TextList->items[i];
        if (!t || !t->id || !t->id->text)
            continue;
        const std::string id = t->id->text, text = t->text ? t->text : "";
        SCOPED_TRACE(id + " = " + text);
        EXPECT_EQ(text.find('_'), std::string::npos);
        const std::vector<std::string> words = Words(text);
        for (const std::string& w : words)
            EXPECT_EQ(codeWords.count(w), 0u) << "\"" << w << "\" is the code's abbreviation";
        const size_t lastBlank = text.find_last_of(' ');
        const bool countOnly =
            lastBlank != std::string::npos && lastBlank + 1 < text.size() &&
            text.find_first_not_of("0123456789", lastBlank + 1) == std::string::npos &&
            text.find_first_of("0123456789") == lastBlank + 1;
        EXPECT_FALSE(countOnly) << "a label that only counts";
        if (id.rfind("CURSOR_", 0) != 0 && id.rfind("CURSSOR_", 0) != 0 && id != "COPY_WS_2_WS")
            continue;
        help++;
        const std::string spelt = Joined(Words(id.substr(id.find('_') + 1)));
        EXPECT_NE(Joined(words), spelt) << "the help line spells its id";
    }
    EXPECT_GT(help, 80);
}

// The bonus offers that the levels' behaviours open ("bonus_offer.N = V",
// V above 0), read from the level folders of the sources.
std::set<int> OffersTheLevelsOpen() {
    std::set<int> offers;
    const std::string root = VTX_SOURCE_DIR "/data/level";
    DIR* levels = opendir(root.c_str());
    EXPECT_NE(levels, nullptr) << root;
    for (dirent* l = levels ? readdir(levels) : nullptr; l; l = readdir(levels)) {
        if (l->d_name[0] == '.')
            continue;
        const std::string dir = root + "/" + l->d_name;
        DIR* files = opendir(dir.c_str());
        for (dirent* f = files ? readdir(files) : nullptr; f; f = readdir(files)) {
            FILE* in = fopen((dir + "/" + f->d_name).c_str(), "r");
            char line[1024];
            while (in && fgets(line, sizeof line, in)) {
                int n = 0, v = 0;
                const char* key = strstr(line, "bonus_offer.");
                if (key && sscanf(key, "bonus_offer.%d = %d", &n, &v) == 2 && v > 0)
                    offers.insert(n);
            }
            if (in)
                fclose(in);
        }
        if (files)
            closedir(files);
    }
    if (levels)
        closedir(levels);
    return offers;
}

// Every item the shop can list (its bonus offer, if any, opened by a level)
// has its names, a price and a Buy; every bonus offer a level opens lists at
// least one of them, so that what it opens shows in the shop; every weapon a
// player can see or get, sold or given with another, fills its power and
// speed rows at every level; and a gift does not take the name of a weapon
// on sale, so its pages say what it is.
TEST_F(CampaignPictures, EveryItemThePlayerCanSeeOrGetReadsWhole) {
    ASSERT_NE(g_ShopItemTypes, nullptr);
    const std::set<int> offers = OffersTheLevelsOpen();
    ASSERT_FALSE(offers.empty()) << "no level opens a bonus offer";
    std::set<const CShopItemType*> listed, gifts;
    for (int i = 0; i < g_ShopItemTypes->count; i++) {
        const CShopItemType* t = g_ShopItemTypes->GetAt(i);
        const bool sold = (t->type >= ITEM_KIND_FRONT_REAR && t->type <= ITEM_KIND_MISSILE) ||
                          t->type == ITEM_KIND_SHIP;
        if (sold && (t->bonus_offer < 0 || t->bonus_offer > 9 || offers.count(t->bonus_offer)))
            listed.insert(t);
        if (t->presentIndex >= 0)
            gifts.insert(g_ShopItemTypes->GetAt(t->presentIndex));
    }
    ASSERT_GT(listed.size(), 5u);
    ASSERT_FALSE(gifts.empty());
    for (int offer : offers) {
        const bool opensAnItem =
            std::any_of(listed.begin(), listed.end(),
                        [offer](const CShopItemType* t) { return t->bonus_offer == offer; });
        EXPECT_TRUE(opensAnItem) << "bonus offer " << offer << " lists no item in the shop";
    }
    for (const CShopItemType* t : listed) {
        SCOPED_TRACE(t->name->text);
        EXPECT_TRUE(t->shortName && t->longName) << "listed without its names";
        EXPECT_NE(t->essential, -1) << "listed with a price and no Buy";
        for (int l = 0; l < std::max(t->max_level, 1) && t->type != ITEM_KIND_SHIP; l++)
            EXPECT_GE(t->price[l], 0) << "level " << l;
    }
    for (const std::set<const CShopItemType*>* set : {&listed, &gifts})
        for (const CShopItemType* t : *set) {
            if (t->type < ITEM_KIND_FRONT_REAR || t->type > ITEM_KIND_MISSILE)
                continue;
            SCOPED_TRACE(t->name->text);
            for (int l = 0; l < std::max(t->max_level, 1); l++) {
                EXPECT_GT(t->params[l][0], 0) << "no power at level " << l;
                EXPECT_GT(t->params[l][2], 0) << "no speed at level " << l;
            }
        }
    for (const CShopItemType* gift : gifts) {
        SCOPED_TRACE(gift->name->text);
        ASSERT_NE(gift->longName, nullptr);
        for (const CShopItemType* t : listed) {
            if (t != gift && t->longName) {
                EXPECT_STRNE(gift->longName->text, t->longName->text)
                    << "the gift reads as " << t->name->text;
            }
        }
    }
}

// The help lines that the hangar fills with an item's long name show it, so
// that each item's line names it ("Select this device" read the same over
// every device).
TEST_F(CampaignPictures, HelpLinesGivenAnItemNameIt) {
    for (const char* id :
         {"CURSOR_SELECT_DEVICE", "CURSOR_SELECT", "CURSOR_SELECT_ITEM", "CURSOR_SELECT_WEAPON",
          "CURSOR_ALREADY_SELECTED", "CURSOR_INSTALL_TO_SLOT", "CURSOR_UNABLE_INSTALL_TO_SLOT"}) {
        const CExternalText* t = FindExternalText(id);
        ASSERT_TRUE(t && t->text) << id;
        const std::string text = t->text;
        const size_t at = text.find("%s");
        EXPECT_NE(at, std::string::npos) << id << " = " << text;
        EXPECT_EQ(text.find('%', at == std::string::npos ? 0 : at + 2), std::string::npos)
            << id << " = " << text << ": one name and nothing else to fill";
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, CampaignContent, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

} // namespace
