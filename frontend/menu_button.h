// CMenuButton: one text button of a menu page. A list button is drawn
// centred in the page's column, a back button right-aligned at the bottom
// right of the panel; both glow and grow while highlighted.
#pragma once

constexpr int kMenuButtonTextSize = 32;
constexpr int kMenuButtonHelpSize = 128;

class CMenuButton {
public:
    // Alpha 200, scale 1, state 0, empty texts.
    CMenuButton();

    // Steps the glow by the screen's frame time and prints the label at its
    // anchor (x, y) in the button font. 0.
    int Draw(int x, int y);

    unsigned char back = 0;              // 1: the button that leaves the page
    char text[kMenuButtonTextSize] = {}; // the label, at most 31 characters
    char help[kMenuButtonHelpSize] = {}; // the help line, at most 127 characters
    int rect[4] = {};                    // hit rectangle about the anchor: left, top, right, bottom
    int state = 0;                       // 1 highlighted, 0 not, 3 new until its first frame
    float alpha = 200.0f;
    float scale = 1.0f;
    // The button's place in its page's full button list: what a click on it
    // does, whichever buttons the page leaves out.
    int role = -1;
};
