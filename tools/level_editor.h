// CLevelEditor: the level editor built into the game. While editor mode is
// on the level stops scrolling and the editor paints tiles into the map
// layers, copies and pastes blocks of tiles, places and moves the level's
// starters and saves or reloads the level data. Its window settings live in
// Editor.ini in the working directory, read by Init and written back by the
// destructor; the writer does not create a missing file.
//
// Engine code reads only its panel picture (through engine/editor_hooks.h),
// which the collision debug views stretch over their boxes. The level layer
// hands it each loaded level (AttachLevel) and warns it before a level is
// freed (DetachLevel) through g_LevelEditorHooks (game/level/level_hooks.h).
#pragma once

#include <cstdint>

class CEnemy;
class CPZBitmapFont;
class CPZSpriteObject;
class CPZTexture;
class CPZTile;
class CPZTileMap;
class CStarter;
class CTileBlock;

constexpr int kPaletteColumns = 18; // room of the palette cells
constexpr int kPaletteRows = 12;
constexpr int kTileBlockSlots = 9;
constexpr int kEditorStatusSize = 32;
constexpr int kEditorHintSize = 256;
constexpr int kEditorPathSize = 1024;

// What the mouse is doing in the editor (mouseState).
enum EditorMouseState {
    kMouseIdle = 0,
    kMouseActionTaken = 1, // waits until the left button is released
    kMouseOverToolbar = 2,
    kMouseMovePalette = 3,
    kMouseScrollX = 4,
    kMouseScrollY = 5,
    kMouseMoveInfo = 6,
    kMousePaint = 7,
    kMouseResizePalette = 8,
    kMouseOverStarter = 9,
    kMouseMoveTriggerList = 10,
    kMouseChooseBlock = 11,
    kMouseDragStarter = 12,
};

class CLevelEditor {
public:
    // Every setting at its Editor.ini default; nothing loaded.
    CLevelEditor();
    // Release, then SaveIni.
    ~CLevelEditor();
    CLevelEditor(const CLevelEditor&) = delete;
    CLevelEditor& operator=(const CLevelEditor&) = delete;

    // Loads the editor's pictures and reads the settings. 0 or 0x80004005
    // (the game then runs without the editor).
    int Init();
    // Deletes everything the editor owns.
    void Release();
    // Writes the settings back to the settings file when Init has read them;
    // without the file each key's write is refused with its log line.
    void SaveIni();
    // Binds the editor to the loaded level: main layer, a fresh palette, the
    // current trigger checked against the trigger list.
    void AttachLevel();
    // Lets go of everything that points into the level's data before the
    // level is freed: preview enemy, brush, palette, drag, stored blocks and
    // the edited layer. Until the next AttachLevel the editor has no layer.
    void DetachLevel();
    // Before the layer's tile set is read again: the brush, the palette and
    // the stored blocks copied from that layer go.
    void DropLayerTiles(const CPZTileMap* map);
    // Before the definition tables are read again: the preview enemy and a
    // starter drag go.
    void DropDefinitionRefs();

    // Editor mode on or off (left Ctrl + e). Entering clears the objects,
    // reloads the map layers marked for it (a failure leaves the mode off),
    // holds the scroll and its acceleration, counts the menu as opened and
    // pauses the sounds; leaving restores them, restarts the starter cursor
    // and deletes the held enemy.
    void ToggleMode();
    // Keeps the scroll speed of play in savedScrollSpeed and stops the
    // scroll; ResumeScroll gives it back. The editor's only writes of
    // g_ScrollSpeed.
    void HoldScroll();
    void ResumeScroll();

    // One frame of editor mode: panels, keys, map editing and drawing.
    void Update();

    // The tile palette: the tile types of the edited layer that the filter
    // lets through, a grid of 32 x 32 pictures.
    bool IsTileListed(int typeIndex) const;
    int CountListedTiles() const;
    // Refills the palette cells from the type index first on.
    void BuildPalette(int first);
    // Pages by one palette row: forward when direction > 0, else back.
    void ScrollPalette(int direction);
    // The palette window with its buttons; once per frame while it is shown.
    void DrawTilePalette();

    // Sets the status line (at most 30 characters), fully opaque.
    void SetStatus(const char* text);

    // --- Map editing and the small windows (level_editor_map.cpp,
    // level_editor_panels.cpp) ---
    // Painting, erasing, picking, block choice and paste, column and row
    // edits under the mouse; while the mouse is free and starter mode is off.
    void EditMap();
    // The block being chosen from the block start to (column, row); a click
    // stores it in the block slot and holds it for pasting.
    void CaptureTileBlock(int column, int row);
    // Level and mouse position, and the map cell unless column is -1.
    void DrawPositionInfo(int column, int row);
    void DrawScrollBars();
    void DrawTriggerList();
    void DrawTileInfo();
    void DrawTriggerLayer();
    void DrawLayerPanel();
    // Replaces the preview enemy by one made from the first enemy command of
    // the starter's trigger (none when it has none).
    void PreviewTriggerEnemy(const CStarter* starter);

    // --- Starters, which the editor calls placed triggers
    // (level_editor_starters.cpp); they act on g_Starters ---
    // Draws, picks, drags, deletes and grades the starters in view; chooses
    // the current trigger.
    void EditStarters();
    // A new starter of trigger t at (x, y), before the first at x or beyond.
    // 0, or 0x80004005 for an undefined trigger (nothing changes).
    int AddTrigger(int t, int x, int y);
    // Moves starter i to its place in rising x; equal x keep their order.
    void SortTriggers(int i);
    // Moves the starters by (dx, dy); a non-zero limit moves only those at or
    // beyond it in the direction of the move.
    void ShiftTriggers(int dx, int dy, int xLimit, int yLimit);

    // --- The frame (level_editor_frame.cpp) ---
    void DrawToolbar();
    // Adds delta to the layer's y offset; nothing without a layer.
    void ShiftLayerOffsetY(CPZTileMap* map, int delta);

    CPZBitmapFont* font = nullptr; // the first game font; not owned
    float paletteX = 40.0f, paletteY = 40.0f;
    float infoX = 350.0f, infoY = 40.0f;
    float triggerListX = 40.0f, triggerListY = 40.0f;
    CPZTexture* panelTexture = nullptr;    // "DATA\GUI\console.bmp"; owned
    CPZSpriteObject* sideArrows = nullptr; // "DATA\GUI\sideex.bmp", 3 frames; owned
    CPZSpriteObject* buttons = nullptr;    // "DATA\GUI\buttons.bmp", 16 of 16 x 16; owned
    CEnemy* heldEnemy = nullptr;           // the preview enemy; owned
    CPZTile* palette[kPaletteColumns][kPaletteRows] = {}; // by column, row; owned
    CPZTile* selectedTile = nullptr;                      // the brush; owned
    CPZTileMap* layer = nullptr;                          // the edited layer; not owned
    CTileBlock* blocks[kTileBlockSlots] = {};             // owned
    CTileBlock* pasteBlock = nullptr;                     // one of blocks, or null
    CStarter* draggedStarter = nullptr;
    int currentTrigger = 0; // trigger of new starters
    int hoveredStarter = -1;
    int paletteShown = 1;
    uint8_t mouseFree = 0;   // no window took the mouse this frame
    uint8_t starterMode = 0; // starters are edited; map painting is off
    uint8_t showCollision = 0;
    uint8_t showSideArrows = 0;
    int startersShown = 1;
    // The scroll speed and acceleration of play, kept while editor mode is on
    // (HoldScroll, ToggleMode).
    float savedScrollSpeed = 0.0f;
    float savedScrollAccel = 0.0f;
    int mouseState = kMouseIdle;
    int rightButtonState = 0; // 0 free, 1 blocked until released, 7 erasing
    int paletteColumns = 8;   // 2..18
    int paletteRows = 4;      // 1..12
    int paletteFirst = 0;     // tile type index of the first cell
    uint8_t blockSelecting = 0;
    int blockStartColumn = -1, blockStartRow = -1;
    int blockSlot = -1;
    int showInfo = 0;
    int showTriggerList = 0;
    int showAll = 1;
    int showGroup = 0;
    int listedCount = 0;
    int triggerListFirst = 0;
    int scrollStep = 512; // pixels per second
    int dragOffsetX = 0, dragOffsetY = 0;
    int dragOriginX = 0, dragOriginY = 0;
    int triggerListRows = 30;
    float statusAlpha = 0.0f; // 255 when set, falling 200 per second
    char statusText[kEditorStatusSize] = {};
    char settingsPath[kEditorPathSize] = {};
    char hint[kEditorHintSize] = {};

private:
    bool settingsRead_ = false; // SaveIni writes only what Init read
    int Fail(const char* message);
    void DeletePalette();
    void DeleteBlocks();
    // The editor's windows over the 800 x 600 area of a larger screen.
    void DrawWindows();
};

extern CLevelEditor* g_LevelEditor; // null when the editor's set-up failed

// The editor mode flag g_EditorMode is in game/state/game_state.h.
