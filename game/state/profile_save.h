// Values kept in the hero's profile save file besides the hero itself. The
// files are written and read by the level's profile save.
#pragma once

constexpr int kBonusOfferCount = 10;

// A shop item whose bonus offer is N is offered only while entry N is above 0.
extern int g_BonusOffers[kBonusOfferCount];
// 1 once a console cheat was used in this campaign.
extern int g_Cheater;
