/*
 * Defines the bonus offer counters and cheat mark, all initially zero.
 */
#include "game/state/profile_save.h"

int g_BonusOffers[kBonusOfferCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
int g_Cheater = 0;
