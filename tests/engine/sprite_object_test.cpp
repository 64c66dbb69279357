/*
 * Drives CPZSpriteObject on sheets built in memory, with the object's public fields set directly
 * and no picture loaded. The tests cover choosing and stepping animation frames, movement, angles,
 * attaching and swapping sheets, and hit tests against other objects, points, rectangles and
 * tiles. Time comes through the global g_Screen, which the fixture points at its own screen, so a
 * test decides how much time an Animate or Move call sees. The expected values are exact, and many
 * cases sit right on an edge, where < and <= give different answers.
 */
#include "engine/sprite_object.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <cmath>
#include <vector>

#include "engine/level_factors.h"
#include "engine/screen.h"
#include "engine/tile_type.h"
#include "game/state/level_state.h"

namespace {

// A sheet of count frames of w x h, without a picture.
struct Sheet {
    Sheet(int count, int w = 16, int h = 16) {
        s.frameW = w;
        s.frameH = h;
        s.frameCount = count;
        s.columns = count;
        s.rows = 1;
        // Needs the size, count and columns set above, as the frame rectangles are worked out from
        // them.
        s.BuildFrames();
    }
    CPZSprite s;
};

// Swaps the global screen for one owned by the fixture. TearDown must put the old pointer back,
// because screen_ dies with the fixture and g_Screen would be left dangling.
class SpriteObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_Screen;
        g_Screen = &screen_;
        screen_.frameTime = 0.1f;
    }
    void TearDown() override { g_Screen = saved_; }
    CPZScreen screen_;
    CPZScreen* saved_ = nullptr;
};

// A from of -1 means the current frame. firstFrame and lastFrame are kept in ascending order and
// dir carries the direction: from 5 to 2 gives first 2, last 5, dir -1, starting on frame 5. Equal
// ends count as forwards.
TEST_F(SpriteObjectTest, SetFramesPicksRangeAndDirection) {
    struct Case {
        int frameBefore, from, to;
        int frame, first, last, dir;
    };
    const Case cases[] = {
        {0, 0, 7, 0, 0, 7, 1},  {5, -1, 2, 5, 2, 5, -1}, // runs backwards from the current frame
        {5, -1, 7, 5, 5, 7, 1}, {0, 6, 1, 6, 1, 6, -1},  {2, 3, 3, 3, 3, 3, 1},
    };
    Sheet sheet(8);
    for (const Case& c : cases) {
        CPZSpriteObject o(&sheet.s);
        o.frame = c.frameBefore;
        // Set beforehand to show that SetFrames restarts a finished animation; it also loads
        // frameTimer with a full frameTime.
        o.finished = 1;
        o.frameTime = 0.25f;
        o.SetFrames(c.from, c.to);
        EXPECT_EQ(o.frame, c.frame);
        EXPECT_EQ(o.firstFrame, c.first);
        EXPECT_EQ(o.lastFrame, c.last);
        EXPECT_EQ(o.dir, c.dir);
        EXPECT_EQ(o.finished, 0);
        EXPECT_FLOAT_EQ(o.frameTimer, 0.25f);
    }
}

// Animate returns 0 while waiting, 1 after a plain step, 2 on a wrap or a turn at the far end, 3
// when the last loop ends and 4 from then on. Looping 0..2 twice shows 1, 2, then 0 with result 2,
// then 1, 2, and stays on 2 with result 3.
TEST_F(SpriteObjectTest, AnimationSequences) {
    struct Case {
        const char* name;
        int pingPong, loops, from, to;
        float frameTime, screenTime;
        std::vector<int> results, frames;
    };
    // In the 0.25 case three calls of 0.1 overrun the frame time by 0.05. The overrun is kept, so
    // the next step comes after two more calls, at 0.5; reloading a full 0.25 would delay it to
    // the sixth call.
    const Case cases[] = {
        {"loop twice", 0, 2, 0, 2, 0.1f, 0.1f, {1, 1, 2, 1, 1, 3, 4}, {1, 2, 0, 1, 2, 2, 2}},
        {"loop backwards once", 0, 1, 2, 0, 0.1f, 0.1f, {1, 1, 3, 4}, {1, 0, 0, 0}},
        {"single frame ends at once", 0, 1, 3, 3, 0.1f, 0.1f, {3, 4, 4}, {3, 3, 3}},
        {"there and back once",
         1,
         1,
         0,
         3,
         0.1f,
         0.1f,
         {1, 1, 2, 1, 1, 3, 4},
         {1, 2, 3, 2, 1, 0, 0}},
        {"at most one step per call", 0, 5, 0, 7, 0.05f, 0.1f, {1, 1, 1}, {1, 2, 3}},
        {"waits for its frame time", 0, 5, 0, 7, 0.25f, 0.1f, {0, 0, 1, 0, 1}, {0, 0, 1, 1, 2}},
        // Counts at the bottom of int end after one pass, as 0 does.
        {"a loop count of INT_MIN", 0, INT_MIN, 0, 1, 0.1f, 0.1f, {1, 3, 4}, {1, 1, 1}},
        {"backwards with INT_MIN", 0, INT_MIN, 1, 0, 0.1f, 0.1f, {1, 3, 4}, {0, 0, 0}},
        {"there and back with INT_MIN", 1, INT_MIN, 0, 1, 0.1f, 0.1f, {3, 4}, {1, 1}},
    };
    Sheet sheet(8);
    for (const Case& c : cases) {
        CPZSpriteObject o(&sheet.s);
        o.pingPong = c.pingPong;
        o.loops = c.loops;
        o.frameTime = c.frameTime;
        o.SetFrames(c.from, c.to);
        screen_.frameTime = c.screenTime;
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(o.Animate(), c.results[i]) << c.name << " call " << i;
            EXPECT_EQ(o.frame, c.frames[i]) << c.name << " call " << i;
        }
    }
}

// Speed is updated before position: vy becomes -10 + 100 * 0.1 = 0, so the first call leaves y at
// 20. The second makes vy 10 and moves y by 1 to 21. Using the old speed would have moved y to 19
// first.
TEST_F(SpriteObjectTest, MoveUsesTheNewVerticalSpeed) {
    CPZSpriteObject o;
    o.x = 10;
    o.y = 20;
    o.vx = 50;
    o.vy = -10;
    o.gravity = 100;
    screen_.frameTime = 0.1f;
    o.Move();
    EXPECT_FLOAT_EQ(o.vy, 0.0f);
    EXPECT_FLOAT_EQ(o.dx, 5.0f);
    EXPECT_FLOAT_EQ(o.dy, 0.0f);
    EXPECT_FLOAT_EQ(o.x, 15.0f);
    o.Move();
    EXPECT_FLOAT_EQ(o.vy, 10.0f);
    EXPECT_FLOAT_EQ(o.y, 21.0f);
}

// The hot spot lies at (100 + 7, 100 + 5). Angles run from 0 to 2 pi: a point on the smaller-x
// side gives 0, one at greater y gives pi / 2.
TEST_F(SpriteObjectTest, AnglesAndDistancesFromTheHotSpot) {
    CPZSpriteObject o;
    o.x = 100;
    o.y = 100;
    o.hotX = 5;
    o.hotY = 5;
    o.scaleX = 1.5f; // 7.5 is cut to 7
    o.scaleY = 1.0f;
    struct Case {
        float px, py, angle;
    };
    const Case cases[] = {{50, 105, 0.0f},
                          {107, 200, float(M_PI / 2)},
                          {300, 105, float(M_PI)},
                          {107, 0, float(3 * M_PI / 2)}};
    for (const Case& c : cases)
        EXPECT_NEAR(o.GetAngleTo(c.px, c.py), c.angle, 1e-5) << c.px << "," << c.py;
    // From (107, 105) the offsets are 3 and 4, hence 5. An uncut 7.5 would give about 4.72.
    EXPECT_FLOAT_EQ(o.GetDistanceTo(110, 109), 5.0f);
}

TEST_F(SpriteObjectTest, AttachingASheet) {
    Sheet sheet(4, 20, 10);
    sheet.s.collRects[1] = {2, 2, 6, 6};
    sheet.s.collCount = 2;
    // Equal limits leave a single possible value for the object's frameTime, so it can be compared
    // exactly.
    sheet.s.frameTimeMin = sheet.s.frameTimeMax = 0.2f;
    sheet.s.hotX = 3;
    // Has to be set before the object is built, since gravity is checked without any further call.
    g_DefaultGravity = 321;
    CPZSpriteObject o(&sheet.s);
    EXPECT_EQ(o.gravity, 321);
    EXPECT_EQ(o.loops, 999999999);
    EXPECT_EQ(o.collCount, 2);
    EXPECT_EQ(o.collRects[1].right, 6);
    EXPECT_EQ(o.hotX, 3);
    EXPECT_FLOAT_EQ(o.frameTime, 0.2f);
    EXPECT_EQ(o.firstFrame, 0);
    EXPECT_EQ(o.lastFrame, 3);
    // The global outlives this test, so 321 must not stay in it. The checks above are EXPECT, not
    // ASSERT, so this line is reached even when one fails.
    g_DefaultGravity = 200;

    // The same sheet again changes nothing.
    o.frame = 2;
    o.angle = 1.0f;
    o.x = 7;
    EXPECT_EQ(o.SetSprite(&sheet.s, true), 0);
    EXPECT_EQ(o.frame, 2);
    EXPECT_FLOAT_EQ(o.angle, 1.0f);
    EXPECT_FLOAT_EQ(o.x, 7.0f);
}

// The shift is half of (old size - new size) * scale. For 16x16 to 32x48 at scale 2 that is (16 -
// 32) * 2 / 2 = -16 and (16 - 48) * 2 / 2 = -32. Without keep the position stays put.
TEST_F(SpriteObjectTest, KeepCentreMovesByHalfTheSizeChange) {
    struct Case {
        int oldW, oldH, newW, newH;
        float scale;
        bool keep;
        float dx, dy;
    };
    const Case cases[] = {
        {64, 32, 32, 32, 1.0f, true, 16.0f, 0.0f}, // half as wide: a quarter of the old width
        {16, 16, 32, 48, 2.0f, true, -16.0f, -32.0f},
        {64, 32, 32, 32, 1.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Sheet a(1, c.oldW, c.oldH), b(1, c.newW, c.newH);
        CPZSpriteObject o(&a.s);
        o.scaleX = o.scaleY = c.scale;
        o.x = 100;
        o.y = 100;
        o.SetSprite(&b.s, c.keep);
        EXPECT_FLOAT_EQ(o.x, 100 + c.dx);
        EXPECT_FLOAT_EQ(o.y, 100 + c.dy);
    }
}

TEST_F(SpriteObjectTest, OwnedSheetSurvivesBeingSetAgain) {
    CPZSpriteObject o;
    CPZSprite* own = new CPZSprite();
    own->frameW = own->frameH = 8;
    own->frameCount = 1;
    own->BuildFrames();
    o.SetSprite(own, true);
    o.ownsSheet = true;
    // Setting the owned sheet again must not go through the delete of the old one, as old and new
    // are the same pointer and the object would keep a freed sheet.
    EXPECT_EQ(o.SetSprite(own, true), 0);
    EXPECT_EQ(o.sheet, own);
    EXPECT_TRUE(o.ownsSheet);
    EXPECT_EQ(o.sheet->frameW, 8); // still alive (the sanitizer build checks it)
    Sheet other(2);
    o.SetSprite(&other.s, false); // deletes the owned one
    // A flag left true would mark other, which lives on the stack, as a sheet to delete.
    EXPECT_FALSE(o.ownsSheet);
}

// An object with one collision rectangle of w x h at (x, y).
struct Box {
    Box(float x, float y, int w, int h, float scale = 1.0f) {
        o.x = x;
        o.y = y;
        o.collRects[0] = {0, 0, w, h};
        o.collCount = 1;
        o.scaleX = o.scaleY = scale;
    }
    CPZSpriteObject o;
};

// Edges that only touch are a miss. The box at -12 shows that scale counts: 5 * 2.5 = 12.5 puts
// its right edge at 0.5, past the other's left edge at 0, while unscaled it would end at -7.
TEST_F(SpriteObjectTest, ObjectObjectCollision) {
    struct Case {
        const char* name;
        float ax, ay;
        float bx, by;
        int bw, bh;
        float bScale;
        int want;
    };
    const Case cases[] = {
        {"overlapping", 0, 0, 5, 5, 10, 10, 1.0f, 0},
        {"touching right edge", 0, 0, 10, 0, 10, 10, 1.0f, -1},
        {"touching bottom edge", 0, 0, 0, 10, 10, 10, 1.0f, -1},
        {"just inside", 0, 0, 9.9f, 9.9f, 10, 10, 1.0f, 0},
        {"apart", 0, 0, 30, 30, 10, 10, 1.0f, -1},
        {"reached by its scale", 0, 0, -12, 0, 5, 5, 2.5f, 0},
        {"above", 0, 0, 0, -10, 10, 10, 1.0f, -1},
    };
    for (const Case& c : cases) {
        Box a(c.ax, c.ay, 10, 10), b(c.bx, c.by, c.bw, c.bh, c.bScale);
        EXPECT_EQ(a.o.Collide(&b.o), c.want) << c.name;
    }

    // The index of the first own rectangle that hits, remembered.
    Box a(0, 0, 4, 4), b(20, 0, 4, 4);
    a.o.collRects[1] = {18, 0, 22, 4};
    a.o.collCount = 2;
    EXPECT_EQ(a.o.Collide(&b.o), 1);
    EXPECT_EQ(a.o.lastHitRect, 1);
    // A miss leaves lastHitRect at its old value, so callers must go by the return value to know
    // whether there was a hit.
    b.o.x = 100;
    EXPECT_EQ(a.o.Collide(&b.o), -1);
    EXPECT_EQ(a.o.lastHitRect, 1);
}

// Points on an edge are hits, unlike touching objects: the box spans 10..20 and both (10, 10) and
// (20, 20) count.
TEST_F(SpriteObjectTest, PointAndRectangleTests) {
    Box b(10, 10, 10, 10);
    struct PointCase {
        float x, y;
        int want;
    };
    const PointCase points[] = {
        {10, 10, 0}, {20, 20, 0}, {15, 15, 0}, {20.1f, 15, -1}, {9.9f, 15, -1}};
    for (const PointCase& c : points)
        EXPECT_EQ(b.o.PointHitRect(c.x, c.y), c.want) << c.x << "," << c.y;

    struct RectCase {
        float x, y, w, h;
        int want;
    };
    const RectCase rects[] = {
        {0, 0, 10, 10, 0},                      // its left and top at most the far edges
        {20, 10, 5, 5, -1},                     // the object's right must lie beyond x
        {19, 19, 5, 5, 0},  {0, 20, 30, 5, -1}, // the object's bottom must lie beyond y
        {0, 0, 9, 30, -1},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(b.o.HitRect(c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y;
}

// Positions are cut to whole pixels, and negative ones then go one lower: -2.5 becomes -3, but
// -3.0 becomes -4. At -3.0 the right edge is therefore -4 + 4 = 0 and only touches the first tile
// rectangle. The result is the index of the tile's rectangle, while the index passed in picks the
// object's own.
TEST_F(SpriteObjectTest, TileRectanglesInWholePixels) {
    Sheet sheet(1, 16, 16);
    CPZTileType type;
    type.crects[0] = {0, 0, 3, 3};
    type.crects[1] = {8, 8, 15, 15};
    type.crectCount = 2;
    CPZTile tile(&type, &sheet.s, nullptr);
    struct Case {
        const char* name;
        float ox, oy, tx, ty, scale;
        int index, want;
    };
    const Case cases[] = {
        {"second tile rect", 10, 10, 0, 0, 1.0f, 0, 1},
        {"first tile rect", 0, 0, 0, 0, 1.0f, 0, 0},
        {"fraction cut off", 4.5f, 8, 0, 0, 1.0f, 0, -1}, // right edge 8 only touches
        {"whole pixel reaches", 5.0f, 8, 0, 0, 1.0f, 0, 1},
        {"negative fraction one lower", -2.5f, 0, 0, 0, 1.0f, 0, 0},
        {"whole negative one lower too", -3.0f, 0, 0, 0, 1.0f, 0, -1},
        {"negative tile position", 1.0f, 0, -1.0f, 0, 1.0f, 0, -1},
        {"own rectangle scaled", 0, 8, 0, 0, 2.5f, 0, 1},
        {"tile rectangles unscaled", 0, 8, 0, 0, 2.0f, 0, -1},
        {"index outside", 0, 0, 0, 0, 1.0f, 1, -1},
        {"negative index", 0, 0, 0, 0, 1.0f, -1, -1},
    };
    for (const Case& c : cases) {
        CPZSpriteObject o;
        o.collRects[0] = {0, 0, 4, 4};
        o.collCount = 1;
        o.x = c.ox;
        o.y = c.oy;
        o.scaleX = o.scaleY = c.scale;
        tile.x = c.tx;
        tile.y = c.ty;
        // Must have no effect. Were it applied, the first tile rectangle would reach 9 instead of
        // 3 and catch the object at y 8 in the "tile rectangles unscaled" case.
        tile.scaleX = tile.scaleY = 3.0f;
        EXPECT_EQ(o.HitTileRect(&tile, c.index), c.want) << c.name;
    }
}

} // namespace
