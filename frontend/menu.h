// The menu object: the front-end's pages, shop and cargo bay. Declared here
// with what the hero's equipment and flight use of it.
#pragma once

#include "game/actors/actor_hooks.h" // the menu sample slots

class CPZTexture;
class CShopItem;

class CMenu {
public:
    // Loads the menu's pictures, sounds and pages. 0 or 0x80004005.
    int Init();
    // Opens the menu on the page the level type calls for.
    void Open();
    // Starts closing the menu.
    void Close();
    // One frame of the menu: its page, panels and the HUD under it.
    void Draw();
    // Switches to page (0..15).
    void SetMenu(int page);
    // Saves the game to slot 0..9 under name. 0 or 0x80004005.
    int SaveGame(int slot, const char* name);
    // The name shown in the summary of save slot 0..9 ("" when none).
    const char* SlotName(int slot) const;
    // The ATARIX terminal is out (open or showing a result).
    bool AtarixRunning() const;
    // Reloads the picture of the shown item.
    int LoadItemPicture(int flag);
    // Loads the big hangar pictures of the hero's ship model.
    int LoadHeroShipBitmaps();
    // Forgets the shown items and restarts the shop keeper's lines and the
    // shop's scrolls for a new level.
    void ResetForLevel();

    CShopItem* shownItem = nullptr; // not owned
    int waitingForKey = 0;          // the controls page waits for a key
    int sounds[kMenuSoundSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int openCount = 0;  // openings since the level started
    int visibility = 0; // 0 hidden: the remote control and slow time work only then
    int page = 0;       // the shown page, 0..15
    CPZTexture* textures[kMenuTextureCount] = {}; // owned; null until loaded
    int returnPage = 0; // where the item page goes back to
    CShopItem* cargoItem = nullptr; // first item of the cargo bay's view; not owned
};

extern CMenu* g_Menu; // null until start-up made the menu
