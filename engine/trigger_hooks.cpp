/*
 * Each call tests its own hook pointer, so a partly filled table still answers -1 or null for the
 * hooks that are absent and forwards the rest unchanged.
 */
#include "engine/trigger_hooks.h"

TriggerHooks g_TriggerHooks = {nullptr, nullptr, nullptr};

int FindTriggerIndex(const char* name) {
    return g_TriggerHooks.find ? g_TriggerHooks.find(name) : -1;
}

CTrigger* RunTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy) {
    return g_TriggerHooks.execute ? g_TriggerHooks.execute(index, x, y, hitPower, sourceEnemy)
                                  : nullptr;
}

int RunTriggerDirect(int index, int x, int y, int hitPower) {
    return g_TriggerHooks.executeDirect ? g_TriggerHooks.executeDirect(index, x, y, hitPower) : -1;
}
