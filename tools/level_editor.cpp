/*
 * Handles the editor's life outside its frame: loading pictures and settings, binding to a level,
 * and letting go of it. Init loads the pictures before it reads the settings, and only a completed
 * Init allows SaveIni to write. AttachLevel builds on the level's globals, so they must be in
 * place by then; DetachLevel and the Drop methods delete what refers to level data and must run
 * before that data goes. The deleting helpers set their pointers to null, so they can run
 * repeatedly and on a half-made editor.
 */
#include "tools/level_editor.h"

#include <stdio.h>
#include <string.h>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "game/actors/enemy.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/map_layers.h"
#include "platform/profile.h"
#include "tools/tile_block.h"

CLevelEditor* g_LevelEditor = nullptr;

namespace {

constexpr const char* kIniFile = "Editor.ini";

int ScreenW() {
    return g_Screen ? g_Screen->width : 800;
}
int ScreenH() {
    return g_Screen ? g_Screen->height : 600;
}

// Window coordinates are read as unsigned: a negative number in the file
// becomes a huge one, which the clamps then pull back onto the screen.
float ReadCoordinate(const char* section, const char* key, int def, const char* file) {
    // -5 turns into about 4294967296 as a float, which Init moves to 784 on a screen 800 wide.
    const int v = GetPrivateProfileInt(section, key, def, file);
    return static_cast<float>(static_cast<uint32_t>(v));
}

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

void WriteInt(const char* section, const char* key, int value, const char* file) {
    // The longest int, -2147483648, needs 12 characters with its terminator.
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    WritePrivateProfileString(section, key, text, file);
}

} // namespace

CLevelEditor::CLevelEditor() = default;

CLevelEditor::~CLevelEditor() {
    // Release deletes objects but leaves the window settings alone, so SaveIni still finds them.
    Release();
    SaveIni();
}

int CLevelEditor::Init() {
    // A repeated Init would otherwise lose the pictures of the earlier one.
    Release();
    char dir[kEditorPathSize];
    GetCurrentDirectory(sizeof dir, dir);
    // The directory is fixed here, so SaveIni writes to the same file even if the working
    // directory changes later.
    _snprintf(settingsPath, sizeof settingsPath, "%s/%s", dir, kIniFile);

    panelTexture = new CPZTexture();
    if (panelTexture->Load("DATA\\GUI\\console.bmp", PZ_COLOUR_KEY) != 0) {
        return Fail("Editor init failed. Unable to load bgr texture");
    }
    buttons = new CPZSpriteObject();
    if (buttons->CreateSprite("DATA\\GUI\\buttons.bmp", 16, 16, 16) != 0) {
        return Fail("Editor init failed. Unable to load buttons sprite");
    }
    sideArrows = new CPZSpriteObject();
    if (sideArrows->CreateSprite("DATA\\GUI\\sideex.bmp", 3, -1, -1) != 0) {
        return Fail("Editor init failed. Unable to load side arrow texture");
    }
    // The font is borrowed from the game's fonts, and Release does not delete it.
    font = g_Fonts[kFontSmall];
    scrollStep = 512;
    mouseState = kMouseIdle;
    rightButtonState = 0;
    blockStartColumn = blockStartRow = -1;
    blockSlot = -1;
    blockSelecting = 0;
    statusAlpha = 0.0f;

    const char* f = settingsPath;
    paletteX = ReadCoordinate("Windows", "tilepal_X", 40, f);
    paletteY = ReadCoordinate("Windows", "tilepal_Y", 40, f);
    triggerListX = ReadCoordinate("Windows", "trigger_list_X", 40, f);
    triggerListY = ReadCoordinate("Windows", "trigger_list_Y", 40, f);
    triggerListRows = GetPrivateProfileInt("Windows", "triggers_in_list", 30, f);
    paletteColumns = GetPrivateProfileInt("Windows", "tilepal_W", 8, f);
    paletteRows = GetPrivateProfileInt("Windows", "tilepal_H", 4, f);
    paletteShown = GetPrivateProfileInt("Misc", "tile_pal", 1, f);
    infoX = ReadCoordinate("Windows", "info_X", 350, f);
    infoY = ReadCoordinate("Windows", "info_Y", 40, f);
    showAll = GetPrivateProfileInt("Misc", "show_all", 1, f);
    showGroup = 0;
    showInfo = GetPrivateProfileInt("Misc", "show_info", 0, f);
    showTriggerList = GetPrivateProfileInt("Misc", "show_starters", 0, f);
    startersShown = GetPrivateProfileInt("Misc", "triggers_enabled", 1, f);
    currentTrigger = GetPrivateProfileInt("Misc", "current_trigger", 0, f);

    // Only the right and bottom edges need a test, because ReadCoordinate cannot return a negative
    // number.
    const float w = static_cast<float>(ScreenW()), h = static_cast<float>(ScreenH());
    if (paletteX >= w)
        paletteX = w - 16.0f;
    if (paletteY >= h)
        paletteY = h - 8.0f;
    if (infoX > w)
        infoX = w - 16.0f;
    if (infoY > h)
        infoY = h - 16.0f;
    if (triggerListX > w)
        triggerListX = w - 16.0f;
    if (triggerListY > h)
        triggerListY = h - 16.0f;
    // The palette array has a fixed size, so a stored width of 30 becomes 18 and a width of 0
    // becomes 2.
    paletteColumns = Clamp(paletteColumns, 2, kPaletteColumns);
    paletteRows = Clamp(paletteRows, 1, kPaletteRows);
    // Set last, because a failed picture load returns earlier, before any setting was read.
    settingsRead_ = true;
    return 0;
}

// Returns the failure code so that Init can log, clean up and return in one statement.
int CLevelEditor::Fail(const char* message) {
    LogError("%s", message);
    Release(); // nothing half made stays
    return PZ_FAIL;
}

void CLevelEditor::Release() {
    delete panelTexture;
    panelTexture = nullptr;
    delete sideArrows;
    sideArrows = nullptr;
    delete buttons;
    buttons = nullptr;
    delete selectedTile;
    selectedTile = nullptr;
    delete heldEnemy;
    heldEnemy = nullptr;
    DeletePalette();
    DeleteBlocks();
}

void CLevelEditor::SaveIni() {
    // Only what Init read goes back. The settings persist only while the
    // file exists: the writer does not create it and says so for each key.
    if (!settingsRead_)
        return;
    const char* f = settingsPath;
    // Positions are cut to whole pixels: 40.7 is stored as 40.
    WriteInt("Windows", "tilepal_X", static_cast<int>(paletteX), f);
    WriteInt("Windows", "tilepal_Y", static_cast<int>(paletteY), f);
    WriteInt("Windows", "tilepal_W", paletteColumns, f);
    WriteInt("Windows", "tilepal_H", paletteRows, f);
    WriteInt("Misc", "tile_pal", paletteShown, f);
    WriteInt("Windows", "info_X", static_cast<int>(infoX), f);
    WriteInt("Windows", "info_Y", static_cast<int>(infoY), f);
    WriteInt("Windows", "trigger_list_X", static_cast<int>(triggerListX), f);
    WriteInt("Windows", "trigger_list_Y", static_cast<int>(triggerListY), f);
    WriteInt("Windows", "triggers_in_list", triggerListRows, f);
    WriteInt("Misc", "show_info", showInfo, f);
    WriteInt("Misc", "show_all", showAll, f);
    WriteInt("Misc", "show_group", showGroup, f);
    WriteInt("Misc", "show_starters", showTriggerList, f);
    WriteInt("Misc", "triggers_enabled", startersShown, f);
    WriteInt("Misc", "current_trigger", currentTrigger, f);
}

void CLevelEditor::AttachLevel() {
    delete selectedTile;
    selectedTile = nullptr;
    delete heldEnemy;
    heldEnemy = nullptr;
    // The layer must be set before the palette is built from it. No brush exists after this until
    // a tile is chosen.
    layer = g_MainLayer;
    BuildPalette(0);
    // The index may come from the settings file and not fit this level: 12 with ten triggers falls
    // back to 0, as does an empty slot. Without a trigger list the count is 0, so the test ends
    // before the list is touched.
    const int triggers = g_Triggers ? g_Triggers->count : 0;
    if (currentTrigger < 0 || currentTrigger >= triggers || !g_Triggers->items[currentTrigger])
        currentTrigger = 0;
}

void CLevelEditor::DetachLevel() {
    // currentTrigger survives on purpose of the next AttachLevel, which checks it against the new
    // list.
    DropDefinitionRefs();
    delete selectedTile;
    selectedTile = nullptr;
    DeletePalette();
    DeleteBlocks();
    layer = nullptr;
    listedCount = 0;
    mouseState = kMouseIdle;
    blockSelecting = 0;
    blockStartColumn = blockStartRow = -1;
    blockSlot = -1;
}

void CLevelEditor::DropLayerTiles(const CPZTileMap* map) {
    // Brush and palette go whichever layer is passed; only the stored blocks are compared by their
    // source. The palette stays empty until BuildPalette runs again.
    delete selectedTile;
    selectedTile = nullptr;
    DeletePalette();
    for (CTileBlock*& block : blocks) {
        if (!block || block->source != map)
            continue;
        // pasteBlock points at one of the stored blocks, so it is cleared before that block is
        // deleted.
        if (pasteBlock == block)
            pasteBlock = nullptr;
        delete block;
        block = nullptr;
    }
}

void CLevelEditor::DropDefinitionRefs() {
    delete heldEnemy;
    heldEnemy = nullptr;
    draggedStarter = nullptr;
    hoveredStarter = -1;
    // These two states refer to a starter that was just dropped; other mouse actions carry on.
    if (mouseState == kMouseDragStarter || mouseState == kMouseOverStarter)
        mouseState = kMouseIdle;
}

void CLevelEditor::SetStatus(const char* text) {
    // 30 characters of the text at most.
    snprintf(statusText, 31, "%s", text ? text : "");
    // At a fall of 200 per second the line is gone after about 1.3 seconds.
    statusAlpha = 255.0f;
}

void CLevelEditor::DeletePalette() {
    for (auto& column : palette)
        for (CPZTile*& cell : column) {
            delete cell;
            cell = nullptr;
        }
}

void CLevelEditor::DeleteBlocks() {
    for (CTileBlock*& block : blocks) {
        delete block;
        block = nullptr;
    }
    // It pointed at one of the blocks deleted above.
    pasteBlock = nullptr;
}
