#include "game/actors/weapon.h"

CPZArray<CWeaponDef>* g_WeaponDefs = nullptr;
int g_WeaponBlockerCounts[kWeaponBlockerClasses] = {0, 0, 0, 0};
