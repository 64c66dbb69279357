// Score popups and the one road by which a hero earns points in play.
#pragma once

#include "engine/block_pool.h"
#include "engine/pz_list.h"

class CHero;
class CPZBitmapFont;

// A number that floats up from a kill, brightens and fades; its colour tells
// the size of the award.
class CScoreNumber : public CPZPooled<CScoreNumber> {
public:
    CScoreNumber(int points, float px, float py, CPZBitmapFont* numberFont);

    // One frame of motion, fading and drawing; a popup off screen or faded dies.
    void Update();

    float x, y; // x is the centre of the text
    CPZBitmapFont* font;
    float vy = -110.0f;
    int alive;
    float alpha = 100.0f;
    int red, green, blue;
    char text[8];

    CScoreNumber* next = nullptr; // written only by CPZList
    CScoreNumber* prev = nullptr;
};

extern CPZList<CScoreNumber>* g_ScoreNumbers; // null while no level is linked

// Adds points to the hero's score and the level's money counter; 31 points or
// more also float up as a number at (x, y). 0.
int AddScore(CHero* hero, int points, int x, int y);
// Updates and draws the popups, deleting those that died in an earlier frame.
void UpdateScoreNumbers();
