// The editor object: Editor.ini read with its defaults and clamps and
// written back in its order (only what was read; a missing file is refused
// key by key, not made), a failed set-up that leaves the file alone, and the
// current trigger checked on attach.
// The pictures come from the packed sample data; no window is opened.
#include "tools/level_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/level/triggers.h"
#include "platform/pkio.h"
#include "platform/platform_log.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "tests/support/test_env.h"
#include "tests/support/trigger_fixtures.h"

namespace {

// Stands in for the driver's glGenTextures, so textures can be made without a GL context. The
// counter starts at 1 and runs on through the whole process, so no name is 0, which GL keeps for
// "no texture".
void APIENTRY CountTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Each test runs inside its own temporary directory, because the editor opens "./Editor.ini"
// relative to the working directory. The globals that SetUp fills are taken down again in
// TearDown, so no test sees the screen, triggers or settings of the one before.
class EditorIni : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        dir_ = vtxtest::MakeTempDir("editor_ini");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        glGenTextures = CountTextureNames;
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
        g_Screen = new CPZScreen();
        // The clamp test's limits follow from this size: 800 - 16 = 784 across, 600 - 16 = 584
        // down.
        g_Screen->width = 800;
        g_Screen->height = 600;
    }
    void TearDown() override {
        delete g_Screen;
        g_Screen = nullptr;
        pkio_close_all();
        // The tests share one relative settings name, so text cached from this one must not answer
        // the next one's reads.
        ProfileCacheFree();
        glGenTextures = nullptr;
        FreeTriggers();
        // The process has to leave the directory before it is removed; otherwise the next SetUp
        // would have no working directory to save.
        ASSERT_EQ(chdir(cwd_), 0);
        vtxtest::RemoveTree(dir_);
    }

    // The settings file in the working directory.
    std::string IniPath() const { return dir_ + "/Editor.ini"; }
    // Replaces the file without going through the profile code, so the cache is dropped for the
    // next Init to read the new text. A failed write ends only this helper, not the calling test.
    void WriteIni(const std::string& text) {
        ASSERT_TRUE(vtxtest::WriteFile(IniPath(), text));
        ProfileCacheFree();
    }

    char cwd_[4096];
    std::string dir_;
};

TEST_F(EditorIni, WithoutAFileTheDefaultsHoldAndNoneIsMade) {
    {
        // The editor's end saves as well, so this scope closes before the check that no file was
        // made.
        CLevelEditor editor;
        ASSERT_EQ(editor.Init(), 0) << g_LastError;
        EXPECT_STREQ(editor.settingsPath, "./Editor.ini");
        EXPECT_FLOAT_EQ(editor.paletteX, 40.0f);
        EXPECT_FLOAT_EQ(editor.paletteY, 40.0f);
        EXPECT_EQ(editor.paletteColumns, 8);
        EXPECT_EQ(editor.paletteRows, 4);
        EXPECT_FLOAT_EQ(editor.infoX, 350.0f);
        EXPECT_FLOAT_EQ(editor.infoY, 40.0f);
        EXPECT_FLOAT_EQ(editor.triggerListX, 40.0f);
        EXPECT_FLOAT_EQ(editor.triggerListY, 40.0f);
        EXPECT_EQ(editor.triggerListRows, 30);
        EXPECT_EQ(editor.paletteShown, 1);
        EXPECT_EQ(editor.showAll, 1);
        EXPECT_EQ(editor.startersShown, 1);
        EXPECT_EQ(editor.scrollStep, 512);
        ASSERT_TRUE(editor.buttons && editor.buttons->sheet);
        EXPECT_EQ(editor.buttons->sheet->frameCount, 16);
        EXPECT_EQ(editor.buttons->sheet->frameW, 16);
        EXPECT_EQ(editor.buttons->sheet->frameH, 16);
        ASSERT_TRUE(editor.sideArrows && editor.sideArrows->sheet);
        EXPECT_EQ(editor.sideArrows->sheet->frameCount, 3);
        EXPECT_EQ(editor.sideArrows->sheet->frameW, 32);
        EXPECT_NE(editor.panelTexture, nullptr);
        // Its end writes nothing: the settings writer refuses each key of the
        // missing file with its line, in the order the keys are written.
        static std::vector<std::string> lines;
        // The hooks are plain function pointers, so their lambdas cannot capture; a static vector
        // is reachable without that. Being static it outlives the test, hence the clear for a
        // repeated run.
        lines.clear();
        const PlatformLogHooks saved = g_PlatformLogHooks;
        g_PlatformLogHooks.info = [](const char* line) { lines.push_back(line); };
        // A refused key has to be reported as information; a line on the error hook fails the
        // test.
        g_PlatformLogHooks.error = [](const char* line) { ADD_FAILURE() << line; };
        editor.SaveIni();
        // Put back before the editor ends, so that only the lines of the explicit SaveIni are
        // compared.
        g_PlatformLogHooks = saved;
        std::vector<std::string> expected;
        for (const char* key :
             {"tilepal_X", "tilepal_Y", "tilepal_W", "tilepal_H", "tile_pal", "info_X", "info_Y",
              "trigger_list_X", "trigger_list_Y", "triggers_in_list", "show_info", "show_all",
              "show_group", "show_starters", "triggers_enabled", "current_trigger"})
            expected.push_back(std::string("Can't save '") + key +
                               "' config value because the file './Editor.ini' was not found.");
        EXPECT_EQ(lines, expected);
    }
    EXPECT_FALSE(vtxtest::FileExists(IniPath()));
}

TEST_F(EditorIni, AnEmptyFileGetsEveryKeyInOrder) {
    WriteIni("");
    {
        CLevelEditor editor;
        // There is no SaveIni call here: the text compared below is written by the editor's end
        // alone.
        ASSERT_EQ(editor.Init(), 0);
    }
    EXPECT_EQ(vtxtest::ReadFile(IniPath()),
              "tilepal_X 40\ntilepal_Y 40\ntilepal_W 8\ntilepal_H 4\ntile_pal 1\ninfo_X 350\n"
              "info_Y 40\ntrigger_list_X 40\ntrigger_list_Y 40\ntriggers_in_list 30\n"
              "show_info 0\nshow_all 1\nshow_group 0\nshow_starters 0\ntriggers_enabled 1\n"
              "current_trigger 0\n");
}

TEST_F(EditorIni, OutOfRangeValuesAreClampedAndWrittenBack) {
    WriteIni("tilepal_X -5\ntilepal_Y 700\ninfo_X 900\ninfo_Y 700\ntilepal_W 30\n"
             "tilepal_H 0\ntrigger_list_X -3\ntrigger_list_Y 601\nshow_group 1\nshow_all 0\n");
    {
        CLevelEditor editor;
        ASSERT_EQ(editor.Init(), 0);
        EXPECT_FLOAT_EQ(editor.paletteX, 784.0f); // -5 read as unsigned: past the right edge
        // The tile palette's lower limit is 600 - 8 = 592, not the 584 of the other two panels.
        EXPECT_FLOAT_EQ(editor.paletteY, 592.0f);
        EXPECT_FLOAT_EQ(editor.infoX, 784.0f);
        EXPECT_FLOAT_EQ(editor.infoY, 584.0f);
        // Columns stop at 18 from above (30 given) and rows at 1 from below (0 given).
        EXPECT_EQ(editor.paletteColumns, 18);
        EXPECT_EQ(editor.paletteRows, 1);
        // -3 goes the way of -5 above and ends at the right edge, not at 0.
        EXPECT_FLOAT_EQ(editor.triggerListX, 784.0f);
        EXPECT_FLOAT_EQ(editor.triggerListY, 584.0f);
        EXPECT_EQ(editor.showGroup, 0); // never read
        EXPECT_EQ(editor.showAll, 0);
    }
    const std::string ini = vtxtest::ReadFile(IniPath());
    // Each text ends with its line end, so "tilepal_H 1" cannot be satisfied by a value such as
    // 18. The order of the lines is not checked here.
    for (const char* line :
         {"tilepal_X 784\n", "tilepal_Y 592\n", "info_X 784\n", "info_Y 584\n", "tilepal_W 18\n",
          "tilepal_H 1\n", "trigger_list_X 784\n", "trigger_list_Y 584\n", "show_group 0\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
}

TEST_F(EditorIni, AFailedInitLeavesTheFileAsItWas) {
    // 123 and 7 differ from the defaults and most keys are absent, so a save of any kind would
    // change the text.
    const std::string text = "tilepal_X 123\ncurrent_trigger 7\n";
    WriteIni(text);
    pkio_close_all(); // no pictures
    {
        CLevelEditor editor;
        EXPECT_EQ(editor.Init(), PZ_FAIL);
        EXPECT_EQ(std::string(g_LastError), "Editor init failed. Unable to load bgr texture");
        EXPECT_EQ(editor.panelTexture, nullptr) << "nothing half-made is left to draw with";
    }
    EXPECT_EQ(vtxtest::ReadFile(IniPath()), text);
    // Never set up at all: nothing written either.
    { CLevelEditor editor; }
    // An editor that never ran Init holds no settings read from the file, so its end must not
    // replace them with its own.
    EXPECT_EQ(vtxtest::ReadFile(IniPath()), text);
}

TEST_F(EditorIni, TheCurrentTriggerMustNameATriggerOnAttach) {
    vtxtest::MakeTriggerTable({"START", "BOOM"});
    struct Case {
        int stored;
        int attached;
    };
    // The table's indices are 0 and 1, so 1 is kept, 2 is the first past the end, and 5 and -1 lie
    // well outside or below. A refused index becomes 0.
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{5, 0}, Case{-1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.stored);
        WriteIni("current_trigger " + std::to_string(c.stored) + "\n");
        CLevelEditor editor;
        ASSERT_EQ(editor.Init(), 0);
        // Init takes the number as stored, even 5 or -1; the check against the table waits for
        // AttachLevel.
        EXPECT_EQ(editor.currentTrigger, c.stored);
        editor.AttachLevel();
        EXPECT_EQ(editor.currentTrigger, c.attached);
    }
    // An empty slot counts as no trigger.
    WriteIni("current_trigger 1\n");
    // Held here while its slot is empty. Index 1 is still in range, so only a check of the slot
    // itself can turn it into 0.
    CTrigger* second = g_Triggers->items[1];
    g_Triggers->items[1] = nullptr;
    {
        CLevelEditor editor;
        ASSERT_EQ(editor.Init(), 0);
        editor.AttachLevel();
        EXPECT_EQ(editor.currentTrigger, 0);
    }
    // The trigger goes back so that FreeTriggers in TearDown finds the table complete.
    g_Triggers->items[1] = second;
}

} // namespace
