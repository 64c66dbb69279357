// Values kept in the hero's profile save file besides the hero itself.
#pragma once

constexpr int kBonusOfferCount = 10;

// A shop item whose bonus offer is N is offered only while entry N is above 0.
extern int g_BonusOffers[kBonusOfferCount];
