// CMenu::Init: the menu's pictures, texts and sounds, its start values and
// the shop stock.
#include <stdio.h>
#include <stdlib.h>

#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "frontend/menu_button.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_state.h"
#include "platform/profile.h"

namespace {

// File names given to LoadTexture and LoadSheet are relative to this folder. The cursor's picture
// lies elsewhere, so its path is spelled out in full.
constexpr char kMenuDir[] = "DATA\\MENU\\";

// One row of a load table. The sprite field indexes CMenu::sprites, and the object there must
// already exist, because the table loader uses it without a null test.
struct SheetSpec {
    int sprite;
    const char* file;
    int count; // frames, or columns when rows > 0
    int rows;  // 0: count frames of the picture's width / count
    bool additive;
};

// Folds a non-zero result of Load into PZ_FAIL, so that callers can chain loads with || and stop
// at the first failure.
int LoadTexture(CPZTexture* texture, const char* file) {
    char path[256];
    snprintf(path, sizeof path, "%s%s", kMenuDir, file);
    return texture->Load(path, PZ_COLOUR_KEY) != 0 ? PZ_FAIL : 0;
}

// The caller owns the result. A texture that fails to load is deleted here, so a member assigned
// from this call is either loaded or null.
CPZTexture* NewTexture(const char* file) {
    CPZTexture* t = new CPZTexture();
    if (LoadTexture(t, file) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

// A positive rows value picks the grid form, and w and h are then ignored: medals.bmp is cut as 3
// columns by 48 rows. With rows 0 the sheet is a plain run of count frames, and w and h go to
// CreateSprite as they are.
int LoadSheet(CPZSpriteObject* object, const char* file, int count, int rows, int w = -1,
              int h = -1) {
    char path[256];
    snprintf(path, sizeof path, "%s%s", kMenuDir, file);
    const int r = rows > 0 ? object->CreateSpriteWH(path, count, rows)
                           : object->CreateSprite(path, count, w, h);
    return r != 0 ? PZ_FAIL : 0;
}

CPZSpriteObject* NewSheet(const char* file, int count, int w = -1, int h = -1) {
    CPZSpriteObject* s = new CPZSpriteObject();
    if (LoadSheet(s, file, count, 0, w, h) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

} // namespace

// Release comes first so that Init can run on a menu that was already filled. The texture and
// sprite objects must be created before the loaders, which use them unchecked. On failure the
// members made so far stay set, and the caller gets PZ_FAIL.
int CMenu::Init() {
    Release();
    // The layout counts from a screen 480 lines high; this is what the real one has beyond that. A
    // height of 600, also assumed without a screen, gives 120.
    g_MenuExtraHeight = (g_Screen ? g_Screen->height : 600) - 480;
    for (CPZTexture*& t : textures)
        t = new CPZTexture();
    for (CPZSpriteObject*& s : sprites)
        s = new CPZSpriteObject();
    // In the order of the loads; each first failure ends Init.
    if (LoadMedalTexts() != 0 || LoadPanelPictures() != 0 || LoadItemSheets() != 0)
        return PZ_FAIL;
    SetStartValues();
    for (int i = 0; i < kMenuSoundSlots; i++)
        sounds[i] = FindSound(kMenuSoundNames[i]);
    for (CPZString*& line : dialogLines)
        line = new CPZString("");
    FillShopStock();
    // Stored in the member before its own Init runs, so a failed start still leaves the object
    // reachable from the menu.
    atarix = new CAtarix();
    if (!atarix->Init())
        return PZ_FAIL;
    ReadLastSave();
    panelSlide = 0;
    cargoSlide = 0;
    hero = g_Heroes[0];
    // The first page is set last, when the hero, the shop stock and the slide values it may need
    // are in place.
    g_MenuServices.setMenu(this, kPageHangar, 0);
    return 0;
}

int CMenu::LoadMedalTexts() {
    for (int i = 0; i < kHeroMedals; i++) {
        char id[32];
        // Builds the ids MEDAL_DESC_SHORT_0, MEDAL_DESC_SHORT_1 and so on. A missing entry fails
        // the whole load, while an entry without text merely gives an empty string.
        snprintf(id, sizeof id, "MEDAL_DESC_SHORT_%i", i);
        CExternalText* text = GetBundleText(id);
        if (!text)
            return PZ_FAIL;
        medalTexts[i] = text->text ? text->text : "";
    }

    return 0;
}

// The panel's pictures and sheets, the cursor and the TV's parts.
int CMenu::LoadPanelPictures() {
    if (LoadTexture(textures[kMenuTexturePanel], "menubgr.jpg") != 0 ||
        LoadTexture(textures[kMenuTextureCargoBay1], "cargobay1.jpg") != 0 ||
        LoadTexture(textures[kMenuTextureCargoBay2], "cargobay2.jpg") != 0 ||
        LoadTexture(textures[kMenuTextureShopFace], "face_busta.tga") != 0)
        return PZ_FAIL;
    static const SheetSpec kFirstSheets[] = {
        {kMenuSpriteCargoArrows, "CargoArr.bmp", 2, 0, false},
        {kMenuSpriteShopSlider, "shopslider.bmp", 1, 0, false},
        {kMenuSpriteCheckbox, "checkbox.bmp", 2, 0, false},
        {kMenuSpriteTestButton, "test_button.tga", 1, 0, false},
        {kMenuSpriteMedals, "medals.bmp", 3, 48, false},
    };
    static const SheetSpec kMoreSheets[] = {
        {kMenuSpriteRemove, "Remove.bmp", 2, 0, false},
        {kMenuSpriteArrows, "Arrows.bmp", 2, 0, false},
        {kMenuSpritePower, "power.bmp", 1, 0, false},
        {kMenuSpriteHeat, "heat.bmp", 15, 0, true},
        {kMenuSpriteSpeed, "speed.bmp", 1, 0, true},
        {kMenuSpritePowerFlare, "power_flare.bmp", 1, 0, true},
    };
    // Loads n rows and stops at the first failure. The n passed in must equal the table's length,
    // 5 and 6 below, so a new row needs its count raised too.
    auto loadSheets = [this](const SheetSpec* specs, int n) {
        for (int i = 0; i < n; i++) {
            CPZSpriteObject* s = sprites[specs[i].sprite];
            if (LoadSheet(s, specs[i].file, specs[i].count, specs[i].rows) != 0)
                return PZ_FAIL;
            if (specs[i].additive && s->sheet)
                s->sheet->blendMode = 1;
        }
        return 0;
    };
    if (loadSheets(kFirstSheets, 5) != 0)
        return PZ_FAIL;
    faceArrows = NewSheet("face_arrows.tga", 2);
    if (!faceArrows || loadSheets(kMoreSheets, 6) != 0)
        return PZ_FAIL;
    if (LoadTexture(textures[kMenuTextureLogo], "logo_top.jpg") != 0 ||
        LoadTexture(textures[kMenuTextureHelpBar], "bgr.tga") != 0 ||
        LoadSheet(sprites[kMenuSpriteTabs], "Tabs.bmp", 4, 2) != 0)
        return PZ_FAIL;
    diode = NewTexture("diode.bmp");
    if (!diode)
        return PZ_FAIL;
    cursor = new CCursor();
    if (cursor->Init("DATA\\GUI\\CursNorm.bmp", 3) != 0)
        return PZ_FAIL;
    if (LoadTexture(textures[kMenuTextureTvFrame], "TvFrame.tga") != 0 ||
        LoadTexture(textures[kMenuTextureTv], "Tv2.bmp") != 0 ||
        LoadTexture(textures[kMenuTextureTvNoise], "TvNoise.tga") != 0)
        return PZ_FAIL;
    itemTop = NewTexture("Item_top.jpg");
    if (!itemTop || LoadTexture(textures[kMenuTextureSlider], "slider.bmp") != 0 ||
        LoadTexture(textures[kMenuTextureSliderBack], "sliderbgr.bmp") != 0 ||
        LoadTexture(textures[kMenuTextureLevelMeter], "LevelMeter.bmp") != 0)
        return PZ_FAIL;
    // The assignments sit inside the condition: || ends at the first null, so the members after a
    // failed load are not assigned here.
    if (!(itemFrame = NewTexture("ItemFrame.bmp")) ||
        !(activeFrame = NewTexture("active_frame.tga")) ||
        !(iconLevel = NewTexture("IconLevel.bmp")) ||
        LoadTexture(textures[kMenuTextureNoFace], "noface.bmp") != 0)
        return PZ_FAIL;
    return 0;
}

// The item icons, hero faces and the buttons drawn over items.
int CMenu::LoadItemSheets() {
    itemIcons = new CPZArray<CPZSpriteObject>();
    for (int i = 0; i < kMenuItemIconSheets; i++) {
        char file[32];
        snprintf(file, sizeof file, "icon_%i.jpg", i);
        // The sheets go into the array in the order of their file numbers, each cut into 144 icons
        // of 40 by 40.
        CPZSpriteObject* icons = NewSheet(file, 144, 40, 40);
        if (!icons)
            return PZ_FAIL;
        itemIcons->Add(icons);
    }
    if (!(heroFaces = NewSheet("hero_faces.jpg", 35, 47, 73)) ||
        LoadSheet(sprites[kMenuSpriteNew], "new.tga", 1, 0) != 0 ||
        LoadSheet(sprites[kMenuSpriteWeaponSets], "wset.bmp", 10, 0, 34, 30) != 0 ||
        !(levelButtons = NewSheet("LevelButts.bmp", 4, 29, 26)))
        return PZ_FAIL;

    return 0;
}

// Must run after LoadPanelPictures, because the cargo bay's start position is taken from its
// loaded picture.
void CMenu::SetStartValues() {
    const int W = g_Screen ? g_Screen->width : 800;
    helpText[0] = '\0';
    visibility = kMenuHidden;
    // The panel starts just past the right edge, at x 800 on a screen 800 wide, and the cargo bay
    // one picture width left of x 0, so both begin out of sight.
    panelX = static_cast<float>(W);
    cargoPos = -static_cast<float>(textures[kMenuTextureCargoBay1]->imageW);
    noiseMirror = 0;
    priceHint = 0;
    testButtonGlow = 0.0f;
    noiseTimer = 0.1f;
    noiseState = 0;
    activeSlider = 0;
    diodeTimer = 0.0f;
    noiseAlpha = 0.0f;
    scanActive = 0;
    scanY = 29.0f;
    scanTimer = 0.0f;
    scanRow = 0.0f;
    for (int r = 0; r < kMenuShopRows; r++) {
        rowNoiseSource[r] = 0;
        rowNoiseBand[r] = 0.0f;
        rowNoiseY[r] = 29.0f;
        rowNoiseTimer[r] = 0.0f;
    }
    for (float& g : deviceGlow)
        g = 0.0f;
    for (float& g : rowGlow)
        g = 0.0f;
    cargoArrowGlow[0] = cargoArrowGlow[1] = 0.0f;
    for (float& g : slotGlow)
        g = 0.0f;
    dropItem = 0;
    ResetCargo();
    for (int& d : diodes)
        d = rand() % 2;
}

// The shop's three stock lists, one item of each weapon, ordnance and ship type.
void CMenu::FillShopStock() {
    // The three lists are created even when there are no item types, so they are then empty but
    // not null. shopList merely points at one of them and is no fourth list to free.
    shopWeapons = new CPZArray<CShopItem>();
    shopOrdnance = new CPZArray<CShopItem>();
    shopShips = new CPZArray<CShopItem>();
    shopList = shopWeapons;
    for (int i = 0; g_ShopItemTypes && i < g_ShopItemTypes->count; i++) {
        CShopItemType* type = g_ShopItemTypes->GetAt(i);
        if (!type)
            continue;
        // Types outside 1 to 5 and 8, such as 6 and 7, leave this null and get no stock item.
        CPZArray<CShopItem>* stock = nullptr;
        if (type->type >= 1 && type->type <= 3)
            stock = shopWeapons;
        else if (type->type == 4 || type->type == 5)
            stock = shopOrdnance;
        else if (type->type == 8)
            stock = shopShips;
        if (!stock)
            continue;
        CShopItem* item = new CShopItem();
        // One bad type costs just its own item: it is logged by index and deleted, and the loop
        // goes on. A place in a stock list is therefore not the type's index.
        if (item->SetType(type) != 0) {
            Log("Unable to init shop item %i", i);
            delete item;
            continue;
        }
        item->state = ITEM_STATE_SHOP;
        stock->Add(item);
    }
}

void CMenu::ReadLastSave() {
    // A missing key reads as 0, and the limits below keep the slot in 0 to 9: a stored 12 becomes
    // 9, a stored -3 becomes 0.
    lastSave = GetPrivateProfileInt("MISC", "last_save", 0, g_IniPath);
    if (lastSave < 0)
        lastSave = 0;
    if (lastSave > 9)
        lastSave = 9;
}
