// The hero in flight with a fixed frame time: tilt frames, the control table
// (right beats left, console masks, the mouse accumulator and its return, the
// joystick threshold), fly-in and fly-out timings and their calls, the
// autopilot, the stuck death, the death sequence ending in ejection or the
// level end exactly once, the jet-pack modes and the Hero.txt reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/game_config.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "frontend/menu.h"
#include "game/actors/emitter.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/weapon.h"
#include "game/state/checkpoint.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "game/state/level_state.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/actors/hero_rig.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/tile_service_doubles.h"
#include "tools/console.h"

using herotest::HeroRig;
using herotest::TileLayer;
using vtxtest::HeroServices;
using vtxtest::TileServices;

namespace {

// The thresholds lie between 133 and 134 and between 266 and 267, the same in both directions.
// Positive vy is downward and gives the low frames. Any nonzero propeller state in the table,
// running or folding, forces the level frame 2 even at full vertical speed.
TEST(HeroFlight, TiltFrameFollowsVerticalSpeed) {
    struct Case {
        float vy;
        int propeller;
        int frame;
    };
    const Case cases[] = {
        {300, 0, 0},  {267, 0, 0},  {266, 0, 1},  {200, 0, 1},  {134, 0, 1},
        {133, 0, 2},  {0, 0, 2},    {-133, 0, 2}, {-134, 0, 3}, {-200, 0, 3},
        {-266, 0, 3}, {-267, 0, 4}, {-300, 0, 4}, {300, 3, 2},  {-300, -1, 2},
    };
    for (const Case& c : cases) {
        // With a zero frame time the update cannot change the speed, so the frame is chosen from
        // exactly the vy set below.
        HeroRig rig(0.0f);
        g_HeroControl = 0; // the controls would brake the ship
        rig.hero->vy = c.vy;
        rig.hero->propeller_state = c.propeller;
        rig.hero->Update();
        EXPECT_EQ(rig.hero->frame, c.frame) << "vy " << c.vy << " propeller " << c.propeller;
    }
}

// Shows which parts of Update each state runs. Invulnerability runs down by 0.01 in every case,
// while the hit flash fades at 4 per second, 0.5 to 0.46, only in the rows where the controls also
// act. A fly-out with an autopilot path behaves like normal flight.
TEST(HeroFlight, UpdateStepsByState) {
    struct Case {
        const char* name;
        int state;
        bool path;
        float vx;           // after one 0.01 s frame with right held, from vx 100
        float hitFlash;     // from 0.5
        float invulnerable; // from 1.0
    };
    // Right held: a = 2000 x 0.01 = 20. Fly-in keeps vx until x -20; fly-out
    // adds 500 x 0.01 = 5; dying only runs the death step.
    const Case cases[] = {
        {"flight", 0, false, 120, 0.46f, 0.99f}, {"fly-in", 1, false, 100, 0.5f, 0.99f},
        {"fly-out", 2, false, 105, 0.5f, 0.99f}, {"fly-out on a path", 2, true, 120, 0.46f, 0.99f},
        {"dying", 3, false, 100, 0.5f, 0.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroRig rig(0.01f);
        CPath path;
        path.nodes = new CPZList<CNode>();
        path.nodes->Add(new CNode(5000, 220)); // far right, level with the hot spot
        rig.hero->state = c.state;
        // Fly-in must start left of x = -20, or braking would begin and vx would no longer stay at
        // 100.
        rig.hero->x = c.state == 1 ? -100.0f : 200.0f;
        rig.hero->vx = 100.0f;
        rig.hero->hit_flash = 0.5f;
        rig.hero->invulnerable_time = 1.0f;
        if (c.path)
            rig.hero->SetAutopilotPath(&path, 100.0f);
        HeroRig::Press(9);
        rig.hero->Update();
        // On a path the autopilot sets vx = 100 first, then the controls add 20.
        EXPECT_FLOAT_EQ(rig.hero->vx, c.vx);
        EXPECT_FLOAT_EQ(rig.hero->hit_flash, c.hitFlash);
        EXPECT_FLOAT_EQ(rig.hero->invulnerable_time, c.invulnerable);
    }
}

// Each case runs one call of HandleControls. In this table slots 0 to 2 steer up, 3 to 5 down, 6
// and 7 left, 9 and 11 right, and 14 and 16 fire. An open console masks slots 0 and 3 but not the
// other vertical slots tested. Without input the ship brakes by 20 per frame and stops at 0, so 15
// becomes 0 and not -5.
TEST(HeroFlight, ControlTable) {
    struct Case {
        const char* name;
        std::vector<int> held;
        int mouseX, mouseY;
        int joyX, joyY;
        bool console;
        float vx0;
        float vx, vy;
        int fire;
    };
    // a = 2000 x 0.01 = 20 per frame; the mouse returns 1000 x 0.01 = 10 per frame.
    const Case cases[] = {
        {"right", {9}, 0, 0, 0, 0, false, 0, 20, 0, 0},
        {"left", {7}, 0, 0, 0, 0, false, 0, -20, 0, 0},
        {"right beats left", {6, 11}, 0, 0, 0, 0, false, 0, 20, 0, 0},
        {"down beats up", {1, 4}, 0, 0, 0, 0, false, 0, 0, 20, 0},
        {"braking", {}, 0, 0, 0, 0, false, 50, 30, 0, 0},
        {"braking stops at rest", {}, 0, 0, 0, 0, false, 15, 0, 0, 0},
        {"console masks up 0", {0}, 0, 0, 0, 0, true, 0, 0, 0, 0},
        {"console masks down 3", {3}, 0, 0, 0, 0, true, 0, 0, 0, 0},
        {"console leaves up 2", {2}, 0, 0, 0, 0, true, 0, 0, -20, 0},
        {"console leaves down 5", {5}, 0, 0, 0, 0, true, 0, 0, 20, 0},
        {"up 0 without console", {0}, 0, 0, 0, 0, false, 0, 0, -20, 0},
        {"mouse beyond its return", {}, 30, -11, 0, 0, false, 0, 20, -20, 0},
        {"mouse within its return", {}, 10, -10, 0, 0, false, 0, 0, 0, 0},
        {"joystick past threshold", {}, 0, 0, 301, -301, false, 0, 20, -20, 0},
        {"joystick at threshold", {}, 0, 0, 300, -300, false, 0, 0, 0, 0},
        {"fire", {14}, 0, 0, 0, 0, false, 0, 0, 0, 1},
        {"fire last slot", {16}, 0, 0, 0, 0, false, 0, 0, 0, 1},
    };
    CConsole console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroRig rig(0.01f);
        g_Console = c.console ? &console : nullptr;
        console.SetShown(c.console);
        for (int slot : c.held)
            HeroRig::Press(slot);
        // Mouse travel steers only by what is left after the return of 10: 30 leaves 20 and -11
        // leaves -1, which both give full acceleration, while 10 leaves nothing. The joystick
        // compares strictly, so 301 steers and 300 does not.
        g_Input->mouse_delta[0] = c.mouseX;
        g_Input->mouse_delta[1] = c.mouseY;
        g_Input->joy_delta_xy[0] = c.joyX;
        g_Input->joy_delta_xy[1] = c.joyY;
        rig.hero->vx = c.vx0;
        // Starts from the opposite value, so the check passes only if HandleControls writes the
        // flag in both directions.
        rig.hero->fire = 1 - c.fire;
        rig.hero->HandleControls();
        EXPECT_FLOAT_EQ(rig.hero->vx, c.vx);
        EXPECT_FLOAT_EQ(rig.hero->vy, c.vy);
        EXPECT_EQ(rig.hero->fire, c.fire);
        console.SetShown(false);
        // The global must not keep pointing at the local console once the test returns.
        g_Console = nullptr;
    }
}

TEST(HeroFlight, MouseAccumulatorClampsAndReturns) {
    HeroRig rig(0.01f);
    g_Input->mouse_delta[0] = 500;
    rig.hero->HandleControls();
    EXPECT_FLOAT_EQ(g_MouseSteerX, 90.0f); // clamped to 100, then 10 back
    // The delta is cleared by hand; otherwise each further call would add 500 again. Eight returns
    // of 10 then take 90 down to 10, and the last two calls check that the value rests at 0
    // instead of going to -10.
    g_Input->mouse_delta[0] = 0;
    for (int i = 0; i < 8; ++i)
        rig.hero->HandleControls();
    EXPECT_FLOAT_EQ(g_MouseSteerX, 10.0f);
    EXPECT_GT(rig.hero->vx, 0.0f); // still steering right
    rig.hero->HandleControls();
    rig.hero->HandleControls();
    EXPECT_FLOAT_EQ(g_MouseSteerX, 0.0f); // does not cross zero
}

// Two situations switch the controls off: the global flag at 0, and jet-pack mode 2, the ejection.
// A held left key must then change nothing, and neither braking nor clearing of the fire flag may
// happen.
TEST(HeroFlight, NoControlKeepsVelocityAndFire) {
    struct Case {
        int heroControl, jetpack;
    };
    const Case cases[] = {{0, 0}, {1, 2}};
    for (const Case& c : cases) {
        HeroRig rig(0.01f);
        g_HeroControl = c.heroControl;
        rig.hero->jetpack_mode = c.jetpack;
        rig.hero->vx = 123.0f;
        rig.hero->vy = -45.0f;
        rig.hero->fire = 1;
        HeroRig::Press(7);
        rig.hero->HandleControls();
        EXPECT_FLOAT_EQ(rig.hero->vx, 123.0f);
        EXPECT_FLOAT_EQ(rig.hero->vy, -45.0f);
        EXPECT_EQ(rig.hero->fire, 1);
    }
}

TEST(HeroFlight, SlowTimeNeedsTheDeviceAndAHiddenMenu) {
    struct Case {
        bool device;
        bool menuShown;
        int state;
    };
    const Case cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        HeroRig rig(0.01f);
        g_Heroes[0] = rig.hero;
        if (c.device)
            rig.Hold(DEV_SLOW_TIME, 0);
        // These globals carry over between cases, so each one is set before the key is pressed.
        // The last case holds the device too, which leaves the shown menu as the sole reason for
        // the refusal.
        g_FrontEnd.keyCatchers = c.menuShown ? kCatchMenu : 0;
        g_SlowTimeState = 0;
        g_SlowTimeMs = 0;
        HeroRig::Press(39);
        rig.hero->HandleControls();
        EXPECT_EQ(g_SlowTimeState, c.state);
        EXPECT_EQ(g_SlowTimeMs, c.state ? 2000 : 0);
        g_FrontEnd.keyCatchers = 0;
    }
}

// Slots 32 to 34 raise the level and 35 to 37 lower it, as far as the cases go, within 0 to 4. A
// step past either end, such as slot 34 at level 4, leaves the level as it is.
TEST(HeroFlight, FireAngleKeysStepTheDeviceLevel) {
    struct Case {
        int level, slot, expect;
    };
    const Case cases[] = {{0, 32, 1}, {3, 33, 4}, {4, 34, 4}, {4, 35, 3}, {0, 37, 0}};
    for (const Case& c : cases) {
        HeroRig rig(0.01f);
        rig.Hold(DEV_FIRE_ANGLE, c.level);
        HeroRig::Press(c.slot);
        rig.hero->HandleControls();
        EXPECT_EQ(rig.hero->devices[DEV_FIRE_ANGLE]->level, c.expect) << c.level << " " << c.slot;
        const float angles[] = {0.0f, 0.2f, 0.75f, 1.57f, 2.2f};
        // The angle is written only when the level really changes. At level 4 with slot 34 it
        // therefore keeps the rig's 0, not the 2.2 that belongs to level 4.
        EXPECT_FLOAT_EQ(rig.hero->fire_angle, c.expect != c.level ? angles[c.expect] : 0.0f);
        rig.hero->HandleControls(); // a held key is one hit
        EXPECT_EQ(rig.hero->devices[DEV_FIRE_ANGLE]->level, c.expect);
    }
}

TEST(HeroFlight, FlyInTimingAndHangarMenuOnce) {
    HeroRig rig(0.01f);
    // Distinct hull and heat values show that StartFlyIn restores the ship from the checkpoint,
    // since no other step here sets 1234 or 56.
    CCheckPoint checkpoint{};
    checkpoint.startHull[0] = 1234.0f;
    checkpoint.startHeat[0] = 56.0f;
    g_CheckPoint = &checkpoint;
    CMenu menu;
    g_Menu = &menu;
    g_LevelType = 1;
    const vtxtest::RecordMenuOpens opens;
    HeroServices().Reset();

    rig.hero->hit_flash = 0.5f;
    rig.hero->StartFlyIn(250.0f);
    EXPECT_EQ(rig.hero->state, 1);
    EXPECT_FLOAT_EQ(rig.hero->x, -130.0f);
    EXPECT_FLOAT_EQ(rig.hero->hull, 1234.0f);
    EXPECT_FLOAT_EQ(rig.hero->heat, 56.0f);
    EXPECT_FLOAT_EQ(rig.hero->hit_flash, 0.0f);

    herotest::SetFrameTime(0.0f);
    rig.Frames(50);
    EXPECT_FLOAT_EQ(rig.hero->x, -130.0f); // the menu's zero frame time freezes it

    herotest::SetFrameTime(0.01f);
    int frames = 0;
    // The frame limit ends the loop if the ship never leaves state 1; the range checks after it
    // then fail.
    while (rig.hero->state == 1 && frames < 1000) {
        rig.hero->Update();
        ++frames;
    }
    // 110 px at 250 px/s, then 80 px braking by 230 px/s^2: about 0.83 s.
    EXPECT_GE(frames, 80);
    EXPECT_LE(frames, 86);
    EXPECT_EQ(rig.hero->state, 0);
    // Braking from 250 px/s at 230 px/s^2 would take about 136 px, but only 80 are available. The
    // ship thus arrives at roughly 160 px/s, and the end of the fly-in must set x to exactly 60
    // and clear the speed.
    EXPECT_FLOAT_EQ(rig.hero->x, 60.0f);
    EXPECT_FLOAT_EQ(rig.hero->y, 250.0f);
    EXPECT_FLOAT_EQ(rig.hero->vx, 0.0f);
    EXPECT_EQ(HeroServices().menuOpens, 1);

    rig.hero->StartFlyIn(250.0f);
    rig.Frames(200);
    EXPECT_EQ(HeroServices().menuOpens, 1); // opened in this level already

    // The menu and the checkpoint are locals of this test, so the globals are cleared before they
    // go out of scope.
    g_LevelType = 0;
    g_Menu = nullptr;
    g_CheckPoint = nullptr;
}

TEST(HeroFlight, FlyOutTalliesOnceAtX700) {
    HeroRig rig(0.01f);
    HeroServices().Reset();
    rig.hero->x = 60.0f;
    rig.hero->vx = 0.0f;
    rig.hero->StartFlyOut();
    EXPECT_EQ(rig.hero->state, 2);
    EXPECT_EQ(rig.hero->controllable, 0);
    float xAtTally = 0.0f;
    int frames = 0;
    for (; frames < 400; ++frames) {
        rig.hero->Update();
        // Stops at the first frame with a tally, so x is read before the ship moves on. One frame
        // covers at most 2000 x 0.01 = 20 px, which sets the upper bound checked below.
        if (!HeroServices().tallies.empty() && xAtTally == 0.0f) {
            xAtTally = rig.hero->x;
            break;
        }
    }
    ASSERT_EQ(HeroServices().tallies.size(), 1u);
    EXPECT_FLOAT_EQ(HeroServices().tallies[0], 6.2f);
    EXPECT_GE(xAtTally, 700.0f);
    EXPECT_LT(xAtTally, 700.0f + 2000.0f * 0.01f);
    // 640 px under 500 px/s^2: about 1.6 s.
    EXPECT_GE(frames, 155);
    EXPECT_LE(frames, 165);
    // Three more seconds check that the tally is not repeated while x stays beyond 700. The speed,
    // about 800 at the tally, would grow by 1500 to 2300 and is capped at 2000.
    rig.Frames(300);
    EXPECT_EQ(HeroServices().tallies.size(), 1u);
    EXPECT_FLOAT_EQ(rig.hero->vx, 2000.0f);
    EXPECT_EQ(rig.hero->frame, 2);
}

TEST(HeroFlight, AutopilotFollowsNodesAndStopsDead) {
    HeroRig rig(0.01f);
    // With the controls on, the lack of input would brake the ship and spoil the leg times.
    g_HeroControl = 0;
    CPath path;
    path.nodes = new CPZList<CNode>();
    path.nodes->Add(new CNode(300, 200));
    path.nodes->Add(new CNode(300, 320));
    // The ship's point is its hot spot: (x + 40, y + 20).
    rig.hero->x = 100.0f;
    // Puts the hot spot at (140, 200), level with the first node, so the first leg is purely
    // horizontal and any downward speed belongs to the second.
    rig.hero->y = 180.0f;
    rig.hero->SetAutopilotPath(&path, 200.0f);
    EXPECT_FLOAT_EQ(rig.hero->autopilot_target[0], 300.0f);
    int frames = 0;
    bool turnedDown = false;
    // The path pointer doubles as the running flag: it becomes null when the last node is reached.
    while (rig.hero->autopilot_path && frames < 1000) {
        rig.hero->Update();
        ++frames;
        // A vy above 150 out of 200 shows that the second leg was really flown, not that the
        // autopilot quit after the first node.
        if (rig.hero->vy > 150.0f)
            turnedDown = true;
    }
    EXPECT_TRUE(turnedDown);
    EXPECT_EQ(rig.hero->autopilot_path, nullptr);
    EXPECT_FLOAT_EQ(rig.hero->vx, 0.0f);
    EXPECT_FLOAT_EQ(rig.hero->vy, 0.0f);
    EXPECT_NEAR(rig.hero->x + 40.0f, 300.0f, 2.5f);
    EXPECT_NEAR(rig.hero->y + 20.0f, 320.0f, 2.5f);
    // 160 px then 120 px at 200 px/s, each leg ending 2.5 px short.
    EXPECT_GE(frames, 135);
    EXPECT_LE(frames, 142);
}

// Covers a path whose node list was never created and one whose list is empty. Both must drop the
// path at once and stop the ship, which is why the speeds are set again for each.
TEST(HeroFlight, AutopilotWithoutNodesEndsAtOnce) {
    HeroRig rig(0.01f);
    CPath empty;
    CPath unfilled;
    unfilled.nodes = new CPZList<CNode>();
    for (CPath* p : {&empty, &unfilled}) {
        rig.hero->vx = 100.0f;
        rig.hero->vy = 50.0f;
        rig.hero->SetAutopilotPath(p, 300.0f);
        EXPECT_EQ(rig.hero->autopilot_path, nullptr);
        EXPECT_EQ(rig.hero->autopilot_node, nullptr);
        EXPECT_FLOAT_EQ(rig.hero->vx, 0.0f);
        EXPECT_FLOAT_EQ(rig.hero->vy, 0.0f);
    }
    rig.hero->SetAutopilotPath(nullptr, 0.0f);
    EXPECT_EQ(rig.hero->autopilot_node, nullptr);
}

// Ten frames inside tiles are survived and the eleventh kills. With masterOfUniverse set, the
// counter still runs, to 30 here, but does not lead to death.
TEST(HeroFlight, StuckInTilesDiesAfterElevenFrames) {
    struct Case {
        int frames;
        int master;
        bool dies;
    };
    const Case cases[] = {{10, 0, false}, {11, 0, true}, {30, 1, false}};
    for (const Case& c : cases) {
        HeroRig rig(0.01f);
        g_HeroControl = 0;
        // With the hull refilled by hits, damage cannot be what ends the run, so a death here
        // comes from the stuck counter.
        g_LevelType = 1; // hits refill the hull
        g_DebugFlags.masterOfUniverse = c.master;
        TileLayer layer;
        for (int col = 3; col < 10; ++col)
            for (int row = 3; row < 10; ++row)
                layer.Place(1, col, row);
        layer.Frame();
        // Leaves the loop on death, so no further frames of the death sequence run before the
        // checks.
        for (int i = 0; i < c.frames && rig.hero->state != 3; ++i) {
            rig.hero->x = 200.0f; // pressed into the block every frame
            rig.hero->y = 200.0f;
            rig.hero->Update();
        }
        EXPECT_EQ(rig.hero->state == 3, c.dies) << c.frames << " frames";
        EXPECT_EQ(rig.hero->totals[2], c.dies ? 1 : 0);
        if (!c.dies) {
            EXPECT_EQ(rig.hero->stuck_frames, c.frames);
        }
        g_DebugFlags.masterOfUniverse = 0;
        g_LevelType = 0;
    }
}

// Without an ejector the whole list is played and the level ends once. With one, the last two
// explosions are left out, 5 giving 3 and 3 giving 1; the hero flies on and no level end is
// reported.
TEST(HeroFlight, DeathSequenceEndsOnce) {
    struct Case {
        int explosions;
        int ejectLevel; // -1: no D10
        int created;
        int levelEnds;
    };
    const Case cases[] = {
        {5, -1, 5, 1}, {3, -1, 3, 1}, {2, -1, 2, 1}, {1, -1, 1, 1}, {5, 2, 3, 0}, {3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.explosions << " explosions, D10 " << c.ejectLevel);
        HeroRig rig(0.01f);
        vtxtest::RecordTriggerRuns();
        HeroServices().Reset();
        g_JetpackLevel = -1;
        if (c.ejectLevel >= 0)
            rig.Hold(DEV_EJECT, c.ejectLevel);
        herotest::ActorTables tables({"E0", "E1", "E2", "E3", "E4", "E5", "E6"}, {}, {});
        rig.hero->explosions = new CPZIList();
        // Filled downward from 6, so that list order differs from table order. The recorded
        // trigger index is the table index plus 100: the first must be 106, the next 105.
        for (int i = 0; i < c.explosions; ++i)
            rig.hero->explosions->Add(6 - i);
        // A fixed seed keeps any use of rand() in the sequence the same on each run.
        srand(7);
        rig.hero->Die();
        EXPECT_FLOAT_EQ(g_Quake, 7.0f);
        EXPECT_EQ(rig.hero->controllable, 0);
        rig.Frames(500);
        // An assertion and not an expectation, because the loop below indexes the recorded
        // triggers up to this count.
        ASSERT_EQ(static_cast<int>(TileServices().triggers.size()), c.created);
        for (int i = 0; i < c.created; ++i)
            EXPECT_EQ(TileServices().triggers[i].index, 100 + 6 - i); // in list order
        EXPECT_EQ(static_cast<int>(HeroServices().levelEnds.size()), c.levelEnds);
        if (c.levelEnds) {
            EXPECT_FLOAT_EQ(HeroServices().levelEnds[0], 6.0f);
        }
        EXPECT_FLOAT_EQ(g_Quake, 10.0f);
        EXPECT_EQ(rig.hero->totals[2], 1);
        if (c.ejectLevel >= 0) {
            EXPECT_EQ(rig.hero->state, 0);
            EXPECT_EQ(rig.hero->controllable, 1);
            EXPECT_EQ(rig.hero->jetpack_mode, 1); // 1.5 s of ejection have passed
            // The hull limit follows the ejector's level: level 0 gives 200 and level 2 gives 400.
            EXPECT_EQ(rig.hero->max_hull, 200 + 100 * c.ejectLevel);
            EXPECT_EQ(g_JetpackLevel, c.ejectLevel);
        } else {
            EXPECT_EQ(rig.hero->state, 3);
        }
        g_JetpackLevel = -1;
        g_Quake = 0.0f;
    }
}

// At 0.25 s per update the upward speed of 600 shrinks by 100 each time: -500 after one call and
// -100 after five. The sixth completes the 1.5 s, stops the ship and switches to mode 1 with a new
// time of 2.0.
TEST(HeroFlight, EjectionRisesThenFallsThenFlies) {
    HeroRig rig(0.25f);
    g_JetpackLevel = -1;
    rig.Hold(DEV_EJECT, 2);
    rig.hero->x = 100.0f;
    // Level -1 means that the level comes from the held ejector, here 2, which gives the hull of
    // 400. Entering the mode also moves x by 30.
    rig.hero->SetJetPackMode(2, -1);
    EXPECT_EQ(rig.hero->jetpack_mode, 2);
    EXPECT_FLOAT_EQ(rig.hero->x, 130.0f);
    EXPECT_FLOAT_EQ(rig.hero->vy, -600.0f);
    EXPECT_FLOAT_EQ(rig.hero->eject_time, 1.5f);
    EXPECT_EQ(rig.hero->max_hull, 400);
    EXPECT_FLOAT_EQ(rig.hero->hull, 400.0f);
    EXPECT_EQ(rig.hero->max_speed, 280);
    EXPECT_EQ(rig.hero->acceleration, 5000);
    EXPECT_EQ(g_JetpackLevel, 2);
    ASSERT_TRUE(rig.hero->weapons);
    ASSERT_EQ(rig.hero->weapons->count, 1);
    EXPECT_EQ(rig.hero->weapons->items[0]->slot_kind, 1);
    EXPECT_EQ(rig.hero->weapons->items[0]->offset_x, 16);
    EXPECT_EQ(rig.hero->collRects[0].right, 15);

    rig.hero->UpdateJetPack();
    EXPECT_FLOAT_EQ(rig.hero->vy, -500.0f);
    for (int i = 0; i < 4; ++i)
        rig.hero->UpdateJetPack();
    EXPECT_EQ(rig.hero->jetpack_mode, 2);
    EXPECT_FLOAT_EQ(rig.hero->vy, -100.0f);
    rig.hero->UpdateJetPack(); // 1.5 s
    EXPECT_EQ(rig.hero->jetpack_mode, 1);
    EXPECT_FLOAT_EQ(rig.hero->vy, 0.0f);
    EXPECT_FLOAT_EQ(rig.hero->eject_time, 2.0f);
    g_JetpackLevel = -1;
}

// The global level changes only in mode 2. An explicit level wins over the device, so {2, 3, 0}
// stores 3, while -1 falls back to the device's level 1. Mode 1 leaves the global at -1 even when
// given level 3.
TEST(HeroFlight, OnlyEjectionStoresTheLevelJetPack) {
    struct Case {
        int mode, level, d10, expect;
    };
    const Case cases[] = {{0, -1, 1, -1}, {1, 3, 0, -1}, {2, -1, 1, 1}, {2, 3, 0, 3}};
    for (const Case& c : cases) {
        HeroRig rig(0.01f);
        g_JetpackLevel = -1;
        rig.Hold(DEV_EJECT, c.d10);
        rig.hero->SetJetPackMode(c.mode, c.level);
        EXPECT_EQ(g_JetpackLevel, c.expect) << c.mode << " " << c.level;
        g_JetpackLevel = -1;
    }
}

// The tests compare table indices, so the order of names in SetUp matters: EXPL_A to EXPL_C are 0
// to 2, and HERO_SHELL is particle 1. Each test gets its own temporary directory, removed
// afterwards.
class HeroDefs : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vtxtest::MakeTempDir("herodefs");
        tables.reset(new herotest::ActorTables({"EXPL_A", "EXPL_B", "EXPL_C"}, {"SMOKE"},
                                               {"SPARK", "HERO_SHELL"}));
    }
    void TearDown() override {
        tables.reset();
        vtxtest::RemoveTree(dir);
    }
    std::unique_ptr<herotest::ActorTables> tables;
    std::string Write(const std::string& text) {
        std::string p = dir + "/Hero.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. A second call replaces the earlier file.
        std::ofstream(p) << text;
        return p;
    }
    std::string dir;
};

// The keys are interleaved on purpose: the explosions must still come out as C, A, B, that is 2,
// 0, 1. The lookup accepts SPARK and spark alike, and an unknown key logs no error.
TEST_F(HeroDefs, ReadsListsInFileOrder) {
    deftest::GameLog log;
    HeroRig rig;
    const std::string p =
        Write("particle_hit = SPARK\nexplosion = EXPL_C\nunknown = 1\n"
              "emitor_overheat = SMOKE\nexplosion = EXPL_A\nparticle_hit = spark\n"
              "emitor_damage = SMOKE\nexplosion = EXPL_B\n");
    ASSERT_EQ(rig.hero->LoadDefs(p.c_str()), 0) << log.Text();
    ASSERT_TRUE(rig.hero->explosions);
    ASSERT_EQ(rig.hero->explosions->count, 3);
    EXPECT_EQ(rig.hero->explosions->data[0], 2);
    EXPECT_EQ(rig.hero->explosions->data[1], 0);
    EXPECT_EQ(rig.hero->explosions->data[2], 1);
    ASSERT_TRUE(rig.hero->particle_hit);
    EXPECT_EQ(rig.hero->particle_hit->count, 2);
    ASSERT_TRUE(rig.hero->overheat_emitor);
    EXPECT_EQ(rig.hero->overheat_emitor->x, 27);
    EXPECT_TRUE(rig.hero->damage_emitor);
    EXPECT_EQ(log.ErrorLines(), 0);

    // A second read starts the explosion list afresh.
    const std::string again = Write("explosion = EXPL_A\nexplosion = EXPL_A\nexplosion = EXPL_A\n");
    ASSERT_EQ(rig.hero->LoadDefs(again.c_str()), 0);
    // Had the second read appended to the first list, the count would be 6.
    EXPECT_EQ(rig.hero->explosions->count, 3);
    EXPECT_EQ(rig.hero->explosions->data[0], 0);

    EXPECT_EQ(rig.hero->ResetParticleNumbers(), 0);
    EXPECT_EQ(rig.hero->shell_particle, 1);
}

TEST_F(HeroDefs, ErrorsEndTheRead) {
    const std::string three = "explosion = EXPL_A\nexplosion = EXPL_B\nexplosion = EXPL_C\n";
    struct Case {
        std::string text;
        std::string message;
        int line;
    };
    const Case cases[] = {
        {"particle_hit = NOPE\n" + three, "Unable to set particle_hit = NOPE.", 1},
        {"emitor_overheat = NOPE\n" + three, "Unable to set emitor_overheat = NOPE.", 1},
        {"emitor_damage = NOPE\n" + three, "Unable to set emitor_damage = NOPE.", 1},
        {"explosion = NOPE\n" + three, "Unable to set explosion = NOPE.", 1},
        {"emitor_overheat = SMOKE\nemitor_overheat = SMOKE\n" + three,
         "Key overheat_emitor is already defined", 2},
        {"emitor_damage = SMOKE\nemitor_damage = SMOKE\n" + three,
         "Key  emitor damage is already defined", 2},
    };
    for (const Case& c : cases) {
        deftest::GameLog log;
        // A fresh hero per case ensures that an "already defined" error comes from the repeated
        // key in the text and not from an emitter read in an earlier case.
        HeroRig rig;
        EXPECT_EQ(rig.hero->LoadDefs(Write(c.text).c_str()), PZ_FAIL);
        EXPECT_TRUE(log.Has(deftest::LineError("CHero::LoadDefs", c.message, c.line)))
            << log.Text();
    }

    deftest::GameLog log;
    HeroRig rig;
    // The count can be judged only after the whole file is read, so this error is checked in the
    // form without a line number.
    EXPECT_EQ(rig.hero->LoadDefs(Write("explosion = EXPL_A\nexplosion = EXPL_B\n").c_str()),
              PZ_FAIL);
    EXPECT_TRUE(log.Has(
        deftest::FileError("CHero::LoadDefs", "At least 3 explosions must be listed (2 found)")))
        << log.Text();
}

// Reads the project's real definition file against tables that list the names it needs. The last
// explosion must be index 3, HERO_DEATH_BIG in the table above.
TEST(HeroDefsSample, ProjectFileReads) {
    deftest::GameLog log;
    herotest::ActorTables tables({"HERO_DEATH_0", "HERO_DEATH_1", "HERO_DEATH_2", "HERO_DEATH_BIG"},
                                 {"HERO_OVERHEAT_SMOKE", "HERO_DAMAGE_SMOKE"},
                                 {"HERO_SPARK_0", "HERO_SPARK_1", "HERO_SHELL"});
    HeroRig rig;
    const std::string path = std::string(VTX_SOURCE_DIR) + "/data/defs/Hero.txt";
    ASSERT_EQ(rig.hero->LoadDefs(path.c_str()), 0) << log.Text();
    ASSERT_TRUE(rig.hero->explosions);
    EXPECT_GE(rig.hero->explosions->count, 3);
    EXPECT_EQ(rig.hero->explosions->data[rig.hero->explosions->count - 1], 3); // the big one last
    EXPECT_TRUE(rig.hero->particle_hit && rig.hero->overheat_emitor && rig.hero->damage_emitor);
    EXPECT_EQ(log.ErrorLines(), 0);
}

TEST_F(HeroDefs, MissingShellParticleIsReported) {
    deftest::GameLog log;
    HeroRig rig;
    delete g_ParticleTypes->items[1];
    // Empties the HERO_SHELL slot but keeps the table's size, so the lookup has to step over a
    // null entry. Setting the pointer to null also keeps the deleted object from being reached
    // again through the table.
    g_ParticleTypes->items[1] = nullptr;
    EXPECT_EQ(rig.hero->ResetParticleNumbers(), PZ_FAIL);
    // A failed lookup leaves -1, not an index from an earlier success.
    EXPECT_EQ(rig.hero->shell_particle, -1);
    EXPECT_TRUE(log.Has("CHero::ResetParticleNumbers: Undefined particle HERO_SHELL"))
        << log.Text();
}

} // namespace
