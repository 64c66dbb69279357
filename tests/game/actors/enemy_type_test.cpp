// Enemy files: every type key and part key with its unit conversion, the
// collision flag decoding, the end-of-file check with its offset correction
// and hit-part defaults, and every load error with its line in "game.log".
#include "game/actors/enemy_type.h"

#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/sprite_types.h"
#include "game/state/level_state.h"
#include "tests/game/actors/definition_log.h"

using deftest::DeleteTable;
using deftest::FileError;
using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;

namespace {

// Radians in one degree, pi / 180. Angles are degrees in the files and radians in the loaded
// types, so 90 in a file is expected as 90 x kDeg = 1.5708.
constexpr float kDeg = 0.017453294f;

// Builds a sheet from its measures alone, with no picture loaded. The callers hand the result to
// g_SpriteTypes. The name is copied without a length check, so it must fit the name field.
CPZSprite* Sheet(const char* name, int w, int h, int frames, int hotX, int hotY) {
    CPZSprite* s = new CPZSprite();
    strcpy(s->name, name);
    s->frameW = w;
    s->frameH = h;
    s->frameCount = frames;
    s->hotX = hotX;
    s->hotY = hotY;
    return s;
}

// Copies the list so it can be compared with a vector. A null list and an empty one both give an
// empty vector; where the difference matters, a test checks the pointer itself.
std::vector<int> Values(const CPZIList* list) {
    return list ? std::vector<int>(list->data, list->data + list->count) : std::vector<int>();
}

// The tables an enemy file looks names up in: sheets SHIP (32 x 16, hot spot
// 16, 8, four frames) and TURRET (16 x 16, hot spot 8, 8, two frames),
// explosions EXPL_SMALL (0) and EXPL_BIG (1), emitters SMOKE (0, layer 4) and
// FIRE (1, default layer 1),
// item types GOLD (0) and SILVER (1), and a text bundle with REMCON_TANK.
class EnemyFiles : public ::testing::Test {
protected:
    // The tables are globals, so leftovers are freed before new ones are built. The names have to
    // be in place before a file is loaded, because the loader turns them into indexes while it
    // reads.
    void SetUp() override {
        FreeAll();
        g_SpriteTypes = new CPZArray<CPZSprite>();
        g_SpriteTypes->Add(Sheet("SHIP", 32, 16, 4, 16, 8));
        g_SpriteTypes->Add(Sheet("TURRET", 16, 16, 2, 8, 8));
        ASSERT_TRUE(deftest::LoadEffectTables());
        g_ShopItemTypes = new CPZArray<CShopItemType>();
        // The order gives the indexes: GOLD becomes 0 and SILVER 1, the numbers expected in
        // bountyItem and destroyItems.
        for (const char* n : {"GOLD", "SILVER"}) {
            CShopItemType* t = new CShopItemType();
            t->name = new CPZString(n);
            g_ShopItemTypes->Add(t);
        }
        ASSERT_EQ(LoadExternalStrings(Fixture("items/text_items.txt").c_str()), 0);
        // Set after FreeAll(), which puts the factor back to 1. With 1.5 the 100 hit points of the
        // tank's main part are expected as 150.
        g_EnemyHpFactor = 1.5f;
    }

    void TearDown() override { FreeAll(); }

    // Also restores the two plain globals, sound off and factor one, so a test that changes them
    // does not affect the next.
    static void FreeAll() {
        DeleteTable(g_EnemyTypes);
        deftest::FreeEffectTables();
        DeleteTable(g_ShopItemTypes);
        DeleteTable(g_Sounds);
        g_SoundOn = false;
        FreeExternalStrings();
        g_EnemyHpFactor = 1.0f;
    }

    // Null for an unknown name. The lookup ignores case: "tank" and "TANK" find the same type.
    static CEnemyType* Type(const char* name) {
        int index = FindEnemyType(name);
        return index < 0 ? nullptr : g_EnemyTypes->items[index];
    }
};

TEST_F(EnemyFiles, TypeKeysWithTheirConversions) {
    GameLog log;
    ASSERT_EQ(LoadEnemyTypes(Fixture("enemies/good.txt").c_str()), 0) << log.Text();
    EXPECT_EQ(log.ErrorLines(), 0);
    ASSERT_EQ(g_EnemyTypes->count, 2);
    const CEnemyType* t = Type("tank");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->validated);
    EXPECT_FLOAT_EQ(t->pathRotation, 2.0f);
    EXPECT_EQ(t->surfaceExplosion, 1);
    EXPECT_EQ(t->checkScreenPos, 1);
    EXPECT_EQ(t->weaponBlocker, -5);
    EXPECT_EQ(t->kind, 4);
    EXPECT_EQ(t->wreckPower, 300);
    EXPECT_EQ(t->bossDetectorX, 10);
    EXPECT_EQ(t->bossDetectorY, -20);
    EXPECT_EQ(t->pirateOffsetX, 5);
    EXPECT_EQ(t->pirateOffsetY, 0);
    EXPECT_EQ(t->bonus, 3);
    EXPECT_EQ(t->body, 2); // bonus after body = 1
    ASSERT_NE(t->remconTexts, nullptr);
    ASSERT_EQ(t->remconTexts->count, 1);
    EXPECT_STREQ(t->remconTexts->items[0]->text, "Tank");
    EXPECT_EQ(t->bountyItem, 0);
    // Indexes into g_ShopItemTypes, GOLD then SILVER.
    EXPECT_EQ(Values(t->destroyItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(t->oneHit, 1);
    EXPECT_EQ(t->wreckMode, 1);
    EXPECT_EQ(t->huntOffsetX, 3);
    EXPECT_EQ(t->huntOffsetY, -4);
    EXPECT_FLOAT_EQ(t->pathAngle, 90 * kDeg);
    EXPECT_FLOAT_EQ(t->pathTurnRate, 180 * kDeg);
    EXPECT_FLOAT_EQ(t->wreckAngle, 45 * kDeg);
    EXPECT_FLOAT_EQ(t->wreckSpinSpeed, 1.5f);
    // The bits of three separate numbers joined together. In the table of FlagDecoding below, 1 in
    // the first place gives 0x6, 3 in the second 0x30 and 7 in the third 0x448, which together are
    // 0x47e.
    EXPECT_EQ(t->collision, 0x2 | 0x4 | 0x10 | 0x20 | 0x8 | 0x40 | 0x400);
    EXPECT_EQ(t->ground, 2);
    EXPECT_EQ(t->enemyClass, 2); // class written inside a part
    // The count is the highest emitter number plus one, not the number of emitters defined. Number
    // 3 is in use, so the count is 4, and slot 1 is null. Code that walks the slots has to skip
    // such gaps.
    EXPECT_EQ(t->emitorCount, 4);
    ASSERT_NE(t->emitors[0], nullptr);
    EXPECT_EQ(t->emitors[0]->emitorType, 0);
    EXPECT_EQ(t->emitors[0]->layer, 4); // no emitor_pos: the emitter type's layer
    EXPECT_EQ(t->emitors[0]->x, 0);
    EXPECT_EQ(t->emitors[0]->w, 1);
    EXPECT_EQ(t->emitors[1], nullptr);
    ASSERT_NE(t->emitors[3], nullptr);
    // FIRE has the default layer 1, but a position given in the file brings its own rectangle and
    // layer, here 2.
    EXPECT_EQ(t->emitors[3]->emitorType, 1);
    EXPECT_EQ(t->emitors[3]->x, 1);
    EXPECT_EQ(t->emitors[3]->y, 2);
    EXPECT_EQ(t->emitors[3]->w, 3);
    EXPECT_EQ(t->emitors[3]->h, 4);
    EXPECT_EQ(t->emitors[3]->layer, 2);

    const CEnemyType* plain = Type("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->pathRotation, 1.5707964f);
    EXPECT_EQ(plain->body, 1); // body after bonus
    // The same as 0x6, which the decoder gives for a first number of 1 with the other two at 0.
    EXPECT_EQ(plain->collision, 6);
    EXPECT_EQ(plain->weaponBlocker, -1);
    EXPECT_EQ(plain->enemyClass, -1);
    EXPECT_FLOAT_EQ(plain->pathTurnRate, 3.1415927f);
    // Item indexes start at 0, so -1 stands for no item. A missing item list stays null instead of
    // becoming an empty list.
    EXPECT_EQ(plain->bountyItem, -1);
    EXPECT_EQ(plain->destroyItems, nullptr);
}

// Follows three linked parts through the loader. Part 0 is the main one, parts 1 and 2 get their
// offsets corrected when the end of the file is checked, and a second file then shows that the
// correction is not repeated.
TEST_F(EnemyFiles, PartKeysOffsetsAndHitParts) {
    ASSERT_EQ(LoadEnemyTypes(Fixture("enemies/good.txt").c_str()), 0);
    const CEnemyType* t = Type("TANK");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->parts->count, 3);
    const CEnemyPartType* p0 = t->parts->items[0];
    EXPECT_STREQ(p0->sprite->name, "SHIP");
    EXPECT_EQ(p0->main, 1);
    EXPECT_EQ(p0->fatal, 1);           // main sets fatal too
    EXPECT_EQ(p0->hp, 150);            // 100 x 1.5
    EXPECT_FLOAT_EQ(p0->scaleX, 1.0f); // 0 % gives 1.0
    EXPECT_FLOAT_EQ(p0->scaleY, 0.5f);
    EXPECT_EQ(p0->offsetX, 5);
    EXPECT_EQ(p0->offsetY, 6);
    EXPECT_EQ(p0->animFrom, 1);
    EXPECT_EQ(p0->animTo, 2);
    EXPECT_EQ(p0->hitPower, 40);
    EXPECT_FLOAT_EQ(p0->angle, 180 * kDeg);
    EXPECT_EQ(p0->immortal, 2);
    EXPECT_EQ(p0->shareRotation, 0);
    EXPECT_EQ(p0->shareAnim, 1);
    EXPECT_EQ(p0->wreckFrom, 2);
    EXPECT_EQ(p0->wreckTo, 3);
    EXPECT_FLOAT_EQ(p0->rotationSpeed, 0.5f);
    EXPECT_FLOAT_EQ(p0->rotationMin, -90 * kDeg);
    EXPECT_FLOAT_EQ(p0->rotationMax, 90 * kDeg);
    EXPECT_EQ(std::vector<int>(p0->exploRect, p0->exploRect + 4), (std::vector<int>{-1, -2, 3, 4}));
    // Four numbered slots holding explosion indexes: EXPL_BIG (1) in slot 0 and EXPL_SMALL (0) in
    // slot 2. As 0 is a valid index, an unused slot holds -1.
    EXPECT_EQ(std::vector<int>(p0->explosions, p0->explosions + 4),
              (std::vector<int>{1, -1, 0, -1}));
    EXPECT_EQ(p0->shotLayer, 0);
    EXPECT_EQ(p0->rotationMode, 1);
    EXPECT_EQ(p0->quake, 7);
    EXPECT_EQ(p0->score, 250);
    EXPECT_EQ(Values(p0->explodeParts), (std::vector<int>{1, 2}));
    EXPECT_EQ(p0->sound, -1);                  // sound off: the key is not read
    EXPECT_EQ(p0->hitPart, kEnemyHitPartMain); // the main part keeps its own hits

    // Part 1 hangs on the main part with its hot spot corrected:
    // x 8 x 1.0 - 16 x 1.0 = -8, y 8 x 1.0 - 8 x 0.5 = 4.
    const CEnemyPartType* p1 = t->parts->items[1];
    EXPECT_EQ(p1->number, 1);
    EXPECT_EQ(p1->offsetX, -8);
    EXPECT_EQ(p1->offsetY, 4);
    EXPECT_EQ(p1->fatal, 1);
    EXPECT_EQ(p1->main, 0);
    EXPECT_EQ(p1->hitPart, 0); // default becomes the main part's number
    EXPECT_EQ(p1->hp, 999999); // no hp key: unscaled default
    EXPECT_EQ(p1->animFrom, 0);
    EXPECT_EQ(p1->animTo, 1);
    // Without a key of its own the rectangle comes from the sheet: TURRET is 16 x 16, so it
    // reaches 8 pixels to either side of the centre.
    EXPECT_EQ(std::vector<int>(p1->exploRect, p1->exploRect + 4), (std::vector<int>{-8, -8, 8, 8}));
    // Part 2, parent place 1: minus the parent's scaled hot spot (16, 4).
    const CEnemyPartType* p2 = t->parts->items[2];
    EXPECT_EQ(p2->offsetX, -16);
    EXPECT_EQ(p2->offsetY, -4);
    // Kept at -1, unlike part 1, whose default was replaced by the main part's number.
    EXPECT_EQ(p2->hitPart, -1);
    EXPECT_FLOAT_EQ(p2->scaleX, 2.0f);

    // A second file checks only its own types: the offsets stay corrected once.
    ASSERT_EQ(LoadEnemyTypes(Fixture("enemies/second.txt").c_str()), 0);
    EXPECT_EQ(p1->offsetX, -8);
    EXPECT_EQ(p1->offsetY, 4);
    const CEnemyType* later = Type("LATER");
    ASSERT_NE(later, nullptr);
    // The same sum as for the tank, the part's own hot spot less its parent's: 16 - 8 = 8 across
    // and 8 - 8 = 0 down.
    EXPECT_EQ(later->parts->items[1]->offsetX, 16 - 8);
    EXPECT_EQ(later->parts->items[1]->offsetY, 8 - 8);
    // Indexes run on from file to file. The two types of the first file hold 0 and 1, so the first
    // type of the second file is 2.
    EXPECT_EQ(FindEnemyType("later"), 2);
}

// The odd value shows the rounding. The plain type has 101 hit points: 101 x 1.5 = 151.5 becomes
// 151 and 101 x 0.5 = 50.5 becomes 50, so the fraction is dropped.
TEST_F(EnemyFiles, HitPointsTakeTheLevelFactor) {
    struct Case {
        float factor;
        int tank, plain;
    } cases[] = {{1.5f, 150, 151}, {0.5f, 50, 50}, {1.0f, 100, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The table is emptied because loading the same names again would be a duplicate error.
        // The factor is set before the load, since it is worked into hp while the file is read.
        DeleteTable(g_EnemyTypes);
        g_EnemyHpFactor = c.factor;
        ASSERT_EQ(LoadEnemyTypes(Fixture("enemies/good.txt").c_str()), 0);
        EXPECT_EQ(Type("TANK")->parts->items[0]->hp, c.tank);
        EXPECT_EQ(Type("PLAIN")->parts->items[0]->hp, c.plain);
    }
}

// Values at the ends of the int range are limited as they are read; the
// factored hit points saturate instead of wrapping to the other sign.
TEST_F(EnemyFiles, ExtremeValuesAreLimited) {
    // A factor above one is needed here: it pushes hit points that already sit at the limit past
    // it, so the limit has to hold after the multiplication as well.
    g_EnemyHpFactor = 1.5f;
    GameLog log;
    ASSERT_EQ(LoadEnemyTypes(Fixture("enemies/extreme.txt").c_str()), 0) << log.Text();
    const CEnemyType* t = Type("EXTREME");
    ASSERT_TRUE(t);
    // Two limits are in play. Amounts such as power, hit points and score use kIniAmountLimit;
    // positions and sizes use kIniSpanLimit. Both hold with either sign, so a large negative
    // number ends at minus the limit.
    EXPECT_EQ(t->wreckPower, kIniAmountLimit);
    ASSERT_TRUE(t->emitors[0]);
    EXPECT_EQ(t->emitors[0]->x, kIniSpanLimit);
    EXPECT_EQ(t->emitors[0]->y, -kIniSpanLimit);
    EXPECT_EQ(t->emitors[0]->w, kIniSpanLimit);
    EXPECT_EQ(t->emitors[0]->h, kIniSpanLimit);
    const CEnemyPartType* main = t->parts->items[0];
    EXPECT_EQ(main->hp, kIniAmountLimit);
    EXPECT_EQ(main->hitPower, kIniAmountLimit);
    EXPECT_EQ(main->score, -kIniAmountLimit);
    const CEnemyPartType* turret = t->parts->items[1];
    EXPECT_EQ(turret->hp, -kIniAmountLimit);
    EXPECT_EQ(turret->shareAnim, kIniSpanLimit);
    // A range instead of an exact value, because the hot-spot correction is added after the number
    // was limited. It can carry the offset a few pixels past the limit, and 32 is the room left
    // for it.
    EXPECT_LE(turret->offsetX, kIniSpanLimit + 32);
    EXPECT_GE(turret->offsetY, -kIniSpanLimit - 32);
}

// Each of the three numbers picks its own bits and the results are joined: 2, 6, 4 gives 0x2 +
// 0x800 + 0x80 = 0x882. Numbers outside the known values differ by place. In the first, 9 acts
// like 3 and -1 gives nothing; in the second 7, and in the third 8, give nothing.
TEST(EnemyCollision, FlagDecoding) {
    struct Case {
        int a, b, c, flags;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 0x6},   {2, 0, 0, 0x2},   {3, 0, 0, 0x4},   {9, 0, 0, 0x4},
        {-1, 0, 0, 0},    {0, 1, 0, 0x10},  {0, 2, 0, 0x20},  {0, 3, 0, 0x30},  {0, 4, 0, 0x100},
        {0, 5, 0, 0x200}, {0, 6, 0, 0x800}, {0, 7, 0, 0},     {0, 0, 1, 0x8},   {0, 0, 2, 0x40},
        {0, 0, 3, 0x48},  {0, 0, 4, 0x80},  {0, 0, 5, 0x408}, {0, 0, 6, 0x440}, {0, 0, 7, 0x448},
        {0, 0, 8, 0},     {2, 6, 4, 0x882},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeEnemyCollision(c.a, c.b, c.c), c.flags)
            << c.a << ", " << c.b << ", " << c.c;
}

// Sound keys are skipped while sound is off, so this error needs g_SoundOn and a sound table.
// TearDown() frees the table and switches sound off again.
TEST_F(EnemyFiles, LocalSoundsLoadWhileSoundIsOn) {
    g_SoundOn = true;
    g_Sounds = new CPZArray<CSample>();
    GameLog log;
    EXPECT_EQ(LoadEnemyTypes(Fixture("enemies/err_local_sound.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has(LineError("LoadEnemyTypes", "Unable to load local sound.BOOM", 5)))
        << log.Text();
}

// One damaged file and the error it must give. The file is named without folder or extension,
// since the name also becomes the test's name.
struct ErrorCase {
    const char* file;
    const char* message;
    int line; // 0: the end-of-file check
};

// Inherits the lookup tables from EnemyFiles. Each parameter runs as a test of its own with a
// fresh SetUp(), so no case sees the types of another.
class EnemyErrors : public EnemyFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(EnemyErrors, StopTheLoadWithTheirMessage) {
    const ErrorCase& c = GetParam();
    GameLog log;
    EXPECT_EQ(LoadEnemyTypes(Fixture(std::string("enemies/") + c.file + ".txt").c_str()), PZ_FAIL);
    // Errors found while reading carry a line number. Those found by the check after the last
    // line, such as a missing main part, have none and use the form that names the file.
    std::string expected = c.line > 0 ? LineError("LoadEnemyTypes", c.message, c.line)
                                      : FileError("LoadEnemyTypes", c.message);
    EXPECT_TRUE(log.Has(expected)) << expected << "\n" << log.Text();
    // Exactly one line: the load stops at the first error and must not go on to report others that
    // follow from it.
    EXPECT_EQ(log.ErrorLines(), 1);
    // None of the file's types stays behind.
    EXPECT_TRUE(!g_EnemyTypes || g_EnemyTypes->count == 0);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failure would print the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.file;
}

// Test names after the fixture file, without its extension.
std::string FileCaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
    // Test names may hold letters, digits and underscores but no dot. The names in the table have
    // no extension, so find() returns npos and substr() keeps the whole name. Two cases with the
    // same file would give the same test name, which GoogleTest refuses.
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

// The messages are compared with the log as they stand, spelling included, so a change of wording
// in the loader has to be made here too. The line numbers count lines of the fixture files; a line
// added at the top of a fixture shifts its number.
INSTANTIATE_TEST_SUITE_P(
    Files, EnemyErrors,
    ::testing::Values(
        ErrorCase{"err_duplicate", "[Enemy = e] already defined", 5},
        ErrorCase{"err_part_exists", "Unable to add <part = 0> - part already exist?", 5},
        // Part numbers far past the count are refused before the table grows to them.
        ErrorCase{"err_part_far", "Unable to add <part = 20000000> - part already exist?", 5},
        ErrorCase{"err_part_huge", "Unable to add <part = 2000000000> - part already exist?", 5},
        ErrorCase{"err_weapon_blocker", "Param weapon_blocker out of range (4 > 3)", 5},
        ErrorCase{"err_remcon_text", "Undefined bundle string 'NO_TEXT' in key 'remcon_text'", 5},
        ErrorCase{"err_bounty_item", "Unable to set bounty_item = NO_ITEM", 5},
        ErrorCase{"err_destroy_item", "Unable to set destroy_item = NO_ITEM", 5},
        ErrorCase{"err_emitor_range", "Emitor.5 number out of range (0 - 4)", 5},
        ErrorCase{"err_emitor_twice", "Emitor.1 already defined for [enemy = E]", 6},
        ErrorCase{"err_emitor_unknown", "Unable to set emitor.2 = NO_EMITOR in [Enemy = E]", 5},
        ErrorCase{"err_emitor_pos_range", "Emitor_pos.7 number out of range (0 - 4)", 5},
        ErrorCase{"err_emitor_pos_first",
                  "Emitor.2 not defined before key emitor_pos in [enemy = E]", 5},
        ErrorCase{"err_sprite_twice", "Sprite is already defined for this <part>", 5},
        ErrorCase{"err_sprite_unknown", "Unable to set sprite = NO_SPRITE (sprite not defined?)",
                  6},
        ErrorCase{"err_explode_part_twice", "Parametr explode_part already defined", 6},
        ErrorCase{"err_explosion_range",
                  "Unable to set explosion.4 = EXPL_BIG. Explosion number must be in range <0 - 3>",
                  5},
        ErrorCase{"err_explosion_twice", "Key 'explosion.2' already defined for this part.", 6},
        ErrorCase{"err_explosion_unknown",
                  "Unable to set explosion.1 = NO_EXPLOSION. [Explosion] not defined?", 5},
        ErrorCase{"err_count", "Wrong param count in key 'offset' (1 <> 2)", 5},
        ErrorCase{"err_no_part", "No <part> defined for [enemy = 0]", 0},
        ErrorCase{"err_gap", "Omited <part = 1> for [enemy = E]! Numeric line must be continual.",
                  0},
        ErrorCase{
            "err_two_mains",
            "Key 'main' is defined for more than one part in [Enemy = 0]. Founded in <part = 0 "
            "and 2>",
            0},
        ErrorCase{"err_no_sprite", "No sprite definition for <part> #1 in [enemy = 0]", 0},
        ErrorCase{"err_hit_part_missing", "Wrong share_hits = 3 number in [enemy =E]", 0},
        ErrorCase{"err_hit_part_self", "Unable to se share_hits = 1 to self in [enemy =E]", 0},
        ErrorCase{"err_no_main", "Key 'main' is not defined for any <part> in [Enemy = E]", 0}),
    FileCaseName);

// Two files in a row, the first damaged: the first fails with its own line
// and leaves none of its types; the intact second loads, checked on its own
// types; the types of an earlier intact file stay.
TEST_F(EnemyFiles, AFailedFileLeavesNoTypeAndTheNextFileLoads) {
    const std::string good = vtxtest::ReadFile(Fixture("enemies/good.txt"));
    const std::string dir = vtxtest::MakeTempDir("enemy_files");
    struct Case {
        const char* what;
        std::string first;
        std::string message;
    };
    // The file with the NUL byte is built with an explicit length, because a string made from a
    // plain literal would end at the NUL. The 28 bytes are 16 for the first line with its line
    // break, 5 for "<part", 1 for the NUL, 5 for " = 0>" and 1 for the last line break.
    const Case cases[] = {
        {"a part number past int", "[enemy = DRONE]\n<part = 99999999999>\nmain = 1\n",
         "Unable to add <part = 2147483647> - part already exist? at line 2"},
        {"a cut record line", "[enemy = ", "File cut off inside the line at line 1"},
        {"a type without parts", "[enemy = DRONE]\nhp = 5\n", "No <part> defined for [enemy = "},
        {"no main part", vtxtest::ReadFile(Fixture("enemies/err_no_main.txt")),
         "Key 'main' is not defined for any <part> in [Enemy = E]"},
        {"a NUL near the start", std::string("[enemy = DRONE]\n<part\0 = 0>\n", 28) + "main = 1\n",
         "Unreadable byte (NUL) in line at line 2"},
        {"an over-long line with an '='",
         "[enemy = DRONE]\n// " + std::string(300, 'x') + " = 5\n<part = 0>\n",
         "Line length overflow at line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case without types, so the counts below belong to this case's files alone.
        DeleteTable(g_EnemyTypes);
        const std::string first = dir + "/first.txt", second = dir + "/second.txt";
        vtxtest::WriteFile(first, c.first);
        vtxtest::WriteFile(second, good);
        GameLog log;
        EXPECT_EQ(LoadEnemyTypes(first.c_str()), PZ_FAIL);
        EXPECT_TRUE(log.Has(c.message)) << log.Text();
        EXPECT_TRUE(log.Has("in file '" + first + "'")) << log.Text();
        EXPECT_TRUE(!g_EnemyTypes || g_EnemyTypes->count == 0);
        // The log still holds the errors of the first file, so the intact file is judged by the
        // count not rising, not by an empty log.
        const int errors = log.ErrorLines();
        EXPECT_EQ(LoadEnemyTypes(second.c_str()), 0) << log.Text();
        EXPECT_EQ(log.ErrorLines(), errors) << log.Text();
        ASSERT_NE(g_EnemyTypes, nullptr);
        ASSERT_EQ(g_EnemyTypes->count, 2);
        for (int i = 0; i < g_EnemyTypes->count; ++i) {
            ASSERT_NE(g_EnemyTypes->items[i], nullptr);
            // The failed load must not upset the check of the next one: every type of the second
            // file is marked as checked and has parts.
            EXPECT_TRUE(g_EnemyTypes->items[i]->validated);
            EXPECT_GT(g_EnemyTypes->items[i]->parts->count, 0);
        }
        // A damaged third file takes nothing of the second's.
        EXPECT_EQ(LoadEnemyTypes(first.c_str()), PZ_FAIL);
        EXPECT_EQ(g_EnemyTypes->count, 2);
        EXPECT_NE(Type("TANK"), nullptr);
        EXPECT_NE(Type("PLAIN"), nullptr);
    }
    vtxtest::RemoveTree(dir);
}

// A file that opens but holds no enemy record is not an error. The load returns 0 and does not
// create the table, so g_EnemyTypes can be null after a successful load.
TEST_F(EnemyFiles, EmptyFileAndMissingFile) {
    GameLog log;
    EXPECT_EQ(LoadEnemyTypes(Fixture("paths/err_hero_pos_count.txt").c_str()), 0);
    EXPECT_EQ(g_EnemyTypes, nullptr);
    EXPECT_EQ(LoadEnemyTypes(Fixture("enemies/no_such_file.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has("LoadEnemyTypes: Unable to open file"));
}

TEST_F(EnemyFiles, SampleLevelEnemies) {
    const std::string data = std::string(VTX_SOURCE_DIR) + "/data/";
    g_SpriteTypes->Add(Sheet("DRONE_SHEET", 48, 32, 4, 24, 16));
    g_SpriteTypes->Add(Sheet("TANK_SHEET", 64, 32, 4, 32, 16));
    g_SpriteTypes->Add(Sheet("TURRET_SHEET", 32, 16, 2, 8, 8));
    // The fixture's texts are replaced by the sample's own. Texts and items both have to be loaded
    // before the enemies, which look up their names while loading.
    FreeExternalStrings();
    ASSERT_EQ(LoadExternalStrings((data + "defs/text_en.txt").c_str()), 0);
    ASSERT_EQ(LoadShopItemTypes((data + "defs/item.txt").c_str()), 0);
    GameLog log;
    ASSERT_EQ(LoadEnemyTypes((data + "level/sample/sample_e.txt").c_str()), 0) << log.Text();
    EXPECT_EQ(log.ErrorLines(), 0);
    ASSERT_EQ(g_EnemyTypes->count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(g_EnemyTypes->items[i]->validated) << i;
    const CEnemyType* tank = Type("TANK");
    // Compared through the lookup by name, so the order of the item file does not matter.
    EXPECT_EQ(tank->bountyItem, FindShopItemTypeIndex("BOUNTY_GOLD"));
    EXPECT_EQ(tank->parts->items[1]->hitPart, 0);
    EXPECT_EQ(tank->parts->items[1]->hp, 225); // 150 x 1.5
    EXPECT_EQ(Type("PICKUP_HULL")->body, 2);
}

// Odd sizes show how halves are cut: 33 / 2 gives 16 and 17 / 2 gives 8. Five frames run from 0 to
// 4, so animTo is the count less one. The sheet is stored as "ODD" and found as "odd". An unknown
// name fails and leaves the sprite unset.
TEST(EnemyPartTypes, SetSpriteTakesTheSheetsFramesAndBox) {
    g_SpriteTypes = new CPZArray<CPZSprite>();
    g_SpriteTypes->Add(Sheet("ODD", 33, 17, 5, 0, 0));
    CEnemyPartType part;
    EXPECT_EQ(part.SetSprite("missing"), PZ_FAIL);
    EXPECT_EQ(part.sprite, nullptr);
    ASSERT_EQ(part.SetSprite("odd"), 0);
    EXPECT_EQ(part.animFrom, 0);
    EXPECT_EQ(part.animTo, 4);
    EXPECT_EQ(std::vector<int>(part.exploRect, part.exploRect + 4),
              (std::vector<int>{-16, -8, 16, 8}));
    DeleteTable(g_SpriteTypes);
}

} // namespace
