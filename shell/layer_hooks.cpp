#include "shell/layer_hooks.h"

#include "engine/engine_hooks.h"
#include "engine/log.h"
#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/actor_services.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/level_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "platform/platform_log.h"
#include "shell/shutdown.h"
#include "tools/console.h"
#include "tools/console_commands.h"
#include "tools/level_editor.h"

namespace {

// The engine's log for the platform.
void LogInfoLine(const char* message) {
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
bool MenuMade() {
    return g_Menu != nullptr;
}

bool MenuVisible() {
    return g_Menu && g_Menu->visibility != 0;
}

bool MenuWaitsForKey() {
    return g_Menu && g_Menu->waitingForKey;
}

int MenuOpenings() {
    return g_Menu ? g_Menu->openCount : 0;
}

CShopItem* MenuItemShown() {
    return g_Menu ? g_Menu->shownItem : nullptr;
}

void MenuForgetItems() {
    if (g_Menu)
        g_Menu->ForgetItem(nullptr);
}

void PlayMenuSample(int slot) {
    if (g_Menu && slot >= 0 && slot < kMenuSoundSlots)
        PlaySound(g_Menu->sounds[slot], false, -1, -1);
}

int MenuPageShown() {
    return g_Menu ? g_Menu->page : 0;
}

CPZTexture* MenuPicture(int index) {
    if (!g_Menu || index < 0 || index >= kMenuTextureCount)
        return nullptr;
    return g_Menu->textures[index];
}

CPZSpriteObject* MedalPictures() {
    return g_Menu ? g_Menu->sprites[kMenuSpriteMedals] : nullptr;
}

void OpenMenu() {
    if (g_Menu)
        g_Menu->Open();
}

void ResetMenuForLevel() {
    if (g_Menu)
        g_Menu->ResetForLevel();
}

int LoadShipPictures() {
    return g_Menu ? g_Menu->LoadHeroShipBitmaps() : 0;
}

int LoadShownItemPicture(int flag) {
    return g_Menu ? g_Menu->LoadItemPicture(flag) : 0;
}

void SwitchMenuPage(int page) {
    if (g_Menu)
        g_Menu->SetMenu(page, 0);
}

void ResetMenuOpenings() {
    if (g_Menu)
        g_Menu->openCount = 0;
}

// The menu's save, or before the menu is made the hero's profile alone.
int SaveThroughMenu(int slot, const char* name) {
    return g_Menu ? g_Menu->SaveGame(slot, name) : SaveHeroToSlot(slot, name);
}

// The console and the level editor for the log, the engine and the loader.
bool ConsoleMade() {
    return g_Console != nullptr;
}

void PrintConsoleLine(const char* line) {
    if (g_Console)
        g_Console->Print("%s", line);
}

bool ConsoleShown() {
    return g_Console && g_Console->visible;
}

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

// One row per slot: its name and whether it is filled.
struct HookSlot {
    const char* name;
    bool (*filled)();
};

#define VTX_HOOK_SLOT(table, slot)                                                                 \
    {                                                                                              \
#table "." #slot, [] { return table.slot != nullptr; }                                     \
    }

const HookSlot kHookSlots[] = {
    VTX_HOOK_SLOT(g_PlatformLogHooks, info),
    VTX_HOOK_SLOT(g_PlatformLogHooks, error),
    VTX_HOOK_SLOT(g_PlatformLogHooks, setLastError),
    VTX_HOOK_SLOT(g_TileHooks, findExplosionType),
    VTX_HOOK_SLOT(g_TileHooks, findEmitorType),
    VTX_HOOK_SLOT(g_TileHooks, createEmitter),
    VTX_HOOK_SLOT(g_TileHooks, updateEmitter),
    VTX_HOOK_SLOT(g_TileHooks, deleteEmitter),
    VTX_HOOK_SLOT(g_TileHooks, explode),
    VTX_HOOK_SLOT(g_TileHooks, addScore),
    VTX_HOOK_SLOT(g_TileHooks, moveStarters),
    VTX_HOOK_SLOT(g_LevelCollisionHooks, collide),
    VTX_HOOK_SLOT(g_LevelCollisionHooks, collideSegment),
    VTX_HOOK_SLOT(g_TriggerHooks, find),
    VTX_HOOK_SLOT(g_TriggerHooks, execute),
    VTX_HOOK_SLOT(g_TriggerHooks, executeDirect),
    VTX_HOOK_SLOT(g_ConsoleHooks, exists),
    VTX_HOOK_SLOT(g_ConsoleHooks, print),
    VTX_HOOK_SLOT(g_ConsoleHooks, visible),
    VTX_HOOK_SLOT(g_ConsoleHooks, picture),
    VTX_HOOK_SLOT(g_EditorHooks, panelTexture),
    {"g_ShutDownHook", [] { return g_ShutDownHook != nullptr; }},
    VTX_HOOK_SLOT(g_LevelFlowHooks, beginLevelEnd),
    VTX_HOOK_SLOT(g_LevelFlowHooks, tallyStatistics),
    VTX_HOOK_SLOT(g_LevelFlowHooks, saveCheckpoint),
    VTX_HOOK_SLOT(g_HudHooks, exists),
    VTX_HOOK_SLOT(g_HudHooks, drawPercentBar),
    VTX_HOOK_SLOT(g_HudHooks, drawRemconTarget),
    VTX_HOOK_SLOT(g_HudHooks, drawPirateMarker),
    VTX_HOOK_SLOT(g_MenuHooks, exists),
    VTX_HOOK_SLOT(g_MenuHooks, shown),
    VTX_HOOK_SLOT(g_MenuHooks, waitingForKey),
    VTX_HOOK_SLOT(g_MenuHooks, openCount),
    VTX_HOOK_SLOT(g_MenuHooks, open),
    VTX_HOOK_SLOT(g_MenuHooks, shownItem),
    VTX_HOOK_SLOT(g_MenuHooks, forgetShownItem),
    VTX_HOOK_SLOT(g_MenuHooks, loadItemPicture),
    VTX_HOOK_SLOT(g_MenuHooks, playSound),
    VTX_HOOK_SLOT(g_MenuHooks, page),
    VTX_HOOK_SLOT(g_MenuHooks, texture),
    VTX_HOOK_SLOT(g_LevelMenuHooks, resetForLevel),
    VTX_HOOK_SLOT(g_LevelMenuHooks, loadHeroShipBitmaps),
    VTX_HOOK_SLOT(g_LevelMenuHooks, resetOpenCount),
    VTX_HOOK_SLOT(g_LevelMenuHooks, setPage),
    VTX_HOOK_SLOT(g_LevelMenuHooks, saveGame),
    VTX_HOOK_SLOT(g_LevelMenuHooks, medalSprite),
    VTX_HOOK_SLOT(g_LevelEditorHooks, attachLevel),
    VTX_HOOK_SLOT(g_LevelEditorHooks, detachLevel),
    {"g_ConsoleCommands", [] { return g_ConsoleCommands != nullptr && g_ConsoleCommands[0].name; }},
};

#undef VTX_HOOK_SLOT

// A slot added to a table needs its row above.
constexpr size_t kSlot = sizeof(void (*)());
static_assert(sizeof(PlatformLogHooks) == 3 * kSlot);
static_assert(sizeof(TileHooks) == 8 * kSlot);
static_assert(sizeof(LevelCollisionHooks) == 2 * kSlot);
static_assert(sizeof(TriggerHooks) == 3 * kSlot);
static_assert(sizeof(ConsoleHooks) == 4 * kSlot);
static_assert(sizeof(EditorHooks) == 1 * kSlot);
static_assert(sizeof(LevelFlowHooks) == 3 * kSlot);
static_assert(sizeof(HudHooks) == 4 * kSlot);
static_assert(sizeof(MenuHooks) == 11 * kSlot);
static_assert(sizeof(LevelMenuHooks) == 6 * kSlot);
static_assert(sizeof(LevelEditorHooks) == 2 * kSlot);

} // namespace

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
    g_ConsoleHooks.visible = ConsoleShown;
    g_ConsoleHooks.picture = ConsoleTexture;
    g_EditorHooks.panelTexture = EditorPanel;
    // Engine and actors end the program through the shut-down sequence.
    g_ShutDownHook = ShutDown;

    g_LevelFlowHooks.beginLevelEnd = BeginLevelEnd;
    g_LevelFlowHooks.tallyStatistics = TallyLevelStatistics;
    g_LevelFlowHooks.saveCheckpoint = SaveCheckpoint;
    g_HudHooks.exists = HudMade;
    g_HudHooks.drawPercentBar = DrawPercentBar;
    g_HudHooks.drawRemconTarget = DrawRemconTarget;
    g_HudHooks.drawPirateMarker = DrawPirateMarker;
    g_MenuHooks.exists = MenuMade;
    g_MenuHooks.shown = MenuVisible;
    g_MenuHooks.waitingForKey = MenuWaitsForKey;
    g_MenuHooks.openCount = MenuOpenings;
    g_MenuHooks.open = OpenMenu;
    g_MenuHooks.shownItem = MenuItemShown;
    g_MenuHooks.forgetShownItem = MenuForgetItems;
    g_MenuHooks.loadItemPicture = LoadShownItemPicture;
    g_MenuHooks.playSound = PlayMenuSample;
    g_MenuHooks.page = MenuPageShown;
    g_MenuHooks.texture = MenuPicture;

    g_LevelMenuHooks.resetForLevel = ResetMenuForLevel;
    g_LevelMenuHooks.loadHeroShipBitmaps = LoadShipPictures;
    g_LevelMenuHooks.resetOpenCount = ResetMenuOpenings;
    g_LevelMenuHooks.setPage = SwitchMenuPage;
    g_LevelMenuHooks.saveGame = SaveThroughMenu;
    g_LevelMenuHooks.medalSprite = MedalPictures;
    g_LevelEditorHooks.attachLevel = AttachEditor;
    g_LevelEditorHooks.detachLevel = DetachEditor;

    g_ConsoleCommands = kConsoleCommands;
}

const char* FindEmptyHookSlot() {
    for (const HookSlot& slot : kHookSlots)
        if (!slot.filled())
            return slot.name;
    return nullptr;
}
