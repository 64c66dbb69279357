/*
 * Holds the values a level file can change and returns them to their start values one lifetime
 * group at a time. The definition files are kept as two parallel sequences per kind, the shared
 * name list and a private vector of record counts, which RecordLevelFile must extend together so
 * that one index fits both.
 */
#include "game/level/level_settings.h"

#include <stddef.h>

#include <vector>

#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "game/state/game_state.h"
#include "game/state/scroll.h"

int g_BriefingKey = 1;
int g_ShopType = 1;
int g_MissionLength = -1;
int g_LevelHeroModel = -1;
int g_AmbientSounds[kAmbientSoundCount] = {-1, -1, -1};
float g_EnemyHitFactor = 1.0f;
int g_SecretCount = 0;
float g_HeroStartY = 150.0f;
float g_ScrollFactor = 1.0f;
CPZString* g_LevelName = nullptr;
CExternalText* g_LocationTexts[kLocationTextCount] = {nullptr, nullptr, nullptr};
TriggerKey g_TriggerKeys[kTriggerKeyCount] = {};
CPZList<CPZString>* g_LevelFileLists[kLevelFileKindCount] = {};

namespace {

// Beside each file list: the records the level took from each file.
std::vector<int> s_fileRecords[kLevelFileKindCount];

} // namespace

// Trigger keys start unset before any level was loaded.
static const bool s_triggerKeysUnset = [] {
    // Zero initialisation would leave every key on trigger 0, while unset is -1.
    for (TriggerKey& k : g_TriggerKeys)
        k.trigger = -1;
    return true;
}();

// Difficulty 1 in game loop 0 gives exactly 1.0; difficulty 2 in game loop 1 gives 0.75 + 0.5 +
// 0.5 = 1.75.
float LevelHpBase() {
    return 0.75f + 0.25f * static_cast<float>(g_Difficulty) + 0.5f * static_cast<float>(g_GameLoop);
}

float LevelHitBase() {
    return 1.0f + 0.2f * static_cast<float>(g_GameLoop);
}

void ResetLevelSettings(LevelSettingsGroup group) {
    switch (group) {
    case kLevelSettingsBeforeOpen: {
        const float hpBase = LevelHpBase();
        const float hitBase = LevelHitBase();
        g_EnemyHpFactor = g_TileHpFactor = hpBase;
        g_EnemyHitFactor = g_TileHitFactor = hitBase;
        g_JetpackLevel = -1;
        g_MissionLength = -1;
        g_LevelHeroModel = -1;
        for (int& sound : g_AmbientSounds)
            sound = -1;
        g_LevelType = kLevelMission;
        g_BriefingKey = 1;
        g_ShopType = 1;
        break;
    }
    case kLevelSettingsAfterFree:
        SetScrollSpeed(40.0f);
        g_DefaultGravity = 200;
        g_ScrollAccel = 0.0f;
        g_ScrollFactor = 1.0f;
        g_SecretCount = 0;
        g_HeroStartY = 150.0f;
        break;
    case kLevelSettingsOwned:
        for (CPZList<CPZString>*& list : g_LevelFileLists) {
            if (!list)
                continue;
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        // Only forgotten, not deleted, since the bundle owns these texts; the level name below is
        // owned here and is deleted.
        for (CExternalText*& text : g_LocationTexts)
            text = nullptr;
        delete g_LevelName;
        g_LevelName = nullptr;
        for (TriggerKey& k : g_TriggerKeys)
            k.trigger = -1;
        break;
    }
    (void)s_triggerKeysUnset;
}

void RecordLevelFile(LevelFileKind kind, const char* path, int records) {
    CPZList<CPZString>*& list = g_LevelFileLists[kind];
    if (!list) {
        list = new CPZList<CPZString>();
        // Freeing a level deletes the list but not the counts, so the old ones are dropped when a
        // new list begins.
        s_fileRecords[kind].clear();
    }
    list->Add(new CPZString(path));
    s_fileRecords[kind].push_back(records);
}

int RecordedLevelFileRecords(LevelFileKind kind, int index) {
    const std::vector<int>& records = s_fileRecords[kind];
    // The list is tested as well as the index, because counts of a freed level may still be in the
    // vector.
    return g_LevelFileLists[kind] && index >= 0 && index < static_cast<int>(records.size())
               ? records[static_cast<size_t>(index)]
               : 0;
}
