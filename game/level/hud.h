// The in-game HUD: the player's instruments over a playable level (score,
// hull and heat clocks with needles, weapon-set number, fire-angle gauge, bomb
// meter, warning lights, mission meter, cheat mark), the hull warning, and the
// displays that follow enemies (boss bar, remote-control target, pirate
// marker) with the kill combo. Enemies reach the markers through the actors'
// HUD hooks; the game fonts are in game/state/game_fonts.h.
#pragma once

class CEnemy;
class CEnemyPart;
class CHero;
class CPZBitmapFont;
class CPZSpriteObject;
class CPZTexture;

// Hull warning: armed, wave running, shown (armed again above the line).
enum HudWarningState { kHudWarningArmed = 0, kHudWarningWave = 1, kHudWarningShown = 2 };

class CHud {
public:
    CHud();
    ~CHud(); // Free
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    // Frees what it holds, remembers the hero and loads the 21 pictures; 0, or
    // 0x80004005 at the first picture that fails (those made so far stay).
    int Load(CHero* shown);
    // Deletes every picture and clears its field; safe to repeat.
    void Free();
    // The instruments of the HUD's hero; the hull needle shows hull of the
    // given hero (callers pass the HUD's hero).
    void Draw(CHero* needleHero);
    // The hull warning: a stretched red text, the warning sound, the wave.
    void ShowMessage();
    // One frame of the red ring that grows from the hull clock.
    void DrawWarningWave();

    // Boss detector bar of an enemy's main part.
    void DrawPercentBar(CEnemyPart* part);
    // Lock brackets, take-over meter and text of a remote-control target.
    void DrawRemconTarget(CEnemy* enemy);
    // Pirate marker on an enemy with a bounty.
    void DrawPirateMarker(CEnemy* enemy);
    // Body count, the combo's reward at its end and the reward pop-up.
    void DrawKillCombo();
    // Opacity of the reward pop-up with timer seconds left: fading in over its
    // first second, at most 200.
    static int ComboPopupAlpha(float timer);

    CPZTexture* shine;
    CPZTexture* weaponSetBackground;
    CPZTexture* bombMeter;
    CPZTexture* bombMeterBar;
    CPZTexture* bombIcon;
    CPZTexture* remconMeter;
    CPZTexture* diodeFlare;
    CPZTexture* bossBar;
    CPZTexture* angleCircle;
    CPZTexture* bossBarFrame;
    CPZTexture* needle;
    CPZTexture* warningWave;
    CPZSpriteObject* clocks;           // 0 hull clock, 1 heat clock
    CPZSpriteObject* weaponSetNumbers; // one frame per weapon set
    CPZSpriteObject* angleArrow;
    CPZSpriteObject* diode; // 0 hull, 1 heat
    CPZSpriteObject* cheatIcon;
    CPZSpriteObject* remconLock; // 0 top-left bracket, 1 bottom-right
    CPZSpriteObject* pirateBackground;
    CPZSpriteObject* pirateLine;
    CPZSpriteObject* pirateCircle;
    int needlePivotX, needlePivotY;
    CPZBitmapFont* font; // game font 2, not owned
    float lowHullPhase, heatPhase;
    int waveOriginX;
    int baseY; // screen y of the instruments, set at every draw
    float waveScale;
    int warningState; // HudWarningState
    CHero* hero;      // not owned

private:
    // --- steps of Draw ---
    void RunHullWarning(const CHero* hero);
    void DrawClocksAndMeters(const CHero* hero, bool full, int shift);
    void DrawNeedles(const CHero* hero, const CHero* needleHero, bool full, int shift);
    void DrawFlares(const CHero* hero, bool full, int shift);
    void DrawMissionMeterAndCheat(const CHero* hero, int shift);
};

extern CHud* g_Hud; // null until the start-up made it

// The kill-combo reward pop-up: seconds left and kind 0 (none) to 6.
extern float g_ComboPopupTimer;
extern int g_ComboPopupKind;
