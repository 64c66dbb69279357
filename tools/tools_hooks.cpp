#include "tools/tools_hooks.h"

#include "engine/editor_hooks.h"
#include "engine/log.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

bool ConsoleMade() {
    return g_Console != nullptr;
}

void PrintLine(const char* line) {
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

} // namespace

void InstallToolsHooks() {
    g_ConsoleHooks.exists = ConsoleMade;
    g_ConsoleHooks.print = PrintLine;
    g_ConsoleHooks.visible = ConsoleShown;
    g_ConsoleHooks.picture = ConsoleTexture;
    g_EditorHooks.panelTexture = EditorPanel;
}
