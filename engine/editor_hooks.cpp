/*
 * Asks the installed hook for the panel picture, null without one.
 */
#include "engine/editor_hooks.h"

EditorHooks g_EditorHooks = {nullptr};

CPZTexture* EditorPanelTexture() {
    return g_EditorHooks.panelTexture ? g_EditorHooks.panelTexture() : nullptr;
}
