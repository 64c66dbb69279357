// The state of the game that lasts across levels and that actors and the
// level both read: the heroes, the difficulty and passes, the bonus levels,
// the control bindings, the menu's freeze and the editor mode.
#pragma once

class CHero;
class CPZIList;
class CPZString;
template <class T> class CPZList;

extern CHero* g_Heroes[2]; // hero slots; slot 0 is the player

extern int g_Difficulty; // 0..9: new-game cash, doubled hull at 0, level factors
extern int g_GameLoop;   // completed passes through the game definition

// The current game definition's bonus levels that behaviours and the console
// refer to by position; null until a bonus_level line was read.
extern CPZList<CPZString>* g_BonusLevelList;
extern CPZIList* g_BonusLevels; // positions in the bonus level list; null when none are open
extern int g_BonusIndex;        // position in g_BonusLevels being played, -1 for none

// The first control slot of each role: three bindings each to steer, five
// each to fire, bomb and steer the remote-controlled missile, one per weapon
// set (sets 1..5), three each to raise and lower the fire angle and for slow
// time.
enum ControlSlot {
    kControlUp = 0,
    kControlDown = 3,
    kControlLeft = 6,
    kControlRight = 9,
    kControlFire = 12,
    kControlBomb = 17,
    kControlRemcon = 22,
    kControlWeaponSet = 27,
    kControlAngleUp = 32,
    kControlAngleDown = 35,
    kControlSlowTime = 38,
};
constexpr int kControlCount = 41;
// Input codes of the control slots (only the low 16 bits are tested); 0 none.
extern int g_Controls[kControlCount];

// Non-zero while the menu holds the game (the frame time is then 0).
extern int g_Freeze;

// Level editor mode: while set the hero is not updated and enemy parts do
// not collide.
extern unsigned char g_EditorMode;
