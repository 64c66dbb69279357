// The in-game HUD and the five game fonts. Enemies ask the HUD for their
// health bar, remote-control target and pirate marker.
#pragma once

class CEnemy;
class CEnemyPart;
class CPZBitmapFont;

constexpr int kGameFontCount = 5;

class CHud {
public:
    // Boss detector bar of an enemy's main part.
    void DrawPercentBar(CEnemyPart* part);
    // Remote-control target around an enemy.
    void DrawRemconTarget(CEnemy* enemy);
    // Pirate marker on an enemy with a bounty.
    void DrawPirateMarker(CEnemy* enemy);
};

extern CHud* g_Hud;                         // null until the start-up made it
extern CPZBitmapFont* g_Fonts[kGameFontCount]; // null until loaded
