// Running a trigger of the level at a place on the screen.
#pragma once

class CEnemy;
class CTrigger;

// Runs trigger index at (x, y) with the hit power and the source enemy; the
// trigger, or null (after a console line) when the index names none.
CTrigger* ExecuteTriggerByIndex(int index, int x, int y, int hitPower, CEnemy* sourceEnemy);
