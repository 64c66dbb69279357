// Per-level settings: what a level file sets and every load starts from,
// the level's name, location texts, debug trigger keys and the names of the
// definition files it read (the factors, gravity, level type and jet pack
// live in the lower layers that read them). One function puts each lifetime group back
// to its start values; LoadLevel, FreeLevel and the tests call it.
#pragma once

#include "engine/level_factors.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"

template <class T> class CPZList;
class CPZString;
class CExternalText;

constexpr int kAmbientSoundCount = 3;
constexpr int kLocationTextCount = 3;
constexpr int kTriggerKeyCount = 30;
constexpr int kJetpackLevelMax = 4;

// The kinds of definition file a level records, in the order of g_LevelFileLists.
enum LevelFileKind {
    kLevelFileTrigger = 0,
    kLevelFilePath,
    kLevelFileBehavior,
    kLevelFileEnemy,
    kLevelFileSprite,
    kLevelFileEmitor,
    kLevelFileExplosion,
    kLevelFileParticle,
    kLevelFileShot,
    kLevelFileKindCount
};

// A debug key that runs a trigger at a screen point; trigger -1 is unset.
struct TriggerKey {
    int trigger;
    int x, y;
};

// Groups of per-level values by the moment they are reset.
enum LevelSettingsGroup {
    // Before the level file is opened: the factors from difficulty and game
    // loop, jet pack, mission length, imposed ship model, ambient sounds,
    // level type, briefing key and shop type (the loader also forgets the
    // menu's shop texts then).
    kLevelSettingsBeforeOpen,
    // After the old level was freed: scroll speed, acceleration and factor,
    // gravity, secret count and the hero's start height.
    kLevelSettingsAfterFree,
    // What FreeLevel lets go of: the file lists, the name, the location
    // texts (the bundle's) and the trigger keys.
    kLevelSettingsOwned,
};

// Puts one group back to its start values (kLevelSettingsOwned deletes what it holds).
void ResetLevelSettings(LevelSettingsGroup group);
// Appends a file name to the list of its kind (the lists exist after a load
// began), with the number of records the level took from it.
void RecordLevelFile(LevelFileKind kind, const char* path, int records = 0);
// The records the level took from the index-th file of the kind at its load
// (0 when none or unknown).
int RecordedLevelFileRecords(LevelFileKind kind, int index);

// HP and hit factor bases of the current difficulty and game loop.
float LevelHpBase();
float LevelHitBase();

extern int g_BriefingKey;    // non-zero: the loading screen waits for a key
extern int g_ShopType;       // shop variant 0, 1 or 2 of the hangar pages
extern int g_MissionLength;  // level pixels the mission progress is measured against
extern int g_LevelHeroModel; // ship model index the level imposes, -1 none
extern int g_AmbientSounds[kAmbientSoundCount]; // sound ids started with the level, -1 none
extern float g_EnemyHitFactor;                  // computed and logged only
extern int g_SecretCount;
extern float g_HeroStartY;
extern float g_ScrollFactor;   // multiplier of the scroll speed
extern CPZString* g_LevelName; // the level file's id; owned; null while none
extern CExternalText* g_LocationTexts[kLocationTextCount]; // the bundle's; null each
extern TriggerKey g_TriggerKeys[kTriggerKeyCount];
// One list of file names per LevelFileKind, in reading order; null while no
// level is loaded.
extern CPZList<CPZString>* g_LevelFileLists[kLevelFileKindCount];
