// The in-game HUD. Enemies ask it for their health bar, remote-control target
// and pirate marker through the actors' HUD hooks; the game fonts are in
// game/actors/game_fonts.h.
#pragma once

class CEnemy;
class CEnemyPart;
class CHero;

class CHud {
public:
    // Loads the HUD's pictures for the hero and takes game font 2. 0 or
    // 0x80004005 at the first picture that fails.
    int Load(CHero* hero);
    // Boss detector bar of an enemy's main part.
    void DrawPercentBar(CEnemyPart* part);
    // Remote-control target around an enemy.
    void DrawRemconTarget(CEnemy* enemy);
    // Pirate marker on an enemy with a bounty.
    void DrawPirateMarker(CEnemy* enemy);
};

extern CHud* g_Hud; // null until the start-up made it
