/*
 * Adapts the menu to the hook tables that the actor and level layers call. Each function looks up
 * g_Menu when it is called, so the hooks can be installed before the menu is made; until then
 * queries answer false, 0 or null and commands do nothing. InstallFrontendHooks writes the
 * functions into g_MenuHooks and g_LevelMenuHooks.
 */
#include "frontend/frontend_hooks.h"

#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/level/level_menu_hooks.h"

namespace {

bool Made() {
    return g_Menu != nullptr;
}

bool Shown() {
    return g_Menu && g_Menu->visibility != 0;
}

bool WaitingForKey() {
    return g_Menu && g_Menu->waitingForKey;
}

int OpenCount() {
    return g_Menu ? g_Menu->openCount : 0;
}

CShopItem* ShownItem() {
    return g_Menu ? g_Menu->shownItem : nullptr;
}

void ForgetShownItem() {
    if (g_Menu)
        g_Menu->ForgetItem(nullptr);
}

void PlayMenuSound(int slot) {
    // The slot is range-checked before it indexes the menu's samples; one outside plays nothing.
    if (g_Menu && slot >= 0 && slot < kMenuSoundSlots)
        PlaySound(g_Menu->sounds[slot], false, -1, -1);
}

int Page() {
    // 0 is also the answer without a menu; the exists hook tells the two apart.
    return g_Menu ? g_Menu->page : 0;
}

CPZTexture* Texture(int index) {
    if (!g_Menu || index < 0 || index >= kMenuTextureCount)
        return nullptr;
    return g_Menu->textures[index];
}

CPZSpriteObject* MedalSprite() {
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

int LoadHeroShipBitmaps() {
    return g_Menu ? g_Menu->LoadHeroShipBitmaps() : 0;
}

int LoadItemPicture(int flag) {
    return g_Menu ? g_Menu->LoadItemPicture(flag) : 0;
}

void SetPage(int page) {
    if (g_Menu)
        g_Menu->SetMenu(page, 0);
}

void ResetOpenCount() {
    if (g_Menu)
        g_Menu->openCount = 0;
}

} // namespace

// Overwrites only the entries named here, leaving others in both tables as they were; a repeated
// call stores the same pointers again.
void InstallFrontendHooks() {
    g_MenuHooks.exists = Made;
    g_MenuHooks.shown = Shown;
    g_MenuHooks.waitingForKey = WaitingForKey;
    g_MenuHooks.openCount = OpenCount;
    g_MenuHooks.shownItem = ShownItem;
    g_MenuHooks.forgetShownItem = ForgetShownItem;
    g_MenuHooks.playSound = PlayMenuSound;
    g_MenuHooks.open = OpenMenu;
    g_LevelMenuHooks.resetOpenCount = ResetOpenCount;
    g_LevelMenuHooks.medalSprite = MedalSprite;
    g_LevelMenuHooks.resetForLevel = ResetMenuForLevel;
    g_MenuHooks.page = Page;
    g_MenuHooks.loadItemPicture = LoadItemPicture;
    g_LevelMenuHooks.loadHeroShipBitmaps = LoadHeroShipBitmaps;
    g_LevelMenuHooks.setPage = SetPage;
    g_MenuHooks.texture = Texture;
}
