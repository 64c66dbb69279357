// The actors' hook tables: services of the layers above that actors call, the
// level flow and the HUD (the level) and the menu (the front end). The shell's
// InstallLayerHooks fills each slot; tests replace a table for their scope and
// restore it. An empty slot does nothing: no level end, no tally, no
// checkpoint save, no HUD marks, no menu (never shown, nothing waits for a
// key, page 0, no pictures, opening and sounds do nothing).
#pragma once

class CEnemy;
class CEnemyPart;
class CHero;
class CPZTexture;
class CShopItem;

struct LevelFlowHooks {
    void (*beginLevelEnd)(float delay);   // the lost-level transition
    void (*tallyStatistics)(float delay); // the won level's statistics transition
    // The checkpoint save of a hero that touched a checkpoint part at the
    // level position x, y. 0 or 0x80004005.
    int (*saveCheckpoint)(CHero* hero, int x, int y);
};
extern LevelFlowHooks g_LevelFlowHooks;

struct HudHooks {
    bool (*exists)(); // the HUD is made; the markers are asked for only then
    void (*drawPercentBar)(CEnemyPart* part);
    void (*drawRemconTarget)(CEnemy* enemy);
    void (*drawPirateMarker)(CEnemy* enemy);
};
extern HudHooks g_HudHooks;

// Sample slots of the menu that actors play.
constexpr int kMenuSoundSlots = 12;
constexpr int kMenuSoundSwitch = 1;        // MENU_SWITCH: weapon-set changes
constexpr int kMenuSoundLocationText = 9;  // HUD_LOCATION_TEXT: a typed character
constexpr int kMenuSoundLocationLine = 10; // HUD_LOCATION_LINE: a typed line
constexpr int kMenuSoundBombReady = 11;    // HUD_BOMB_READY: a magazine is full
// The menu's pictures that others draw with.
constexpr int kMenuTextureCount = 13;
constexpr int kMenuTextureHelpBar = 1; // "DATA\MENU\bgr.tga"

struct MenuHooks {
    bool (*exists)();        // the menu is made
    bool (*shown)();         // the menu is visible
    bool (*waitingForKey)(); // the controls page waits for a key
    int (*openCount)();      // openings since the level started
    void (*open)();          // opens the menu on the page the level type calls for
    CShopItem* (*shownItem)();
    void (*forgetShownItem)();
    int (*loadItemPicture)(int flag);  // reloads the picture of the shown item
    void (*playSound)(int slot);       // plays one of the menu's samples
    int (*page)();                     // the shown page
    CPZTexture* (*texture)(int index); // one of the menu's pictures, or null
};
extern MenuHooks g_MenuHooks;

void BeginLevelEndHook(float delay);
void TallyStatisticsHook(float delay);
// 0 and nothing saved while the hook is not installed.
int SaveCheckpointHook(CHero* hero, int x, int y);

bool HudExists();
void HudDrawPercentBar(CEnemyPart* part);
void HudDrawRemconTarget(CEnemy* enemy);
void HudDrawPirateMarker(CEnemy* enemy);

bool MenuExists();
bool MenuShown();
bool MenuWaitingForKey();
int MenuOpenCount();
void MenuOpen();
CShopItem* MenuShownItem();
void MenuForgetShownItem();
int MenuLoadItemPicture(int flag);
void MenuPlaySound(int slot);
int MenuPage();
CPZTexture* MenuTexture(int index);
