// The level's triggers as tiles and actors see them: a look-up by name and a
// run by index, through hooks that the level layer installs. Uninstalled, no
// name is known (-1) and running does nothing (null).
#pragma once

class CEnemy;
class CTrigger;

struct TriggerHooks {
    int (*find)(const char* name);
    CTrigger* (*execute)(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
};
extern TriggerHooks g_TriggerHooks;

// Index of the level's trigger named name; -1 when none.
int FindTriggerIndex(const char* name);
// Runs trigger index at (x, y) with the hit power and the source enemy; the
// trigger, or null.
CTrigger* RunTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
