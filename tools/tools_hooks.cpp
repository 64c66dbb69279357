/*
 * Fills function tables read by lower layers with small adapters over the console and the level
 * editor. Each adapter looks at the global pointer when it is called, so the tables can be filled
 * before either object exists.
 */
#include "tools/tools_hooks.h"

#include "engine/editor_hooks.h"
#include "engine/log.h"
#include "game/level/level_editor_hooks.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

bool ConsoleMade() {
    return g_Console != nullptr;
}

void PrintLine(const char* line) {
    // The line goes through a fixed "%s", so percent signs in it print literally.
    if (g_Console)
        g_Console->Print("%s", line);
}

bool ConsoleShown() {
    return g_Console && g_Console->visible;
}

CPZTexture* ConsoleTexture() {
    return g_Console;
}

CPZTexture* EditorPanel() {
    return g_LevelEditor ? g_LevelEditor->panelTexture : nullptr;
}

void AttachEditor() {
    if (g_LevelEditor)
        g_LevelEditor->AttachLevel();
}

void DetachEditor() {
    if (g_LevelEditor)
        g_LevelEditor->DetachLevel();
}

} // namespace

void InstallToolsHooks() {
    g_ConsoleHooks.exists = ConsoleMade;
    g_ConsoleHooks.print = PrintLine;
    g_ConsoleHooks.visible = ConsoleShown;
    g_ConsoleHooks.picture = ConsoleTexture;
    g_EditorHooks.panelTexture = EditorPanel;
    g_LevelEditorHooks.attachLevel = AttachEditor;
    g_LevelEditorHooks.detachLevel = DetachEditor;
}
