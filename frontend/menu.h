// The menu object: the front-end's sixteen pages, the hangar's panels, the
// shop and the cargo bay, in one flat immediate-mode object. Every frame in
// which it is visible CMenu::Draw slides its panel, runs the shown page (hit
// tests, drawing and reactions in one pass) and draws the help line and the
// cursor. Members are defined in menu.cpp (object, resources, page switch),
// menu_draw.cpp (the frame, navigation, clicks, hotkeys, confirm handler)
// and the sources of the pages and panels, named after their topic.
//
// What a level load makes for the menu (shop keeper faces and texts, the ten
// save-slot summaries, the save, load and new-game picture items) is owned
// by the level layer (g_LevelMenuData, game/level/level_menu_data.h); the
// menu reads it there.
#pragma once

#include <string>
#include <vector>

#include "engine/external_text.h"    // TextArg
#include "game/actors/actor_hooks.h" // the menu sample slots and picture count
#include "game/actors/hero.h"        // kHeroMedals

class CAtarix;
class CCursor;
class CHero;
class CHeroModel;
class CMenuButton;
class CPZSpriteObject;
class CPZString;
class CPZTexture;
class CSaveGameInfo;
class CShopItem;
class CShopItemType;
template <class T> class CPZArray;

// Pages (CMenu::page, CMenu::SetMenu).
enum MenuPage {
    kPageMain = 0,        // title level: text buttons
    kPageHangar = 1,      // hangar level: text buttons and the hangar panels
    kPageItem = 2,        // item panel and action row (ATARIX on a crackable item)
    kPageSaveSlots = 3,   // the slot list
    kPageSaveConfirm = 4, // save picture, name entry
    kPageLoadConfirm = 5, // load picture
    kPageShop = 6,        // shop list of one tab, shop keeper and TV
    kPageOptions = 7,
    kPagePause = 8, // mission: text buttons
    kPageConfirm = 9,
    kPageNewGame = 10,
    kPageSkip = 11, // a level the player may skip: text buttons
    kPageControls = 12,
    kPageOnlineLogin = 13,
    kPageOnlineSaved = 14,
    kPageOnlineError = 15,
};
constexpr int kMenuPageCount = 16;

// Which family of pages the menu serves (CMenu::context).
enum MenuContext {
    kMenuContextHangar = 0,
    kMenuContextMission = 1,
    kMenuContextTitle = 2, // title or skip level
};

// Visibility (CMenu::visibility); anything but hidden counts as visible.
enum MenuVisibility {
    kMenuHidden = 0,
    kMenuOpening = 1, // the panel slides in
    kMenuOpen = 2,
    kMenuClosing = 3, // the panel slides out
};

// Codes of the action row's slots (CMenu::actions).
enum MenuAction {
    kActionNone = 0,
    kActionBuy = 1,           // BTN_BUY, BTN_CHANGE for a ship
    kActionSell = 2,          // BTN_SELL: the item's own price
    kActionRemove = 3,        // BTN_REMOVE: out of the current weapon set
    kActionBack = 4,          // BTN_BACK
    kActionLoad = 5,          // BTN_LOAD: game-flow command 3
    kActionSave = 6,          // BTN_SAVE: the confirm handler
    kActionBribe = 7,         // BTN_BRIBE: a random price within 50 percent
    kActionExtradite = 8,     // BTN_EXTRADITE: as sell
    kActionDevice = 9,        // a device's level control: back, then the ship pictures
    kActionYes = 10,          // BTN_YES: the confirm handler
    kActionNo = 11,           // BTN_NO: back
    kActionGo = 12,           // BTN_GO: the confirm handler
    kActionDefault = 13,      // BTN_DEFAULT: the default controls
    kActionSaveControls = 14, // BTN_SAVE: the confirm handler
};
constexpr int kMenuActionSlots = 5;

// Sound slots (CMenu::sounds), looked up by name by CMenu::Init; see also
// the slots that actors play (game/actors/actor_hooks.h).
constexpr int kMenuSoundMove = 0;    // MENU_MOVE: opening and closing
constexpr int kMenuSoundUpgrade = 2; // MENU_UPGRADE: moving and uninstalling items
constexpr int kMenuSoundItem = 3;    // MENU_ITEM: switches to the item-like pages
constexpr int kMenuSoundMoney = 4;   // MENU_MONEY: buying and selling
constexpr int kMenuSoundSelect = 5;  // MENU_SELECT: a new button or action slot
constexpr int kMenuSoundYesNo = 6;   // MENU_YES_NO: the confirm dialog
constexpr int kMenuSoundLevel = 7;   // MENU_UPGRADE: item level changes
constexpr int kMenuSoundPreview = 8; // WEAPON_MACHINE_0: the options page's volume preview
// The names of the twelve slots, in slot order.
extern const char* const kMenuSoundNames[kMenuSoundSlots];

// Pictures (CMenu::textures), all under "DATA\MENU\".
enum MenuTexture {
    kMenuTexturePanel = 0, // "menubgr.jpg": the panel; its width is the panel width
    // 1 kMenuTextureHelpBar "bgr.tga": the help bar and GUI sheet (actor_hooks.h)
    kMenuTextureTvNoise = 2,    // "TvNoise.tga"
    kMenuTextureCargoBay1 = 3,  // "cargobay1.jpg"
    kMenuTextureCargoBay2 = 4,  // "cargobay2.jpg"
    kMenuTextureLogo = 5,       // "logo_top.jpg"
    kMenuTextureLevelMeter = 6, // "LevelMeter.bmp"
    kMenuTextureSliderBack = 7, // "sliderbgr.bmp"
    kMenuTextureSlider = 8,     // "slider.bmp"
    kMenuTextureShopFace = 9,   // "face_busta.tga"
    kMenuTextureNoFace = 10,    // "noface.bmp"
    kMenuTextureTvFrame = 11,   // "TvFrame.tga"
    kMenuTextureTv = 12,        // "Tv2.bmp"
};
extern const char* const kMenuTextureFiles[kMenuTextureCount];

// Sprite sheets (CMenu::sprites), all under "DATA\MENU\".
enum MenuSprite {
    kMenuSpriteTabs = 0,        // "Tabs.bmp", 4 x 2 cells
    kMenuSpriteRemove = 1,      // "Remove.bmp", 2 frames
    kMenuSpriteCargoArrows = 2, // "CargoArr.bmp", 2
    kMenuSpritePower = 3,       // "power.bmp"
    kMenuSpritePowerFlare = 4,  // "power_flare.bmp", additive
    kMenuSpriteHeat = 5,        // "heat.bmp", 15, additive
    kMenuSpriteSpeed = 6,       // "speed.bmp", additive
    kMenuSpriteArrows = 7,      // "Arrows.bmp", 2
    kMenuSpriteShopSlider = 8,  // "shopslider.bmp"
    kMenuSpriteWeaponSets = 9,  // "wset.bmp", 10 frames of 34 x 30
    kMenuSpriteCheckbox = 10,   // "checkbox.bmp", 2
    kMenuSpriteTestButton = 11, // "test_button.tga"
    kMenuSpriteMedals = 12,     // "medals.bmp", 3 x 48 cells: medal m in m and 120 + m
    kMenuSpriteNew = 13,        // "new.tga"
};
constexpr int kMenuSpriteCount = 14;

constexpr int kMenuItemIconSheets = 3; // "icon_0.jpg".."icon_2.jpg", 144 frames of 40 x 40
constexpr int kMenuDialogLines = 3;
constexpr int kMenuHelpSize = 128;
constexpr int kMenuMessageSize = 256;
constexpr int kMenuNameSize = 32;
constexpr int kMenuShopRows = 7;
constexpr int kMenuCargoRows = 11;
constexpr int kMenuWeaponSlots = 16;
constexpr int kMenuDeviceCells = 21;
constexpr int kMenuRowGlows = 10;

struct MenuActionButton;
struct MenuWeaponSlot;
struct MenuLevelControl;

class CMenu {
public:
    // Everything zero or empty; visible (2), cargo bay at -400, help bar at
    // the screen height, help colour (255, 255, 100), TV zoom 1; the saved
    // online player name when there is one.
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // --- object, resources, page switch (menu.cpp) ---

    // Loads the menu's pictures, texts and sounds and builds the shop
    // stock; then hidden on the hangar page. 0, or 0x80004005 at the first
    // failure (what was loaded is kept).
    int Init();
    // Frees what the menu owns; every pointer null.
    void Release();
    // Opens the menu on the page the level type calls for and freezes the game.
    void Open();
    // Starts closing the menu: saves the options, clears the key latches.
    void Close();
    // Switches to page (0..15); subTab picks the shop tab (page 6) or the
    // item's context (page 2: 1 shop, 2 the hero's, 3 a device, 4 a bounty).
    // Only offered pages are built (see PageOffered).
    void SetMenu(int page, int subTab = 0);
    // Appends a text button; null when there is no button list.
    CMenuButton* AddButton(const char* text, const char* help, bool backFlag);
    // Forgets the shown items and restarts the shop keeper's lines and the
    // shop's scrolls for a new level.
    void ResetForLevel();
    // The cargo rows' glows to 0.
    void ResetCargo();
    // Ends a wait of the controls page for a key as Escape does: the waiting
    // control gets its old binding back. Leaving the controls page and
    // closing the menu end it.
    void EndKeyWait();
    // The page is built and reachable in this game: its buttons are made
    // and its hotkeys act.
    static bool PageOffered(int page);

    // --- the frame (menu_draw.cpp) ---

    // One frame of the menu: hotkeys, hangar panels, the panel with the
    // shown page, the help line, the HUD and the cursor.
    void Draw();
    // Slides the panel and the help bar, draws the panel, runs the page,
    // then the hangar tab strip.
    void UpdatePage();
    // Text button navigation and activation, the shown page's content and
    // action row, the clicks of the button pages.
    void ProcessPage();
    // The page hotkeys; none on page 4, with the console open or while the
    // controls page waits for a key.
    void ProcessHotkeys();
    // The confirm handler of the action row (codes 6, 10, 12, 14).
    void OnConfirm();
    // Continue Last: loads the slot of the last save as LoadSaveSlot does;
    // nothing without one.
    void ContinueLast();
    // Sets this frame's help line: the bundle text with its placeholders
    // ("%s", "%i", "%d", "%%") filled from args; a text whose placeholders
    // do not match the kinds of args is shown unfilled. Null or empty
    // clears the line.
    void SetCursorText(const char* format, std::initializer_list<TextArg> args = {});
    // Shows a red message line for a few seconds above the help bar (failed
    // saves, refused loads); args as for SetCursorText.
    void ShowMessage(const char* format, std::initializer_list<TextArg> args = {});

    // --- save-slot pages ---

    // Saves the hero to slot 0..9 under name, updates the slot's summary
    // (and for slots 1..9 the last save), then shows the hangar page. 0, or
    // 0x80004005: the old file and the summary stay, the page stays and the
    // red message line says so.
    int SaveGame(int slot, const char* name);
    // The name shown in the summary of save slot 0..9 ("" when none).
    const char* SlotName(int slot) const;
    // Loads slot 0..9 (game-flow command 3) and closes the menu once the slot
    // was accepted; a refused slot leaves the menu as it is and shows why.
    // 0 or 0x80004005.
    int LoadSaveSlot(int slot);
    // Picks a slot's summary for the confirm page of the slot list's mode
    // (page 5 loading, page 4 saving) with its title in the name field.
    void PickSaveSlot(int slot);
    void DoSaveSlotList();              // page 3
    void DrawSaveSlotPanel(int active); // pages 4 (active 1) and 5 (0)
    void DrawCashPanel();               // the hero's cash, pages 2 and 6

    // --- online score pages ---

    void DrawOnlineLogin(int active); // page 13
    void DrawOnlineSaved();           // page 14
    void DrawOnlineError();           // page 15
    // The login page's Save: with a name and a password, the name is kept in
    // the name file and the hero's score submitted (the frame waits); then
    // page 14 with the rank or page 15 with the error's text.
    void SubmitOnlineScore();
    // The error page's lines: a rest longer than 20 characters breaks at
    // its first blank from the 21st character on.
    static std::vector<std::string> OnlineErrorLines(const char* text);

    // --- widgets and the new-game page ---

    // Slider id 0..3 at y over 0..max; value is read and written. The drag
    // flag of the id after this frame.
    int DoSlider(int id, int y, int max, int& value);
    void DoEditField(int kind, bool active, bool masked);
    // MENU_DIFFICULTY_0 + difficulty (0..9, larger as 9); null without the text.
    static const char* GetDifficultyName(int difficulty);
    void StepHeroFace(int step);
    void DoNewGamePage(); // page 10

    // --- options, controls and confirm pages ---

    void DoOptionsPage();  // page 7
    void DoControlsPage(); // page 12
    // Fills the dialog for kind 1 (quit) or 2 (end the campaign), page 9.
    void OpenConfirmDialog(int kind);
    void DoConfirmPage(); // page 9

    // --- cargo bay and weapon slots ---

    // 1 fits, 0 does not, 2 no weapon.
    static int CanInstallInSlot(const CShopItem* item, int slotKind);
    void DrawItemLevelGauge(const CShopItem* item);
    void DrawSelectionFrame(int x, int y, int w, int h);
    void DoCargoBay();
    void DoWeaponSlots();
    void MoveItem(CShopItem* item, CShopItem* target, bool toSlot, int slotIndex);
    void UninstallItem(CShopItem* item);
    void AllToCargo();

    // --- devices and ship model ---

    // Loads the big hangar pictures of the hero's ship model. 0 or 0x80004005.
    int LoadHeroShipBitmaps();
    int LoadShipNosePicture();
    int LoadShipEnginePicture();
    void ChangeShipModel(CHeroModel* model);
    void DrawHeroShip();
    void DoDevicesPanel();

    // --- weapon sets, hangar tabs and status panels ---

    void DoWeaponSets();
    void DoHangarTabs(float x, float y);
    void ShowHudHelp();
    void DrawShopKeeper();
    void DrawDiodes();
    void DrawLogoStrip();
    void DoWeaponTestButton();

    // --- shop list ---

    void DoShopPage(); // page 6
    void DoShopScrollBar(int visibleCount);
    // Reloads the TV picture of the shown item; flag restarts its zoom.
    // 0 or 0x80004005.
    int LoadItemPicture(int flag);

    // --- item page and hangar actions ---

    void DoItemPanel();
    void DoActionRow();
    void DrawPanelShade(int top);
    void DrawSeparator(int y);
    int GetUpgradePrice(const CShopItem* item) const;
    int GetDowngradeRefund(const CShopItem* item) const;
    int SetItemLevel(int newLevel, CShopItem* item, bool refresh, int soundSlot);
    CShopItem* BuyItem(CShopItem* stockItem);
    void SellItem(CShopItem* item, float spread);
    void RevealNewestCargoItem();
    int LoadShipPicture();
    void ShowPriceWarning(int kind, int price);
    void ShowBuyHelp(const CShopItem* item, bool installFlag);
    void ShowSellHelp(const CShopItem* item);

    // --- ATARIX terminal ---

    // The ATARIX terminal is out (open or showing a result).
    bool AtarixRunning() const;
    // Drops every pointer of the menu to item (shown, cargo view start, under
    // crack) and ends a manual crack on it, before the item is deleted; null
    // stands for every inventory item (the inventory was emptied).
    void ForgetItem(const CShopItem* item);
    // Writes what the layers below read of the menu (visibility as the
    // kCatchMenu bit and menuOpen, the ATARIX terminal as kCatchAtarix, page,
    // openings, the key wait, the shown item) into
    // g_FrontEnd (game/state/frontend_state.h) while this is g_Menu. Every
    // function that changes those fields ends with it; code that sets one
    // directly calls it.
    void PublishState();
    // A manual crack of the ATARIX terminal runs (its row is 0 or more).
    bool AtarixManualCrack() const;

    // --- item statistics and hero profile ---

    void DrawItemStats();
    void DrawProfile();

    // --- shop, item page and panels: predicates and animation state ---

    // The stock item is listed: g_ShopShowAll, or its bonus offer is open
    // and its shop level reached.
    static bool ShopItemVisible(const CShopItem* item);
    // The number of thresholds n * n * 1,000,000 (n = 1..10) that score reaches.
    static int GetHeroRank(int score);
    float statsFlarePhase = 0.0f; // the power units' pulse, shared by all items
    float heatUnitTimer[7] = {};  // per heat unit (a weapon has up to 7): seconds to its next frame
    int heatUnitFrame[7] = {};

    // === resources (owned unless said otherwise) ===

    CPZTexture* textures[kMenuTextureCount] = {};    // MenuTexture; null until loaded
    CPZSpriteObject* sprites[kMenuSpriteCount] = {}; // MenuSprite
    CPZTexture* itemFrame = nullptr;                 // "ItemFrame.bmp"
    CPZTexture* activeFrame = nullptr;               // "active_frame.tga"
    CPZTexture* itemTop = nullptr;                   // "Item_top.jpg"
    CPZTexture* modelPictures[3] = {}; // the hangar ship: body, nose, engine; made on need
    CPZTexture* iconLevel = nullptr;   // "IconLevel.bmp"
    CPZTexture* tvPicture = nullptr;   // the TV picture of the shown item
    CPZTexture* diode = nullptr;       // "diode.bmp"
    // The shop keeper faces: g_LevelMenuData.shopFaces (level layer).
    CPZArray<CShopItem>* shopList =
        nullptr; // the shown tab's stock: one of the next three, not owned
    CPZArray<CShopItem>* shopWeapons = nullptr;     // tab 0: item types 1..3
    CPZArray<CShopItem>* shopOrdnance = nullptr;    // tab 1: types 4, 5
    CPZArray<CShopItem>* shopShips = nullptr;       // tab 2: type 8
    CPZArray<CPZSpriteObject>* itemIcons = nullptr; // kMenuItemIconSheets sheets
    CPZSpriteObject* heroFaces = nullptr;           // "hero_faces.jpg", 35 frames of 47 x 73
    CPZSpriteObject* faceArrows = nullptr;          // "face_arrows.tga", 2 frames
    CPZSpriteObject* levelButtons = nullptr;        // "LevelButts.bmp", 4 frames of 29 x 26

    // === items (not owned) ===

    CShopItem* shownItem = nullptr; // the item of the item, save, load and new-game pages
    CShopItem* crackItem = nullptr; // the cargo item handed to the ATARIX terminal
    CShopItem* cargoItem = nullptr; // first item of the cargo bay's view
    // The save, load and new-game picture items: g_LevelMenuData.menuItemSave,
    // menuItemLoad, menuItemNewGame (level layer).
    CAtarix* atarix = nullptr;        // owned
    CHeroModel* modelState = nullptr; // the pending ship model after a purchase

    // === texts ===

    char tvPictureName[1024] = {};           // the file of the TV picture now loaded
    char saveName[kMenuNameSize] = {};       // typed on the save confirm page
    char onlineName[kMenuNameSize] = {};     // at most 29 characters typed
    char onlinePassword[kMenuNameSize] = {}; // never stored
    char onlineError[kMenuMessageSize] = {}; // the last failed submission
    int onlineRank = 0;                      // the last submission's rank

    // === panels and pages ===

    int cargoSlide = 0;    // cargo bay: 1 in, -1 out, 0 still
    int panelSlide = 0;    // menu panel: -1 sliding in, 0 still, 1 sliding out
    int shopFaceIndex = 0; // index into the shop faces
    int loadMode = 0;      // save slots page: 1 load, 0 save
    int sliderDrag[4] = {};
    int waitingForKey = 0;  // the controls page waits for a key
    int keyWaitSlot = -1;   // the control (g_Controls index) that waits, -1 none
    int keyWaitOldCode = 0; // the binding it had when the wait began
    int sounds[kMenuSoundSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float helpAlpha = 0.0f;                       // 0..255
    float cargoOffset = 0.0f;                     // the all-to-cargo button's glow
    float lastCursorX = 0.0f, lastCursorY = 0.0f; // the cursor of the previous frame
    int helpState = 0;                            // 1 a help text was set this frame, -1 not
    int shopTab = 0;                              // 0..2
    int shopScroll = 0;                           // of the shown tab
    int tabScroll[3] = {};                        // kept per tab
    int noiseMirror = 0;                          // shop keeper's noise: mirror mode 0, 2 or 4
    int priceHint = 0; // item panel's price line, 0..5; cleared each frame
    float testButtonGlow = 0.0f;
    float noiseTimer = 0.0f; // 0.1 after Init
    int noiseState = 0;      // 0 idle, 1 rising, -1 falling
    int diodes[3] = {};      // 0 or 1, random after Init
    int activeSlider = 0;    // the slider that took the mouse this frame, -1 none
    float diodeTimer = 0.0f;
    float noiseAlpha = 0.0f;
    int modelSlide = 0;       // hangar ship picture: 1 in, -1 out, 0 still
    float modelPos = 0.0f;    // its alpha, 0..255
    float dialogAlpha = 0.0f; // confirm dialog's text
    float shopArrowGlow[2] = {};
    float weaponSetGlow[5] = {};
    int openCount = 0;   // openings since the level started
    int panelFade = 0;   // 0..255: how far the panel has slid in
    int context = 0;     // MenuContext
    int selected = 0;    // the selected text button
    int actionFocus = 0; // the focused action slot
    int confirmKind = 0; // 1 quit the game, 2 end the campaign
    int dialogLineCount = 0;
    int scanActive = 0; // shop keeper's scan line
    float scanY = 0.0f; // 29 after Init
    float scanTimer = 0.0f;
    float scanRow = 0.0f;                   // its source row
    int rowNoiseSource[kMenuShopRows] = {}; // shop list rows' noise
    float rowNoiseBand[kMenuShopRows] = {}; // 0 or 1
    float rowNoiseY[kMenuShopRows] = {};    // 29 after Init
    float rowNoiseTimer[kMenuShopRows] = {};
    float deviceGlow[kMenuDeviceCells] = {};
    float rowGlow[kMenuRowGlows] = {}; // list rows; entry 0 also the text field's caret phase
    // The ten save-slot summaries: g_LevelMenuData.saveSlots (level layer).
    CSaveGameInfo* selectedSave = nullptr; // picked on page 3; not owned
    float cargoArrowGlow[2] = {};
    float cargoCells[kMenuCargoRows] = {}; // 0..40
    int actions[kMenuActionSlots] = {};    // MenuAction
    int actionEnabled[kMenuActionSlots] = {};
    float actionGlow[kMenuActionSlots] = {};
    float slotGlow[kMenuWeaponSlots] = {};
    int dropItem = 0;         // the weapon slot whose item was picked
    float typingTimer = 0.0f; // shop keeper's lines: 0.5 at each level start
    int typingLine = 0;
    int typingChars = 0;
    unsigned char clickFree = 0; // no action slot took this frame's click
    float tvZoomX = 1.0f, tvZoomY = 1.0f;
    float upgradeGlow = 0.0f, downgradeGlow = 0.0f; // item panel's level buttons
    int soundChannel = 0;                           // the looping volume preview, 0 none
    int lastSave = 0;                               // slot of the last save, 0..9; 0 none
    char helpText[kMenuHelpSize] = {};
    unsigned short helpColour[3] = {255, 255, 100};
    char messageText[kMenuMessageSize] = {}; // the red message line
    float messageTimer = 0.0f;               // seconds it stays
    int visibility = 2;                      // MenuVisibility
    int page = 0;                            // the shown page, 0..15
    int returnPage = 0;                      // backPage: where Back (and the item page) goes
    float cargoPos = -400.0f;  // cargo bay's x; minus the width of "cargobay1.jpg" after Init
    float panelX = 0.0f;       // the panel's left edge: W hidden, W - P open
    float helpBarY = 0.0f;     // the help bar's top: H hidden, H - 16 open
    CCursor* cursor = nullptr; // owned: "DATA\GUI\CursNorm.bmp", 3 frames
    CHero* hero = nullptr;     // g_Heroes entry 0, set by Init
    CPZArray<CMenuButton>* buttons = nullptr; // the shown page's text buttons
    // The shop keeper's five lines: g_LevelMenuData.shopTexts (level layer).
    CPZString* dialogLines[kMenuDialogLines] = {}; // owned
    const char* medalTexts[kHeroMedals] = {};      // MEDAL_DESC_SHORT_0..23, the bundle's

private:
    // --- steps of Init (menu_init.cpp): 0 or 0x80004005 ---
    int LoadMedalTexts();
    int LoadPanelPictures();
    int LoadItemSheets();
    void SetStartValues();
    void FillShopStock();
    void ReadLastSave();

    // --- steps of the devices panel (menu_ship.cpp) ---
    static void PlaceDeviceCell(int count, int cell, int& x, int& y);
    void ActOnDeviceCell(int device, CShopItem* item);
    void DrawDeviceCell(CShopItem* item, int x, int y, float glow, bool owned, int frame);

    // --- steps of the save slot list (menu_save.cpp) ---
    bool PickSlotByKey();
    bool ActOnSaveSlotRow(int slot, bool ctrl);
    void DrawSaveSlotRow(int slot, int left, int top, float glow);

    // --- steps of the text fields (menu_widgets.cpp) ---
    char* EditFieldText(int kind, int& size, const char*& label);
    void DrawEditFieldText(const char* text, int top, bool masked);
    void DrawEditCaret(int x, int y);
    // Every key typed since the last frame, into text of size bytes.
    void TypeIntoField(char* text, int size, int maxLength);

    // --- steps of the shop keeper (menu_hangar.cpp) ---
    void DrawShopFace(int top);
    void RunFaceNoise(int top);
    void RunFaceScanLine(int top);
    void TypeShopTexts();

    // --- steps of the shop page (menu_shop.cpp) ---
    void DrawShopRowIcon(const CShopItem* item, int row, int y);
    bool ActOnShopRow(CShopItem* item, int row, int y, int cash);
    void DrawShopRowTexts(const CShopItem* item, int row, int y, int cash);
    void RunShopRowNoise(int row, int y);
    void DoShopScrollTrack(int count, int top);
    void DoShopUpArrow();
    void DoShopDownArrow(int count, int top);
    void DrawShopArrow(int x, int y, uint32_t colour, float glow, int flip);

    // --- steps of the frame and the hotkeys (menu_draw.cpp) ---
    int ChooseButtonByKeys();
    void DoPageButtons(int& chosen);
    void ActOnPageButton(int role);
    void DoPageContent();
    void DoDeveloperShopKey();
    void DoOptionsKeys();
    // typing: a field of the page takes the letters (no letter key acts).
    void DoHangarKeys(bool typing);
    void StepHangarTab(bool back);
    void DoHangarPageLetters();
    void DoMissionKeys(bool typing);
    void DoTitleKeys();
    void DoItemLevelKeys();

    // --- steps of the page switch (menu_switch.cpp) ---
    void LogPageSwitch(int newPage, int subTab) const;
    void LeavePage(int oldPage);
    void BuildPage(int newPage, int subTab);
    void BuildItemPage(int subTab);
    void BuildSlotConfirmPage(bool saving);
    void BuildShopPage(int subTab);
    void BuildNewGamePage();
    void EnterPage(int newPage, int oldPage);
    int BasePage() const;

    // --- steps of the cargo bay and the weapon slots (menu_cargo.cpp) ---
    void GoBackFromCargo();
    void SlideCargoBay();
    void FindCargoEnds(CShopItem*& first, CShopItem*& last) const;
    void ScrollCargo(int dir);
    void DoCargoArrows(CShopItem* first, CShopItem* last);
    bool DoCargoRows(int& rows, bool& anyHovered);
    bool ActOnCargoRow(CShopItem* item, int row, bool& anyHovered);
    void PickCargoItem(CShopItem* item);
    void DrawCargoRow(CShopItem* item, int row, float x);
    void DoCargoDropCell(int row, bool anyHovered);
    void DoRemoveAllButton();
    bool DoWeaponSlot(const MenuWeaponSlot& slot);
    int ShowWeaponSlotHelp(const MenuWeaponSlot& slot, bool sellKey);
    void MoveIntoWeaponSlot(const MenuWeaponSlot& slot);
    void BuyIntoWeaponSlot(const MenuWeaponSlot& slot);
    void DrawWeaponSlot(const MenuWeaponSlot& slot, uint32_t pulse);
    void DrawWeaponSlotIcon(const MenuWeaponSlot& slot, CPZSpriteObject* icons, int frame);
    void DrawWeaponSlotLabel(const MenuWeaponSlot& slot);

    // --- steps of the item panel (menu_item_page.cpp) ---
    void DrawTvPicture();
    void ShowItemIconHelp(const CShopItem* item);
    void DrawItemTitle(const CShopItem* item);
    // The level meter and buttons of an item bought once with levels.
    void DoLevelControl(CShopItem* item, int upgradePrice, bool tooPoor);
    void DrawLevelMeter(int level, int levels);
    void RefuseLevelChange();
    void RepaintShip();
    void DrawLevelButton(int y, int frame, float glow, uint32_t plain, bool red);
    void DoUpgradeButton(const MenuLevelControl& control);
    void ShowCurrentLevelHelp(const MenuLevelControl& control);
    void DoDowngradeButton(const MenuLevelControl& control);
    bool PriceLineText(const CShopItem* item, int upgradePrice, char* line, size_t size, int& price,
                       bool& buyLine) const;
    void DrawPriceLine(const CShopItem* item, int cash, int upgradePrice);
    void DrawItemDescription(const CShopItemType* type);

    // --- steps of the action row (menu_item_page.cpp) ---
    void MoveActionFocusByKeys();
    // Keys, help, action and drawing of one button; true when it acted and
    // the row ends for this frame.
    bool DoActionButton(int slot, int code);
    void LabelActionButton(MenuActionButton& button) const;
    bool TakeActionShortcut(int code); // Back, Yes, No keys; true when taken
    void GoBackFromItem();
    // Its place in the row; false when the page does not show it.
    bool PlaceActionButton(MenuActionButton& button) const;
    void ShowActionHelp(const MenuActionButton& button);
    bool ActionButtonActivated(bool hovered) const;
    bool RunAction(const MenuActionButton& button); // true when the row ends
    bool BuyShownItem(const MenuActionButton& button);
    void DrawActionButton(const MenuActionButton& button);
};

// What the menu's pages, panels and frame call for a page switch, a
// closing, the confirm handler and a game-flow command: the menu's own
// members and RunGameFlowCommand (kGameMenuServices) unless a test records
// them for its scope.
struct MenuServices {
    void (*setMenu)(CMenu* menu, int page, int subTab);
    void (*close)(CMenu* menu);
    void (*onConfirm)(CMenu* menu);
    int (*runGameFlowCommand)(int command, int slot);
};
extern const MenuServices kGameMenuServices;
extern MenuServices g_MenuServices;

extern CMenu* g_Menu;         // null until start-up made the menu
extern int g_MenuExtraHeight; // screen height - 480, set by CMenu::Init
extern int g_ShopShowAll;     // the debug shop key lists every stock item

// The second key text of the online lobby's encryption (empty: the first,
// the trust text, is all this transport needs).
const char* GetLobbyKeyText();
