// Score popups and the one road by which a hero earns points in play.
#pragma once

class CHero;

// Adds points to the hero's score and the level's money counter; 31 points or
// more also float up as a number at (x, y). 0.
int AddScore(CHero* hero, int points, int x, int y);
