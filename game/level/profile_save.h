// The hero's profile save files in the saves directory: the ten numbered
// slots "save_%i.sav" (slot 0 the autosave) and the checkpoint file
// "save_chp.sav": writing, checking and reading them, and the hero's complete
// load. The game values kept in the files besides the hero are in
// game/state/profile_save.h.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "game/state/profile_save.h"

class CHero;

constexpr int kCheckPointSaveSlot = -2; // SaveHeroProfile's slot of "save_chp.sav"
constexpr int kSaveLineMax = 255;       // longest line the reader takes, line end excluded

// "%s/save_chp.sav" for slot -2, else "%s/save_%i.sav", in g_SavesDir.
std::string SaveSlotPath(int slot);

// The "chsm" line that belongs to the plain lines of a save (line ends
// excluded): two check values over every line but the first "chsm" line.
// The writer puts it as line 13; the readers refuse a file whose line differs.
std::string SaveCheckLine(const std::vector<std::string>& lines);

// What a save file holds for its slot summary, read and checked whole.
struct SaveFileSummary {
    std::string name;
    int score = 0;
    int cash = 0;
    int level = -1;
    int bonusLevel = -1; // the bonus level being played, -1 none
    int order = 0;       // place in the order of the game's writes, 0 unknown
};

// Reads the save file at path whole and checks that a load can take it: every
// line the writer always writes is there, the check values of its "chsm" line
// match the file (or, for files of earlier builds, the lines from
// "hero_name" to "totals" and the hero's counts), no line is longer than 255
// characters, the weapon-set indices are 0 to 4, device 0 is owned, and the
// level (and the bonus levels) lie in the game definition of its game loop.
// 0 (and the summary when given), or PZ_FAIL after a message naming the
// file; callerName prefixes the messages.
int CheckSaveFile(const char* path, const char* callerName, SaveFileSummary* summary);

// Writes the hero's save file in the saves directory (slot -2: the
// checkpoint file) under the title saveName; x >= 0 adds the checkpoint
// lines with the level position x, y. A numbered slot's file ends with its
// place in the order of the writes ("save_order", one above the highest the
// ten files hold), so that the order survives a copy or restore of the
// folder, which gives the files other times. The old file stays on failure.
// 0 or 0x80004005.
int SaveHeroProfile(CHero* hero, int slot, const char* saveName, int x, int y);
// The one save of a slot: hero's profile to slot 0..9 under name, and the
// slot's summary (g_LevelMenuData.saveSlots) updated. 0, or 0x80004005: an
// out-of-range slot or no hero writes nothing, a failed write was logged and
// keeps the old file and summary. The menu's save and SaveAutosave call it.
int SaveHeroToSlot(CHero* hero, int slot, const char* name);
// Hero 0 to slot 0 under the name slot 0's summary shows ("AUTOSAVE" without
// one): the level flow's autosave, F10 and Esc with ESC_Quit. 0 or 0x80004005.
int SaveAutosave();
// Reads the save file at path into the hero and the game globals, with
// checkpoint also its check lines into g_CheckPoint. The file is read and
// checked whole first: a missing or damaged file changes nothing.
// 0 or 0x80004005.
int LoadHeroProfile(CHero* hero, const char* path, bool checkpoint);
// The complete load: slot -1 a new game, 0 or above that slot's profile
// (with checkpoint the checkpoint file), other slots keep the profile;
// then AttachHeroToLevel. 0 or 0x80004005 (a profile that cannot be read
// changes nothing).
int LoadHero(CHero* hero, int slot, bool checkpoint);
// The hero's equipment on the loaded level's definitions: the hero's own
// definitions and effects, ship pictures, the weapons of the current set and
// the jet pack. The weapons are rebuilt even when a step fails, so none keeps
// a definition a level load freed. 0 or 0x80004005.
int AttachHeroToLevel(CHero* hero);

// The slot Continue Last goes on with, given the menu's last save slot: the
// autosave (slot 0) when its summary holds a game a load takes and slot's
// does not, or was not written after it by the save order; else slot. The
// level flow, F10 and Esc-quit write slot 0 without moving the menu's last
// slot, so the autosave is often the newer of the two. Files without an
// order (earlier builds) count as older than any with one.
int NewestSaveSlot(int slot);

// False while the title level (level type 2) is loaded: its hero is always a
// fresh one, so a quit there must not write over the autosave slot; false
// too for a level outside the game list (a console or start_level debug
// level), whose index -1 the save reader refuses.
bool MaySaveAutosave();

// The checkpoint save of the actors' g_LevelFlowHooks.saveCheckpoint: the
// hero's profile into the checkpoint slot, titled "CHECK_POINT", with the
// level position x, y. 0, or 0x80004005 (also without a hero).
int SaveCheckpoint(CHero* hero, int x, int y);
