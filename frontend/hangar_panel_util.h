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
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_settings.h"
#include "game/state/level_state.h"

namespace hangar {

constexpr CPZRect kFill = {16, 0, 32, 16}; // the GUI sheet's plain fill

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

// The item's type name as the shop's files and the saves spell it ("LASER").
inline const char* TypeName(const CShopItem* item) {
    return item && item->type && item->type->name ? item->type->name->text : "";
}

// The mission or the hangar: the levels that show the hangar panels.
inline bool PanelLevel() {
    return g_LevelType == kLevelMission || g_LevelType == kLevelHangar;
}

inline int TexW(const CPZTexture* t) {
    return t ? t->imageW : 0;
}

inline int TexH(const CPZTexture* t) {
    return t ? t->imageH : 0;
}

} // namespace hangar
