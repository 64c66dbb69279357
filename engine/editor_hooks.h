// What engine objects read of the level editor: the panel picture that the
// collision debug views stretch over their boxes. The tools layer installs the
// hook; uninstalled there is no picture and the views draw nothing.
#pragma once

class CPZTexture;

struct EditorHooks {
    CPZTexture* (*panelTexture)();
};
extern EditorHooks g_EditorHooks;

CPZTexture* EditorPanelTexture();
