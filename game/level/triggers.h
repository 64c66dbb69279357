// The level's triggers: named command lists run by starters, tiles,
// explosions, behaviours and keys, referred to by their index in g_Triggers.
#pragma once

template <class T> class CPZArray;
class CTrigger;

extern CPZArray<CTrigger>* g_Triggers; // null while no trigger file is loaded

// Index of the first trigger named name (no regard to case); -1 when none.
int FindTriggerByName(const char* name);
