// Running a trigger of the level at a place on the screen: the one road by
// which the level script acts on the game. Runs nest at most
// kMaxTriggerDepth deep over all triggers.
#pragma once

class CEnemy;
class CTrigger;

constexpr int kMaxTriggerDepth = 16;

// Runs the commands of trigger at screen point (x, y); a hitPower of 0 or
// more goes to the parts of every enemy the run spawns. 0 for a blood trigger
// while blood is disabled; -1 without commands, for an unknown command type
// (the run stops there) or when runs nest too deep; else the number of
// commands run. The trigger's source enemy is left as it is.
int ExecuteTrigger(CTrigger* trigger, int x, int y, int hitPower);

// ExecuteTrigger on trigger index, its source enemy left as it is (the road
// of explosions); -1 after the console line of ExecuteTriggerByIndex when the
// index names no trigger.
int ExecuteTriggerAtIndex(int index, int x, int y, int hitPower);

// Each secret counts once in a level: a secret command run again from the
// same origin (g_TriggerOrigin: the same enemy, the same starter after a loop
// jump, the same place) finds nothing more. The level start forgets them.
void ForgetFoundSecrets();

// Runs trigger index at (x, y) with sourceEnemy as the trigger's source
// enemy for the run (the one it had before is put back after it); the
// trigger, or null (after a console line) when the index names none.
CTrigger* ExecuteTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
