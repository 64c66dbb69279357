/*
 * Fills a save slot's summary by two routes. Load runs the slot's file through CheckSaveFile and
 * copies what that check extracted, while SetSaved takes the values from the running game after a
 * write. Both routes end with valid 1 and damaged 0 on success, so the two flags alone tell a
 * usable slot from an empty or refused one.
 */
#include "game/level/save_game_info.h"

#include <stdio.h>

#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/text_utils.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/state/game_state.h"

namespace {

// Cuts the text to kSaveNameSize - 1 characters, always terminated; null becomes an empty name.
void SetName(char* name, const char* text) {
    snprintf(name, kSaveNameSize, "%s", text ? text : "");
}

} // namespace

CSaveGameInfo::CSaveGameInfo()
    : slot(-1), level(-1), bonusLevel(-1), score(0), cash(0), name{}, order(0), valid(0),
      damaged(0) {
    const CExternalText* empty = FindExternalText("MENU_EMPTY_SAVE");
    SetName(name, empty ? empty->text : "");
}

int CSaveGameInfo::Load(int saveSlot) {
    if (saveSlot < 0 || saveSlot >= kSaveSlotCount)
        return PZ_FAIL;
    // The flags are cleared before the file is looked at, so each failure from here on leaves
    // valid 0. Name, score, cash and level can still hold the former save's values then, so check
    // valid first.
    slot = saveSlot;
    bonusLevel = -1;
    order = 0;
    valid = 0;
    damaged = 0;
    const std::string path = SaveSlotPath(saveSlot);
    if (!FileExists(path.c_str()))
        return PZ_FAIL;
    SaveFileSummary summary;
    if (CheckSaveFile(path.c_str(), "CSaveGameInfo::Load", &summary) != 0) {
        damaged = 1;
        return PZ_FAIL;
    }
    SetName(name, summary.name.c_str());
    score = summary.score;
    cash = summary.cash;
    level = summary.level;
    bonusLevel = summary.bonusLevel;
    order = summary.order;
    valid = 1;
    return 0;
}

void CSaveGameInfo::SetSaved(int saveSlot, const char* saveName, int savedScore, int savedCash,
                             int savedOrder) {
    slot = saveSlot;
    order = savedOrder;
    score = savedScore;
    cash = savedCash;
    // Read from the globals at the time of the call, so call this before the game moves to another
    // level.
    level = g_LevelIndex;
    // As the file reads back: the entry being played, -1 outside the list.
    bonusLevel = g_BonusLevels && g_BonusIndex >= 0 && g_BonusIndex < g_BonusLevels->count
                     ? g_BonusLevels->data[g_BonusIndex]
                     : -1;
    SetName(name, saveName);
    valid = 1;
    damaged = 0;
}
