// Small helpers shared by the hangar panels' sources (cargo bay, slots,
// ship picture, devices, weapon sets, tabs and status panels).
#pragma once

#include <stdint.h>

#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/state/level_state.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_settings.h"

namespace hangar {

constexpr int kKeyRightCtrl = 305;
constexpr int kKeyLeftCtrl = 306;
constexpr CPZRect kFill = {16, 0, 32, 16}; // the GUI sheet's plain fill

inline uint32_t Rgba(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r & 0xff) | static_cast<uint32_t>(g & 0xff) << 8 |
           static_cast<uint32_t>(b & 0xff) << 16 | static_cast<uint32_t>(a & 0xff) << 24;
}

inline float FrameTime() {
    return g_Screen ? g_Screen->frameTime : 0.0f;
}

inline int ScreenH() {
    return g_Screen ? g_Screen->height : 600;
}

inline bool Hit(int code) {
    return g_Input && g_Input->KeyHit(code, false);
}

inline bool Held(int code) {
    return g_Input && g_Input->GetKeyState(code) >= kKeyPressed;
}

inline bool CtrlHeld() {
    return Held(kKeyRightCtrl) || Held(kKeyLeftCtrl);
}

inline const char* Text(int id) {
    const char* t = GetText(id);
    return t ? t : "";
}

inline const char* LongName(const CShopItem* item) {
    return item && item->type && item->type->longName ? item->type->longName->text : "";
}

// The mission or the hangar: the levels that show the hangar panels.
inline bool PanelLevel() {
    return g_LevelType == 0 || g_LevelType == 1;
}

inline int TexW(const CPZTexture* t) {
    return t ? t->imageW : 0;
}

inline int TexH(const CPZTexture* t) {
    return t ? t->imageH : 0;
}

} // namespace hangar
