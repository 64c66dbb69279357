// CPZTileMap: one scenery layer of a level, a grid of tiles cut from one tile
// sheet. It reads its tile set and map data files, writes the map data back,
// scrolls, updates and draws the visible cells, answers collision queries and
// segment tests, and lets the editor insert and delete rows and columns.
#pragma once

#include "engine/tile_type.h"

class CPZIniFile;
class CPZSprite;
class CPZSpriteObject;
template <class T> class CPZArray;

constexpr int kMapMaxWidth = 1064;
constexpr int kMapMaxHeight = 128;

class CPZTileMap {
public:
    CPZTileMap();
    ~CPZTileMap();

    CPZTileMap(const CPZTileMap&) = delete;
    CPZTileMap& operator=(const CPZTileMap&) = delete;

    // Deletes tiles, types and sheet; clears the map file name, sizes, offset
    // and base. The tile set file name stays.
    void Free();

    // Tile set file (null: the stored name again, then the map data is read
    // again too). 0 or PZ_FAIL.
    int Load(const char* name);
    // Map data file (null: the stored name). 0 or PZ_FAIL.
    int ReLoadMap(const char* name);
    // The cells after the "[MAP = begin]" line of an open map data file.
    int ReadMapData(CPZIniFile* ini);
    // Writes the map data file (null: the layer's own) into the user directory.
    int SaveMap(const char* name);
    // Replaces the type's rectangles by those of the filled frame quadrants.
    void SetCollisionBox(CPZTileType* type, int topLeft, int topRight, int bottomLeft,
                         int bottomRight);

    void UpdateVisibleRange();
    void Update();
    // Draws the visible cells as one batch; drawnTiles counts them. later:
    // the layers drawn after this one in the same frame. A cell that one of
    // them covers (CoversRect) is updated but not drawn, and counted in
    // culledTiles; a clear of the screen still pending (CPZScreen) is dropped
    // when this layer and they together cover the whole screen.
    void Draw(CPZTileMap* const* later = nullptr, int laterCount = 0);
    // The screen rectangle [x0, x1) x [y0, y1) lies under cells that this
    // frame's Draw will draw opaque whatever happens before it in the frame:
    // indestructible, not scheduled to fall, of opaque types, one texel per
    // pixel. Positions and the visible range must be this frame's.
    bool CoversRect(int x0, int y0, int x1, int y1) const;
    void DrawCollision();

    // The live tile under a screen point, or null.
    CPZTile* TileAt(float x, float y) const;
    // Number of tiles hit by the object's collision rectangles.
    int Collide(CPZSpriteObject* object, CPZTileCollision* query);
    // The first tile a segment meets in 4-pixel steps, or null; hit gets the
    // sample point (the segment's end when nothing is hit).
    CPZTile* CollideSegment(float fromX, float fromY, float toX, float toY, float* hitX,
                            float* hitY, bool filter);

    // 1 done, 0 refused. With a Ctrl key down the column edits also move the
    // level's starters at or right of the column.
    int InsertColumn(int column);
    int DeleteColumn(int column);
    int InsertRow(int row);
    int DeleteRow(int row);

    // Cell contents (null outside the grid) and the sheet's frame size (0 without one).
    CPZTile* GetTile(int column, int row) const;
    int TileWidth() const;
    int TileHeight() const;

    int width = 0, height = 0; // columns 0..1064, rows 0..128
    int offsetX = 0, offsetY = 0;
    int loopJump = -666;
    int loopAnchor = -666;
    int detailLevel = 0;
    int base = 0; // rows in the file, pixels once read
    int front = 0;
    int maxScrollY = -1;
    int visible = 1;
    int ignoreBase = 0;
    int collision = 0;
    float scrollPercentX = 1.0f, scrollPercentY = 1.0f;
    int firstColumn = 0, firstRow = 0;           // visible range, inclusive
    int endColumn = 0, endRow = 0;               // visible range, exclusive
    CPZTile* grid[kMapMaxWidth * kMapMaxHeight]; // column * kMapMaxHeight + row; owned
    float scrollX = 0.0f, scrollY = 0.0f;
    int drawnTiles = 0;         // cells the last Draw drew
    int culledTiles = 0;        // cells the last Draw left out under a later layer
    bool canClimb = false;      // a type has total_up: indestructible cells above it may fall
    CPZSprite* sheet = nullptr; // owned
    CPZArray<CPZTileType>* types = nullptr; // index = tile id; owned
    char tileSetFile[1024];
    char mapFile[1024];

private:
    // Sets each type's opaque flag and canClimb from the loaded tile set.
    void MarkOpaqueTypes();
    // One of the layers other than this one covers the rectangle.
    bool CoveredBy(CPZTileMap* const* layers, int count, int x0, int y0, int x1, int y1) const;
    // Every part of the screen is covered by this layer or by a later one.
    bool CoversScreen(CPZTileMap* const* later, int laterCount) const;
};
