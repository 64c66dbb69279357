// The level's triggers as tiles and actors see them: a look-up by name and
// runs by index, through hooks that the level layer installs. Uninstalled, no
// name is known (-1) and running does nothing (null, -1).
#pragma once

class CEnemy;
class CTrigger;

struct TriggerHooks {
    int (*find)(const char* name);
    CTrigger* (*execute)(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
    // Runs the trigger as it stands, its source enemy left as it is; the
    // run's result.
    int (*executeDirect)(int index, int x, int y, int hitPower);
};
extern TriggerHooks g_TriggerHooks;

// Index of the level's trigger named name; -1 when none.
int FindTriggerIndex(const char* name);
// Runs trigger index at (x, y) with the hit power and the source enemy; the
// trigger, or null.
CTrigger* RunTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
// Runs trigger index at (x, y) leaving its source enemy as it is (the road of
// explosions); the run's result, -1 when nothing ran.
int RunTriggerDirect(int index, int x, int y, int hitPower);
