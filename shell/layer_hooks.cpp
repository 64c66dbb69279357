/*
 * Connects the lower layers to the objects above them by filling hook tables with functions, some
 * taken directly from other modules and some small adapters defined here. The adapters look up the
 * global heroes, HUD, menu, console and editor on each call, so the tables may be filled before
 * those objects exist. While an object is null, its adapter does nothing or returns a fallback
 * such as null, false or PZ_FAIL. InstallLayerHooks has to run before FindEmptyHookSlot gives a
 * useful answer, since the latter walks a list of the tables and reports the first slot still
 * unset.
 */
#include "shell/layer_hooks.h"

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/actor_services.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/level_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "game/state/checkpoint.h"
#include "game/state/game_state.h"
#include "platform/platform_log.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "tools/console.h"
#include "tools/console_commands.h"
#include "tools/level_editor.h"

#include <string>

namespace {

// The heroes for the checkpoint record.
float HeroMaxHull(int slot) {
    // The range test comes before the array access, so a slot below 0 or from kCheckPointSlots up
    // never indexes g_Heroes. Such a slot and an empty one both give -1, which tells a missing
    // hero from one whose maximum hull is 0.
    const CHero* hero = slot >= 0 && slot < kCheckPointSlots ? g_Heroes[slot] : nullptr;
    return hero ? static_cast<float>(hero->max_hull) : -1.0f;
}

// The engine's log for the platform.
void LogInfoLine(const char* message) {
    // The message goes in as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    Log("%s", message);
}

void LogErrorLine(const char* message) {
    LogError("%s", message);
}

// The level's HUD for the actors.
bool HudMade() {
    return g_Hud != nullptr;
}

void DrawPercentBar(CEnemyPart* part) {
    if (g_Hud)
        g_Hud->DrawPercentBar(part);
}

void DrawRemconTarget(CEnemy* enemy) {
    if (g_Hud)
        g_Hud->DrawRemconTarget(enemy);
}

void DrawPirateMarker(CEnemy* enemy) {
    if (g_Hud)
        g_Hud->DrawPirateMarker(enemy);
}

// The menu for the actors and the level.
void MenuForgetItems() {
    if (g_Menu)
        g_Menu->ForgetItem(nullptr);
}

// A slot outside 0 to kMenuSoundSlots - 1 is ignored silently, as is a call without a menu.
void PlayMenuSample(int slot) {
    if (g_Menu && slot >= 0 && slot < kMenuSoundSlots)
        PlaySound(g_Menu->sounds[slot], false, -1, -1);
}

// Null covers both a missing menu and an index out of range; the caller can't tell them apart.
CPZTexture* MenuPicture(int index) {
    if (!g_Menu || index < 0 || index >= kMenuTextureCount)
        return nullptr;
    return g_Menu->textures[index];
}

// The statistics screen's medals: the menu's medal sheet.
CPZSpriteObject* MedalPictures() {
    return g_Menu ? g_Menu->sprites[kMenuSpriteMedals] : nullptr;
}

void OpenMenu() {
    if (g_Menu)
        g_Menu->Open();
}

// After a weapon-set key: the cargo bay's view from its start, and the item
// page back to the page it came from.
void MenuAfterWeaponSet() {
    if (!g_Menu)
        return;
    // Cleared even while the menu is hidden, so the next view of the cargo bay doesn't start from
    // an old item. The page changes only if the menu is showing the item page.
    g_Menu->cargoItem = nullptr;
    if (g_Menu->visibility != kMenuHidden && g_Menu->page == kPageItem)
        g_MainLoopServices.setMenuPage(g_Menu->returnPage);
}

void ResetMenuForLevel() {
    if (g_Menu)
        g_Menu->ResetForLevel();
}

// Without a menu the result is PZ_FAIL, so the caller must be ready for failure; otherwise the
// menu's own result is passed through.
int LoadShipPictures() {
    return g_Menu ? g_Menu->LoadHeroShipBitmaps() : PZ_FAIL;
}

int LoadShownItemPicture(int flag) {
    return g_Menu ? g_Menu->LoadItemPicture(flag) : PZ_FAIL;
}

void SwitchMenuPage(int page) {
    if (g_Menu)
        g_Menu->SetMenu(page, 0);
}

void ResetMenuOpenings() {
    if (!g_Menu)
        return;
    // The count is zeroed before PublishState runs, so that the published state is taken from the
    // new value.
    g_Menu->openCount = 0;
    g_Menu->PublishState();
}

// The console and the level editor for the log, the engine and the loader.
bool ConsoleMade() {
    return g_Console != nullptr;
}

void PrintConsoleLine(const char* line) {
    if (g_Console)
        g_Console->Print("%s", line);
}

// The console object itself is returned, converted implicitly to its texture base, so the pointer
// is good only as long as the console lives.
CPZTexture* ConsoleTexture() {
    return g_Console;
}

CPZTexture* EditorPanel() {
    return g_LevelEditor ? g_LevelEditor->panelTexture : nullptr;
}

void AttachEditor() {
    if (g_LevelEditor)
        g_LevelEditor->AttachLevel();
}

void DetachEditor() {
    if (g_LevelEditor)
        g_LevelEditor->DetachLevel();
}

// One row per table: its name and the first of its slots left empty (null
// or still its default), or null.
struct HookTable {
    const char* name;
    // Null means the table is complete. Any other result marks it as incomplete, and a text that
    // isn't empty names the slot.
    const char* (*emptySlot)();
};

#define VTX_NAME(table) #table
// Builds one row. The list macro applies VTX_HOOK_IF_EMPTY to the table's slots, and hookTable and
// hookDefaults give that check the same names to work with for every table. Reaching the final
// return means that no check returned first. The lambda captures nothing, which is what lets it
// convert to the plain function pointer in HookTable.
#define VTX_TABLE(table, defaults, list)                                                           \
    {                                                                                              \
        VTX_NAME(table), []() -> const char* {                                                     \
            const auto& hookTable = table;                                                         \
            const auto& hookDefaults = defaults;                                                   \
            list(VTX_HOOK_IF_EMPTY) return nullptr;                                                \
        }                                                                                          \
    }

// The order here decides which gap is reported first. A new table needs a row here as well as its
// assignments in InstallLayerHooks, or its gaps go unnoticed. The two handwritten rows are single
// pointers without a table of defaults.
const HookTable kHookTables[] = {
    VTX_TABLE(g_PlatformLogHooks, kPlatformLogHookDefaults, PLATFORM_LOG_HOOKS),
    VTX_TABLE(g_TileHooks, kTileHookDefaults, TILE_HOOKS),
    VTX_TABLE(g_LevelCollisionHooks, kLevelCollisionHookDefaults, LEVEL_COLLISION_HOOKS),
    VTX_TABLE(g_TriggerHooks, kTriggerHookDefaults, TRIGGER_HOOKS),
    VTX_TABLE(g_ConsoleHooks, kConsoleHookDefaults, CONSOLE_HOOKS),
    VTX_TABLE(g_EditorHooks, kEditorHookDefaults, EDITOR_HOOKS),
    VTX_TABLE(g_CheckPointHooks, kCheckPointHookDefaults, CHECKPOINT_HOOKS),
    {"g_ShutDownHook", []() -> const char* { return g_ShutDownHook ? nullptr : ""; }},
    VTX_TABLE(g_LevelFlowHooks, kLevelFlowHookDefaults, LEVEL_FLOW_HOOKS),
    VTX_TABLE(g_HudHooks, kHudHookDefaults, HUD_HOOKS),
    VTX_TABLE(g_MenuHooks, kMenuHookDefaults, MENU_HOOKS),
    VTX_TABLE(g_LevelMenuHooks, kLevelMenuHookDefaults, LEVEL_MENU_HOOKS),
    VTX_TABLE(g_LevelEditorHooks, kLevelEditorHookDefaults, LEVEL_EDITOR_HOOKS),
    {"g_ConsoleCommands",
     []() -> const char* {
         // The pointer is tested before its first entry is read. A command list whose first entry
         // has no name counts as empty too.
         return g_ConsoleCommands != nullptr && g_ConsoleCommands[0].name ? nullptr : "";
     }},
};

#undef VTX_TABLE
#undef VTX_NAME

} // namespace

// Only stores pointers and calls none of the hooks, so it needs no game object to exist, and a
// second run sets the same values again.
void InstallLayerHooks() {
    g_PlatformLogHooks.info = LogInfoLine;
    g_PlatformLogHooks.error = LogErrorLine;
    g_PlatformLogHooks.setLastError = SetLastError;

    g_TileHooks.findExplosionType = FindExplosionType;
    g_TileHooks.findEmitorType = FindEmitorType;
    g_TileHooks.createEmitter = CreateTileEmitter;
    g_TileHooks.updateEmitter = UpdateTileEmitter;
    g_TileHooks.deleteEmitter = DeleteTileEmitter;
    g_TileHooks.explode = ExplodeTile;
    g_TileHooks.addScore = ScoreForTile;
    g_TileHooks.moveStarters = MoveStarters;
    g_LevelCollisionHooks.collide = CollideWithLevelLayers;
    g_LevelCollisionHooks.collideSegment = CollideSegmentWithLevelLayers;
    g_TriggerHooks.find = FindTriggerByName;
    g_TriggerHooks.execute = ExecuteTriggerByIndex;
    g_TriggerHooks.executeDirect = ExecuteTriggerAtIndex;
    g_ConsoleHooks.exists = ConsoleMade;
    g_ConsoleHooks.print = PrintConsoleLine;
    g_ConsoleHooks.picture = ConsoleTexture;
    g_EditorHooks.panelTexture = EditorPanel;
    // Engine and actors end the program through the shut-down sequence.
    g_ShutDownHook = ShutDown;

    g_CheckPointHooks.heroMaxHull = HeroMaxHull;
    g_LevelFlowHooks.beginLevelEnd = BeginLevelEnd;
    g_LevelFlowHooks.tallyStatistics = TallyLevelStatistics;
    g_LevelFlowHooks.saveCheckpoint = SaveCheckpoint;
    g_HudHooks.exists = HudMade;
    g_HudHooks.drawPercentBar = DrawPercentBar;
    g_HudHooks.drawRemconTarget = DrawRemconTarget;
    g_HudHooks.drawPirateMarker = DrawPirateMarker;
    g_MenuHooks.open = OpenMenu;
    g_MenuHooks.forgetShownItem = MenuForgetItems;
    g_MenuHooks.loadItemPicture = LoadShownItemPicture;
    g_MenuHooks.playSound = PlayMenuSample;
    g_MenuHooks.texture = MenuPicture;
    g_MenuHooks.weaponSetSelected = MenuAfterWeaponSet;

    g_LevelMenuHooks.resetForLevel = ResetMenuForLevel;
    g_LevelMenuHooks.loadHeroShipBitmaps = LoadShipPictures;
    g_LevelMenuHooks.resetOpenCount = ResetMenuOpenings;
    g_LevelMenuHooks.setPage = SwitchMenuPage;
    g_LevelMenuHooks.medalSprite = MedalPictures;
    g_LevelEditorHooks.attachLevel = AttachEditor;
    g_LevelEditorHooks.detachLevel = DetachEditor;

    g_ConsoleCommands = kConsoleCommands;
}

// Returns the table's name, joined by a dot to the slot's name if there is one. If the check for
// g_HudHooks returns "exists", the result is "g_HudHooks.exists"; an unset g_ShutDownHook gives
// just "g_ShutDownHook". Null means that every listed table is filled.
const char* FindEmptyHookSlot() {
    // Static so that the returned text outlives the call. The next call that finds a gap
    // overwrites it, so a caller that wants to keep the text must copy it.
    static std::string found;
    for (const HookTable& table : kHookTables) {
        const char* slot = table.emptySlot();
        if (!slot)
            continue;
        found = table.name;
        if (slot[0])
            found = found + "." + slot;
        return found.c_str();
    }
    return nullptr;
}
