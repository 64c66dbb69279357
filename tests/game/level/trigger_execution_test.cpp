// Trigger runs on the real actor lists and level values: every command's
// effect, the run's results and console lines, and runs that nest (an
// enemy's on_init running its own trigger, an explosion trigger killing the
// enemy whose explosion runs it).
#include "game/level/trigger_execution.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/level_texts.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/actors/enemy_fixture.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/test_env.h"

using enemytest::Part;
using enemytest::PartSpec;
using vtxtest::HeroServices;

namespace {

// Enemy types HELI (0, one main part of 100 hit points) and CARGO (1, a bonus
// type); behaviours B (does nothing) and AGAIN (its on_init runs trigger
// AGAIN); paths START (0) and LOOP (1); particle types DUST (0) and SPARK (1);
// particle layers and four particle fields; an 800 x 600 screen; a level of
// 100 secrets (runs of secret commands count).
class TriggerRun : public enemytest::World {
protected:
    void SetUp() override {
        World::SetUp();
        g_SecretCount = 100;
        // Behaviours and explosions run the real triggers.
        g_TriggerHooks.execute = ExecuteTriggerByIndex;
        g_TriggerHooks.executeDirect = ExecuteTriggerAtIndex;
        g_Screen->width = 800;
        g_Screen->height = 600;
        for (int i = 0; i < g_ExplosionTypes->count; ++i)
            g_ExplosionTypes->items[i]->trigger = -1;
        AddType("HELI", {Part(100, true)});
        AddType("CARGO", {Part(100, true)})->bonus = 1;
        AddBehavior("B");
        AddPath("START", {{NODE_RELATIVE, 0, 0}});
        AddPath("LOOP", {{NODE_RELATIVE, 10, 0}, {NODE_LOOP, 0, 0}});
        g_ParticleTypes = new CPZArray<CParticleType>();
        for (const char* name : {"DUST", "SPARK"}) {
            CParticleType* t = new CParticleType();
            snprintf(t->name, sizeof t->name, "%s", name);
            g_ParticleTypes->Add(t);
        }
        for (auto*& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        g_ParticleFields = new CPZArray<CParticleField>();
        for (int i = 0; i < 4; ++i)
            g_ParticleFields->Add(new CParticleField());
        for (auto*& font : g_Fonts)
            font = new CPZBitmapFont();
        ASSERT_EQ(LoadExternalStrings(deftest::Fixture("triggers/text.txt").c_str()), 0);
        g_BloodDisabled = 0;
        g_ScrollSpeed = g_ScrollSpeedTarget = g_ScrollAccel = 0.0f;
        g_MovieBarState = 0;
        g_SlowTimeState = g_SlowTimeMs = 0;
        g_HeroControl = g_HeroVisibility = 1;
        g_MusicFade = SoundMusicFade{0.0f, 0, 0};
        HeroServices().Reset();
        dir = vtxtest::MakeTempDir("trigger_run");
    }

    void TearDown() override {
        FreeTriggers();
        g_SecretCount = 0;
        if (g_LevelTexts) {
            g_LevelTexts->Clear(true);
            delete g_LevelTexts;
            g_LevelTexts = nullptr;
        }
        for (auto*& layer : g_ParticleLayers) {
            layer->Clear(true);
            delete layer;
            layer = nullptr;
        }
        g_ParticleFields->DeleteAll();
        delete g_ParticleFields;
        g_ParticleFields = nullptr;
        g_ParticleTypes->DeleteAll();
        delete g_ParticleTypes;
        g_ParticleTypes = nullptr;
        for (auto*& font : g_Fonts) {
            delete font;
            font = nullptr;
        }
        if (g_ShopItemTypes) {
            g_ShopItemTypes->DeleteAll();
            delete g_ShopItemTypes;
            g_ShopItemTypes = nullptr;
        }
        g_MedalTypeIndex = -1;
        delete model;
        FreeExternalStrings();
        g_BloodDisabled = 0;
        g_HeroControl = g_HeroVisibility = 1;
        vtxtest::RemoveTree(dir);
        World::TearDown();
    }

    // Reads trigger file text through the real reader and links the
    // behaviour names.
    void Load(const std::string& text) {
        const std::string path = dir + "/t" + std::to_string(files++) + ".txt";
        ASSERT_TRUE(vtxtest::WriteFile(path, text));
        ASSERT_EQ(LoadTriggers(path.c_str()), 0) << text;
        for (int i = 0; i < g_Triggers->count; ++i)
            for (CTriggerCommand* c = g_Triggers->items[i]->commands
                                          ? g_Triggers->items[i]->commands->head
                                          : nullptr;
                 c; c = c->next)
                if (c->type == TRIG_ENEMY)
                    c->behaviorIndex = FindBehaviorByName(c->behaviorName);
    }

    CTrigger* Trigger(const char* name) { return g_Triggers->GetAt(FindTriggerByName(name)); }

    int Run(const char* name, int x = 0, int y = 0, int hitPower = -1) {
        CTrigger* t = Trigger(name);
        EXPECT_NE(t, nullptr) << name;
        return t ? ExecuteTrigger(t, x, y, hitPower) : -2;
    }

    static std::vector<CEnemy*> Enemies(int list) {
        std::vector<CEnemy*> out;
        for (CEnemy* e = g_EnemyLists[list]->head; e; e = e->next)
            out.push_back(e);
        return out;
    }

    static int EnemyCount() {
        return g_EnemyLists[0]->count + g_EnemyLists[1]->count + g_EnemyLists[2]->count;
    }

    static bool Alive(const CEnemy* e) { return e->mainPart && e->mainPart->state == PART_ALIVE; }

    // The console lines of the runs, without the log's copies.
    static std::vector<std::string> Console() {
        std::vector<std::string> out;
        if (g_Console->lines)
            for (CPZString* s = g_Console->lines->head; s; s = s->next) {
                const std::string line = s->text ? s->text : "";
                const bool logged =
                    line.rfind("- ", 0) == 0 ||
                    (line.size() > 2 && line.compare(line.size() - 2, 2, " !") == 0);
                if (!logged)
                    out.push_back(line);
            }
        return out;
    }

    CHero* HeroWithModel(int slot) {
        CHero* h = MakeHero(slot, 60.0f, 300.0f);
        if (!model) {
            model = new CHeroModel();
            model->propeller_pos[0] = 0;
        }
        h->model = model;
        return h;
    }

    std::string dir;
    int files = 0;
    CHeroModel* model = nullptr;
    deftest::GameLog log;
};

TEST_F(TriggerRun, EnemyListAndEnd) {
    struct Case {
        const char* key;
        int value;
        int list;
        bool atHead;
    };
    const Case cases[] = {{"behind", -2, 0, true}, {"behind", -1, 0, false}, {"layer", 0, 1, false},
                          {"layer", 1, 1, true},   {"layer", 2, 2, false},   {"layer", 3, 2, true},
                          {"behind", 7, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        FreeTriggers();
        Load("[trigger = L]\n<enemy = HELI>\nbehavior = B\n" + std::string(c.key) + " = " +
             std::to_string(c.value) + "\n");
        for (int l = 0; l < kEnemyListCount; ++l)
            Spawn(0, 500.0f, 500.0f, l);
        ASSERT_EQ(Run("L"), 1);
        CEnemy* made = c.atHead ? g_EnemyLists[c.list]->head : g_EnemyLists[c.list]->tail;
        EXPECT_EQ(g_EnemyLists[c.list]->count, 2);
        EXPECT_EQ(made->behavior, g_Behaviors->items[0]);
        EXPECT_EQ(made->mainPart->sprite->x, 0.0f);
        for (auto* list : g_EnemyLists)
            list->Clear(true);
    }
}

TEST_F(TriggerRun, EnemyPlacementPathHitPowerAndHeroOffset) {
    Load("[trigger = REL]\n<enemy = HELI>\nbehavior = B\npos = 10, 20\npath = LOOP\n"
         "[trigger = LEVEL]\n<enemy = HELI>\nbehavior = B\npos = 1200, 100\nabsolute = 2\n"
         "[trigger = SCREEN_X]\n<enemy = HELI>\nbehavior = B\npos = 300, 100\nabsolute = 1\n"
         "[trigger = ROW]\n<enemy = HELI>\nbehavior = B\npos = 0, 0, 100, 0\n");
    g_LevelX = 1000.0f;
    g_LevelY = 30.0f;
    struct Case {
        const char* trigger;
        float x, y;
    };
    for (const Case& c : {Case{"REL", 110.0f, 70.0f}, Case{"LEVEL", 200.0f, 70.0f},
                          Case{"SCREEN_X", 300.0f, 70.0f}}) {
        SCOPED_TRACE(c.trigger);
        ASSERT_EQ(Run(c.trigger, 100, 50), 1);
        const CEnemy* e = g_EnemyLists[1]->tail;
        EXPECT_EQ(e->mainPart->sprite->x, c.x);
        EXPECT_EQ(e->mainPart->sprite->y, c.y);
    }
    EXPECT_EQ(Enemies(1)[0]->path, g_Paths->items[1]);
    EXPECT_EQ(Enemies(1)[1]->path, nullptr);

    // A random x from 0 to 100 on the run's row.
    bool low = false, high = false;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(Run("ROW", 0, 40), 1);
        const CPZSpriteObject* s = g_EnemyLists[1]->tail->mainPart->sprite;
        EXPECT_GE(s->x, 0.0f);
        EXPECT_LE(s->x, 100.0f);
        EXPECT_EQ(s->y, 40.0f);
        low |= s->x < 50.0f;
        high |= s->x >= 50.0f;
    }
    EXPECT_TRUE(low && high);

    // Hit power goes to the main part and to parts without their own.
    g_EnemyTypes->items[0]->parts->items[0]->hitPower = 40;
    ASSERT_EQ(Run("REL", 0, 0, 77), 1);
    EXPECT_EQ(g_EnemyLists[1]->tail->mainPart->hitPower, 77);
    ASSERT_EQ(Run("REL", 0, 0, -1), 1);
    EXPECT_EQ(g_EnemyLists[1]->tail->mainPart->hitPower, 40);

    // A ground-5 type keeps its offset from hero 0.
    g_EnemyTypes->items[0]->ground = 5;
    MakeHero(0, 60.0f, 300.0f);
    ASSERT_EQ(Run("REL", 100, 50), 1);
    EXPECT_EQ(g_EnemyLists[1]->tail->heroOffsetX, 50.0f);
    EXPECT_EQ(g_EnemyLists[1]->tail->heroOffsetY, -230.0f);
}

TEST_F(TriggerRun, PiratesNeedTheDeviceAndFollowTheChance) {
    Load("[trigger = ALWAYS]\n<enemy = HELI>\nbehavior = B\npirate = 1\n"
         "[trigger = THIRD]\n<enemy = HELI>\nbehavior = B\npirate = 3\n"
         "[trigger = NEVER]\n<enemy = HELI>\nbehavior = B\n");
    CHero* hero = MakeHero(1, 60.0f, 300.0f); // slot 1 is tested too
    Run("ALWAYS");
    EXPECT_EQ(g_EnemyLists[1]->tail->bounty, 0); // no device 18
    CShopItem device;
    device.count = 1;
    hero->devices[18] = &device;
    Run("ALWAYS");
    EXPECT_GT(g_EnemyLists[1]->tail->bounty, 0);
    Run("NEVER");
    EXPECT_EQ(g_EnemyLists[1]->tail->bounty, 0);
    auto marks = [&](unsigned seed) {
        srand(seed);
        std::string out;
        for (int i = 0; i < 30; ++i) {
            Run("THIRD");
            out += g_EnemyLists[1]->tail->bounty > 0 ? 'P' : '.';
        }
        return out;
    };
    const std::string first = marks(7);
    EXPECT_EQ(marks(7), first);
    EXPECT_NE(first.find('P'), std::string::npos) << first;
    EXPECT_NE(first.find('.'), std::string::npos) << first;
    hero->devices[18] = nullptr;
}

TEST_F(TriggerRun, HeroCommands) {
    Load("[trigger = OFF]\n<hero_weapons = 1>\n<hero_control = 0>\n<hero_visibility = 0>\n"
         "<hero_propeller = 1>\n<autopilot = LOOP>\n"
         "[trigger = ON]\n<hero_weapons = 0>\nstate = 1\n<autopilot = START>\nspeed = 50\n"
         "<hero_propeller = 0>\n");
    CHero* a = HeroWithModel(0);
    CHero* b = HeroWithModel(1);
    ASSERT_EQ(Run("OFF"), 5);
    for (CHero* h : {a, b}) {
        EXPECT_EQ(h->controllable, 0); // from the state slot, not the value
        EXPECT_EQ(h->propeller_state, 1);
        EXPECT_EQ(h->autopilot_path, g_Paths->items[1]);
        EXPECT_EQ(h->autopilot_speed, 200.0f);
    }
    EXPECT_EQ(g_HeroControl, 0);
    EXPECT_EQ(g_HeroVisibility, 0);
    ASSERT_EQ(Run("ON"), 3);
    for (CHero* h : {a, b}) {
        EXPECT_EQ(h->controllable, 1);
        EXPECT_EQ(h->propeller_state, 0);
        EXPECT_EQ(h->autopilot_path, g_Paths->items[0]);
        EXPECT_EQ(h->autopilot_speed, 50.0f);
    }
}

TEST_F(TriggerRun, TextSlotsKeepRuleAndFont) {
    Load("[trigger = FIRST]\n<text = HELLO>\npos = 10, 20\ncolor = 1, 2, 3\nspeed = 300\n"
         "timer = 2500\nstate = 1\n"
         "[trigger = REPLACE]\n<text = BYE>\npos = -1, 100, 0, 2\n"
         "[trigger = KEEP]\n<text = HELLO>\npos = -1, 100, 1, 2\n");
    ASSERT_EQ(Run("FIRST"), 1);
    ASSERT_NE(g_LevelTexts, nullptr);
    ASSERT_EQ(g_LevelTexts->count, 1);
    const CLevelText* t = g_LevelTexts->head;
    ASSERT_NE(t->text, nullptr);
    EXPECT_STREQ(t->text->text, "Hello pilot");
    EXPECT_EQ(t->x, 10.0f);
    EXPECT_EQ(t->y, 20.0f);
    EXPECT_EQ(t->red, 1);
    EXPECT_EQ(t->green, 2);
    EXPECT_EQ(t->blue, 3);
    EXPECT_EQ(t->fadeSpeed, 300);
    EXPECT_FLOAT_EQ(t->timer, 2.5f);
    EXPECT_EQ(t->mode, 1);
    EXPECT_EQ(t->font, g_Fonts[kFontMessage]); // two pos values: the font slot repeats y (20)

    // Two pos values keep the texts (the keep slot repeats x, 10).
    ASSERT_EQ(Run("FIRST"), 1);
    EXPECT_EQ(g_LevelTexts->count, 2);

    ASSERT_EQ(Run("REPLACE"), 1);
    ASSERT_EQ(g_LevelTexts->count, 1);
    t = g_LevelTexts->head;
    ASSERT_NE(t->text, nullptr);
    EXPECT_STREQ(t->text->text, "Good bye");
    EXPECT_EQ(t->x, 400.0f); // the centred default stays
    EXPECT_EQ(t->y, 100.0f);
    EXPECT_EQ(t->font, g_Fonts[kFontBig]);
    EXPECT_EQ(t->fadeSpeed, 0); // no speed line
    EXPECT_EQ(t->timer, 0.0f);

    ASSERT_EQ(Run("KEEP"), 1);
    EXPECT_EQ(g_LevelTexts->count, 2);
}

TEST_F(TriggerRun, ParticleSlots) {
    Load("[trigger = P]\n<particle = SPARK>\npos = 5, 6\nlayer = 2\nspeed = 30, 40, 30, 40\n"
         "scale = 50, 60, 50, 60\nrotate = 90, 90\ngravity = 300\nloop_count = 2\n"
         "<particle = DUST>\npos = 5, 6\nabsolute = 1\n"
         "[trigger = BAD]\n<particle = SPARK>\nbehind = -2\n<secret = 1>\n");
    ASSERT_EQ(Run("P", 100, 200), 2);
    ASSERT_EQ(g_ParticleLayers[2]->count, 1);
    const CParticle* p = g_ParticleLayers[2]->head;
    EXPECT_EQ(p->type, g_ParticleTypes->items[1]);
    EXPECT_EQ(p->x, 105.0f);
    EXPECT_EQ(p->y, 206.0f);
    EXPECT_EQ(p->vx, 30.0f);
    EXPECT_EQ(p->vy, 40.0f);
    EXPECT_FLOAT_EQ(p->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(p->scaleY, 0.6f);
    EXPECT_FLOAT_EQ(p->rotationSpeed, 90 * 0.017453294f);
    EXPECT_EQ(p->gravity, 300);
    EXPECT_EQ(p->loops, 2);
    EXPECT_EQ(p->alphaFall, 100.0f); // the alpha fade of a particle without frames
    ASSERT_EQ(g_ParticleLayers[0]->count, 1);
    EXPECT_EQ(g_ParticleLayers[0]->head->x, 5.0f); // on the screen
    EXPECT_EQ(g_ParticleLayers[0]->head->y, 6.0f);

    // A particle that cannot be made prints its line and the run goes on.
    ASSERT_EQ(Run("BAD"), 2);
    EXPECT_EQ(g_LevelStats[4], 1);
    EXPECT_EQ(Console(),
              (std::vector<std::string>{
                  "! Execute [Trigger = BAD]: Command(0) - Unable to add [particle = 1]"}));
}

TEST_F(TriggerRun, EndLevel) {
    Load("[trigger = LOST]\n<end_level = 0>\ntimer = 1500\n[trigger = FLY]\n<end_level = 1>\n"
         "[trigger = WON]\n<end_level = 2>\ntimer = 250\n[trigger = NEXT]\n<end_level = 7>\n");
    CHero* a = MakeHero(0, 60.0f, 300.0f);
    CHero* b = MakeHero(1, 60.0f, 300.0f);
    g_TransitionState = 0;
    Run("LOST");
    EXPECT_EQ(g_TransitionState, 21);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 1.5f);
    g_TransitionState = 0;
    Run("FLY");
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(b->state, 2);
    Run("WON");
    EXPECT_EQ(g_TransitionState, 11);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 0.25f);
    g_TransitionState = 0;

    // The next level of a game definition of two, with its loading picture.
    glGenTextures = [](GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i)
            names[i] = 1 + static_cast<GLuint>(i);
    };
    // The list names the picture inside the checkout's data, read from there.
    const std::string picture = "DATA\\MENU\\SCREEN\\loading2.jpg";
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/game.txt", "level = a\nscreen = " + picture +
                                                          "\nlevel = b\nscreen = " + picture +
                                                          "\n"));
    ASSERT_EQ(LoadGameDef((dir + "/game.txt").c_str()), 0);
    g_LevelIndex = 0;
    char cwd[4096];
    ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
    Run("NEXT");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(g_TransitionState, 1);
    EXPECT_EQ(g_LevelIndex, 1);
    EXPECT_NE(g_LoadingPicture, nullptr);
    delete g_LoadingPicture;
    g_LoadingPicture = nullptr;
    FreeGameDefLists();
    glGenTextures = nullptr;
    g_TransitionState = 0;
    g_LevelIndex = 0;
    EXPECT_TRUE(HeroServices().levelEnds.empty()); // straight to the level flow
}

TEST_F(TriggerRun, KillModes) {
    Load("[trigger = K1]\n<kill = 1>\npos = 0, 0, 200, 200\n"
         "[trigger = K2]\n<kill = 2>\npos = 0, 0, 200, 200\n"
         "[trigger = K3]\n<kill = 3>\n"
         "[trigger = DAMAGE]\n<kill = 100050>\npos = 0, 0, 200, 200\n"
         "[trigger = OTHER]\n<kill = 5>\npos = 0, 0, 200, 200\n"
         "[trigger = ABS]\n<kill = 1>\npos = 500, 500, 100, 100\nabsolute = 1\n");
    struct Case {
        const char* trigger;
        int hp;          // the hit enemy's main part after the run
        bool destroyed;  // the hit enemy
        bool placedOnly; // position mode 2 destroyed, its main part then gone
    };
    for (const Case& c : {Case{"K1", 100, true, false}, Case{"DAMAGE", 50, false, false},
                          Case{"OTHER", 100, false, false}, Case{"K2", 100, false, true}}) {
        SCOPED_TRACE(c.trigger);
        CEnemy* hit = Spawn(0, 100.0f, 100.0f, 1);
        CEnemy* placed = Spawn(0, 150.0f, 150.0f, 2);
        placed->positionMode = 2;
        CEnemy* source = Spawn(0, 120.0f, 120.0f, 0);
        CEnemy* away = Spawn(0, 400.0f, 400.0f, 1);
        CEnemy* bonus = Spawn(1, 100.0f, 100.0f, 1);
        ASSERT_NE(ExecuteTriggerByIndex(FindTriggerByName(c.trigger), 0, 0, -1, source), nullptr);
        EXPECT_EQ(Trigger(c.trigger)->sourceEnemy, nullptr);
        EXPECT_EQ(!Alive(hit), c.destroyed);
        if (!c.destroyed) {
            EXPECT_EQ(hit->mainPart->hp, c.hp);
        }
        if (c.placedOnly) {
            EXPECT_EQ(placed->mainPart->state, PART_GONE);
        } else {
            EXPECT_EQ(!Alive(placed), c.destroyed);
        }
        EXPECT_TRUE(Alive(source));
        EXPECT_TRUE(Alive(away));
        EXPECT_TRUE(Alive(bonus));
        for (auto* list : g_EnemyLists)
            list->Clear(true);
    }

    // Kill 3 takes every non-bonus enemy alive or a wreck, the source too.
    CEnemy* source = Spawn(0, 120.0f, 120.0f, 0);
    CEnemy* away = Spawn(0, 700.0f, 500.0f, 2);
    CEnemy* wreck = Spawn(0, 300.0f, 300.0f, 1);
    wreck->mainPart->state = PART_WRECK;
    CEnemy* bonus = Spawn(1, 100.0f, 100.0f, 1);
    ExecuteTriggerByIndex(FindTriggerByName("K3"), 0, 0, -1, source);
    EXPECT_FALSE(Alive(source));
    EXPECT_FALSE(Alive(away));
    EXPECT_NE(wreck->destroyed, 0);
    EXPECT_TRUE(Alive(bonus));

    // Absolute placement: the rectangle is not moved by the run's origin.
    CEnemy* inside = Spawn(0, 550.0f, 550.0f, 1);
    CEnemy* outside = Spawn(0, 50.0f, 50.0f, 1);
    ExecuteTriggerByIndex(FindTriggerByName("ABS"), 40, 40, -1, nullptr);
    EXPECT_FALSE(Alive(inside));
    EXPECT_TRUE(Alive(outside));
}

TEST_F(TriggerRun, LevelValues) {
    Load(
        "[trigger = STOP]\n<scroll_speed = 0>\n[trigger = EASE]\n<scroll_speed = 100>\nspeed = 20\n"
        "[trigger = BARS]\n<movie_bar = -1>\n"
        "[trigger = FADE]\n<music_volume = 150>\nspeed = 20\n"
        "[trigger = NOFADE]\n<music_volume = 40>\n"
        "[trigger = NOW]\n<music_volume = 30>\nspeed = -1\n"
        "[trigger = FIELD]\n<field_delay.3 = 500>\nspeed = 20\n"
        "[trigger = FIELD_NOW]\n<field_delay.2 = 250>\n"
        "[trigger = NO_FIELD]\n<field_delay = 100>\n<field_delay.9 = 100>\n"
        "[trigger = SECRETS]\n<secret = 2>\n<secret = 1>\n"
        "[trigger = SLOW]\n<slow_time = 1500>\n"
        "[trigger = MUSIC]\n<music = nothing.ogg>\n");
    g_ScrollSpeed = 120.0f;
    Run("STOP");
    EXPECT_EQ(g_ScrollSpeed, 0.0f);
    EXPECT_EQ(g_ScrollSpeedTarget, 0.0f);
    EXPECT_EQ(g_ScrollAccel, 0.0f);
    Run("EASE");
    EXPECT_EQ(g_ScrollSpeed, 0.0f);
    EXPECT_EQ(g_ScrollSpeedTarget, 100.0f);
    EXPECT_EQ(g_ScrollAccel, 20.0f);

    Run("BARS");
    EXPECT_EQ(g_MovieBarState, -1);

    Run("FADE");
    EXPECT_EQ(g_MusicFade.target, 100);
    EXPECT_EQ(g_MusicFade.speed, 20);
    Run("NOFADE");
    EXPECT_EQ(g_MusicFade.target, 40);
    EXPECT_EQ(g_MusicFade.speed, 0);
    g_MusicFade.speed = 5;
    Run("NOW");
    EXPECT_EQ(g_MusicFade.speed, 0);
    EXPECT_EQ(g_MusicFade.target, 40);

    Run("FIELD");
    const CParticleField* f3 = g_ParticleFields->items[3];
    EXPECT_FLOAT_EQ(f3->targetDelay, 0.5f);
    EXPECT_FLOAT_EQ(f3->delayChange, 0.02f);
    EXPECT_NE(f3->delay, 0.5f);
    Run("FIELD_NOW");
    EXPECT_FLOAT_EQ(g_ParticleFields->items[2]->delay, 0.25f);
    EXPECT_FLOAT_EQ(g_ParticleFields->items[2]->targetDelay, 0.25f);
    EXPECT_EQ(Run("NO_FIELD"), 2);

    g_SecretCount = 4;
    Run("SECRETS");
    EXPECT_EQ(g_LevelStats[4], 3);
    // However many secrets are found, no more are counted than there are.
    Run("SECRETS", 100, 0);
    EXPECT_EQ(g_LevelStats[4], 4);
    Run("SECRETS", 200, 0);
    EXPECT_EQ(g_LevelStats[4], 4);
    g_SecretCount = 0;
    g_LevelStats[4] = 0;
    Run("SECRETS", 300, 0);
    EXPECT_EQ(g_LevelStats[4], 0);
    Run("SLOW");
    EXPECT_EQ(g_SlowTimeMs, 1500);
    EXPECT_EQ(g_SlowTimeState, 1);
    EXPECT_EQ(Run("MUSIC"), 1); // sound is off: nothing plays
}

TEST_F(TriggerRun, MedalsStayInsideTheItemTable) {
    Load("[trigger = M0]\n<add_medal = 0>\n[trigger = M23]\n<add_medal = 23>\n"
         "[trigger = M24]\n<add_medal = 24>\n[trigger = MNEG]\n<add_medal = -1>\n");
    Run("M0"); // no hero
    CHero* hero = MakeHero(0, 60.0f, 300.0f);
    Run("M0"); // no item table
    EXPECT_EQ(hero->medals[0], 0);
    g_ShopItemTypes = new CPZArray<CShopItemType>();
    g_ShopItemTypes->Add(new CShopItemType()); // not a medal
    g_MedalTypeIndex = 1;
    for (int m = 0; m < 24; ++m)
        g_ShopItemTypes->Add(new CShopItemType());
    Run("M0");
    Run("M23");
    Run("M24");
    Run("MNEG");
    EXPECT_EQ(hero->medals[0], 1);
    EXPECT_EQ(hero->medals[23], 1);
    EXPECT_EQ(hero->level_medals[0], 0);
    ASSERT_NE(hero->items, nullptr);
    ASSERT_EQ(hero->items->count, 2);
    EXPECT_EQ(hero->items->head->type, g_ShopItemTypes->items[1]);
    EXPECT_EQ(hero->items->tail->type, g_ShopItemTypes->items[24]);

    // The item file ends before medal 23.
    delete g_ShopItemTypes->items[24];
    g_ShopItemTypes->items[24] = nullptr;
    g_ShopItemTypes->count = 24;
    Run("M23");
    EXPECT_EQ(hero->medals[23], 1);
    EXPECT_EQ(hero->items->count, 2);
    EXPECT_TRUE(log.Has("ExecuteTrigger - no item type for medal 23")) << log.Text();
}

TEST_F(TriggerRun, ResultsAndConsoleLines) {
    Load("[trigger = GORE]\nblood = 1\n<secret = 1>\n<secret = 1>\n"
         "[trigger = EMPTY]\n"
         "[trigger = THREE]\n<secret = 1>\n<movie_bar = 1>\n<slow_time = 10>\n"
         "[trigger = BROKEN]\n<secret = 1>\n<secret = 1>\n<secret = 1>\n"
         "[trigger = MISSING]\n<enemy = HELI>\nbehavior = B\n");
    g_BloodDisabled = 1;
    EXPECT_EQ(Run("GORE"), 0);
    EXPECT_EQ(g_LevelStats[4], 0);
    g_BloodDisabled = 0;
    EXPECT_EQ(Run("GORE"), 2);
    EXPECT_EQ(g_LevelStats[4], 2);
    EXPECT_EQ(Run("EMPTY"), -1);
    EXPECT_EQ(Run("THREE"), 3);

    Trigger("BROKEN")->commands->GetAt(1)->type = 19;
    EXPECT_EQ(Run("BROKEN"), -1);
    EXPECT_EQ(g_LevelStats[4], 4); // the command after the unknown one did not run
    EXPECT_TRUE(log.Has("! ExecuteTrigger - unknown command type(19) #1")) << log.Text();

    // An enemy type that is gone by the run: the line, and the run goes on.
    Trigger("MISSING")->commands->head->value = 9;
    EXPECT_EQ(Run("MISSING"), 1);

    EXPECT_EQ(ExecuteTriggerByIndex(-1, 0, 0, -1, nullptr), nullptr);
    EXPECT_EQ(ExecuteTriggerByIndex(99, 0, 0, -1, nullptr), nullptr);
    EXPECT_EQ(ExecuteTriggerByIndex(2, 0, 0, -1, nullptr), Trigger("THREE"));
    EXPECT_EQ(Console(),
              (std::vector<std::string>{
                  "! Execute [Trigger = MISSING]: Command(0) - Unable to add [enemy = HELI]",
                  "!Execution of trigger #-1 failed", "!Execution of trigger #99 failed"}));

    FreeTriggers();
    EXPECT_EQ(ExecuteTriggerByIndex(0, 0, 0, -1, nullptr), nullptr);
    EXPECT_EQ(Console().back(), "!Execution of trigger #0 failed");
}

// The behaviour AGAIN runs trigger AGAIN from its on_init, 2000 pixels to
// the right of the enemy.
TEST_F(TriggerRun, AnEnemyRunningItsOwnTriggerStopsAtTheDepthLimit) {
    Load("[trigger = AGAIN]\n<enemy = HELI>\nbehavior = AGAIN\n<kill = 1>\npos = -50, -50, 100, "
         "100\n");
    CBehavior* again = AddBehavior("AGAIN");
    Cmd(again, BEH_EV_ON_INIT, 0, BEH_CMD_TRIGGER, {0, 2000, 0});
    Load(""); // links the behaviour name
    CEnemy* source = Spawn(0, 100.0f, 100.0f, 0);

    ASSERT_NE(ExecuteTriggerByIndex(0, 100, 100, -1, source), nullptr);
    EXPECT_EQ(EnemyCount(), 1 + kMaxTriggerDepth);
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"! Trigger [AGAIN] nested more than 16 deep - not run"}));
    // Each run spared its own source: the outer one still spares the enemy
    // it was given after the nested runs of the same trigger.
    EXPECT_TRUE(Alive(source));
    EXPECT_FALSE(Alive(Enemies(1)[0])); // made by the outer run, at its place
    EXPECT_EQ(Trigger("AGAIN")->sourceEnemy, nullptr);
}

// BOOM makes a bomber and kills every enemy; the bomber's explosion runs
// BOOM again.
TEST_F(TriggerRun, AnExplosionTriggerKillingItsOwnEnemyStopsAtTheDepthLimit) {
    int type = -1;
    PartSpec body = Part(100, true);
    body.explosion = 0;
    AddType("BOMBER", {body}, &type);
    Load("[trigger = BOOM]\n<enemy = BOMBER>\nbehavior = B\n<kill = 3>\n");
    g_ExplosionTypes->items[0]->trigger = FindTriggerByName("BOOM");
    CEnemy* first = Spawn(type, 300.0f, 300.0f, 1);

    first->Destroy(nullptr);
    EXPECT_EQ(g_EnemyLists[1]->count, 1 + kMaxTriggerDepth);
    for (CEnemy* e : Enemies(1))
        EXPECT_FALSE(Alive(e));
    EXPECT_EQ(Console(),
              (std::vector<std::string>{"! Trigger [BOOM] nested more than 16 deep - not run"}));
}

// SWEEP kills what its rectangle covers; the bomber's explosion runs SWEEP
// again while the outer run is on, and that run too spares the outer run's
// source.
TEST_F(TriggerRun, AnExplosionRunLeavesTheSourceEnemyAsItIs) {
    int type = -1;
    PartSpec body = Part(100, true);
    body.explosion = 0;
    AddType("BOMBER", {body}, &type);
    Load("[trigger = SWEEP]\n<kill = 1>\npos = 0, 0, 400, 400\n");
    g_ExplosionTypes->items[0]->trigger = FindTriggerByName("SWEEP");
    CEnemy* bomber = Spawn(type, 100.0f, 100.0f, 1);
    CEnemy* source = Spawn(0, 150.0f, 150.0f, 1);

    ASSERT_NE(ExecuteTriggerByIndex(0, 0, 0, -1, source), nullptr);
    EXPECT_FALSE(Alive(bomber));
    EXPECT_TRUE(Alive(source));
    EXPECT_EQ(Trigger("SWEEP")->sourceEnemy, nullptr);
    EXPECT_EQ(ExecuteTriggerAtIndex(5, 0, 0, -1), -1);
    EXPECT_EQ(Console(), (std::vector<std::string>{"!Execution of trigger #5 failed"}));
}

// Each secret counts once: a secret trigger run again from where it ran
// (the same enemy's explosions or behaviour, the same starter after a loop
// jump, the same place in the level) finds nothing more; each other enemy,
// starter or place is a secret of its own. A new level start forgets them.
TEST_F(TriggerRun, EachSecretCountsOnce) {
    Load("[trigger = FOUND]\n<secret = 1>\n"
         "[trigger = PODS]\n<enemy = HELI>\npos = 100, 100\n<enemy = HELI>\npos = 200, 100\n");
    const int found = FindTriggerByName("FOUND");
    ASSERT_GE(found, 0);
    g_ExplosionTypes->items[0]->trigger = found;
    g_SecretCount = 100;
    g_LevelStats[kStatSecrets] = 0;
    ForgetFoundSecrets();
    const auto secrets = [] { return g_LevelStats[kStatSecrets]; };

    // The same place: one secret, however often it runs.
    Run("FOUND", 50, 60);
    Run("FOUND", 50, 60);
    EXPECT_EQ(secrets(), 1);
    g_LevelX = 1000.0f; // the screen's same point is another place of the level
    Run("FOUND", 50, 60);
    EXPECT_EQ(secrets(), 2);
    g_LevelX = 0.0f;

    // Two pods, each exploding twice (a wreck that explodes again when it is
    // crushed) and running the trigger from its behaviour: two secrets.
    Run("PODS");
    const std::vector<CEnemy*> pods = Enemies(1);
    ASSERT_EQ(pods.size(), 2u);
    EXPECT_NE(pods[0]->serial, pods[1]->serial);
    for (int round = 0; round < 2; ++round)
        for (CEnemy* pod : pods) {
            pod->mainPart->Explode(0, 0);
            ExecuteTriggerByIndex(found, 10, 10, -1, pod);
        }
    EXPECT_EQ(secrets(), 4);

    // A starter fired again after a loop jump: one secret; a second starter
    // of the same trigger: one more.
    g_Starters = new CPZArray<CStarter>();
    g_Starters->Add(new CStarter(found, 900, 0));
    g_Starters->Add(new CStarter(found, 1100, 0));
    for (int pass = 0; pass < 2; ++pass) {
        g_LevelX = 0.0f;
        EXPECT_EQ(ResetStarterCursor(), 0);
        g_LevelX = 400.0f;
        EXPECT_EQ(FireStarters(), 2);
    }
    g_LevelX = 0.0f;
    EXPECT_EQ(secrets(), 6);

    // The next level start finds them anew.
    ForgetFoundSecrets();
    Run("FOUND", 50, 60);
    EXPECT_EQ(secrets(), 7);
    FreeStarters();
}

} // namespace
