#include "game/actors/actor_hooks.h"

LevelFlowHooks g_LevelFlowHooks = {nullptr, nullptr, nullptr};
HudHooks g_HudHooks = {nullptr, nullptr, nullptr, nullptr};
MenuHooks g_MenuHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr};

void BeginLevelEndHook(float delay) {
    if (g_LevelFlowHooks.beginLevelEnd)
        g_LevelFlowHooks.beginLevelEnd(delay);
}

void TallyStatisticsHook(float delay) {
    if (g_LevelFlowHooks.tallyStatistics)
        g_LevelFlowHooks.tallyStatistics(delay);
}

int SaveCheckpointHook(CHero* hero, int x, int y) {
    return g_LevelFlowHooks.saveCheckpoint ? g_LevelFlowHooks.saveCheckpoint(hero, x, y) : 0;
}

bool HudExists() {
    return g_HudHooks.exists && g_HudHooks.exists();
}

void HudDrawPercentBar(CEnemyPart* part) {
    if (g_HudHooks.drawPercentBar)
        g_HudHooks.drawPercentBar(part);
}

void HudDrawRemconTarget(CEnemy* enemy) {
    if (g_HudHooks.drawRemconTarget)
        g_HudHooks.drawRemconTarget(enemy);
}

void HudDrawPirateMarker(CEnemy* enemy) {
    if (g_HudHooks.drawPirateMarker)
        g_HudHooks.drawPirateMarker(enemy);
}

bool MenuExists() {
    return g_MenuHooks.exists && g_MenuHooks.exists();
}

bool MenuShown() {
    return g_MenuHooks.shown && g_MenuHooks.shown();
}

bool MenuWaitingForKey() {
    return g_MenuHooks.waitingForKey && g_MenuHooks.waitingForKey();
}

int MenuOpenCount() {
    return g_MenuHooks.openCount ? g_MenuHooks.openCount() : 0;
}

void MenuOpen() {
    if (g_MenuHooks.open)
        g_MenuHooks.open();
}

CShopItem* MenuShownItem() {
    return g_MenuHooks.shownItem ? g_MenuHooks.shownItem() : nullptr;
}

void MenuForgetShownItem() {
    if (g_MenuHooks.forgetShownItem)
        g_MenuHooks.forgetShownItem();
}

int MenuLoadItemPicture(int flag) {
    return g_MenuHooks.loadItemPicture ? g_MenuHooks.loadItemPicture(flag) : 0;
}

void MenuPlaySound(int slot) {
    if (g_MenuHooks.playSound)
        g_MenuHooks.playSound(slot);
}

int MenuPage() {
    return g_MenuHooks.page ? g_MenuHooks.page() : 0;
}

CPZTexture* MenuTexture(int index) {
    return g_MenuHooks.texture ? g_MenuHooks.texture(index) : nullptr;
}
