// The frame of play: scroll, starters, layer positions and heroes, then the
// map layers from the back to the front with the live actor lists between
// them (what runs later is drawn in front), the floating texts and the movie
// bars. The main loop calls it once per frame while a level is played.
#pragma once

// One frame of play with the screen's frame time as the main loop scaled it. 0.
int UpdateGameFrame();
