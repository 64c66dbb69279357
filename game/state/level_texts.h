// Floating level texts: short messages centred on the screen that fade in,
// stay for their timer and fade out; triggers, the HUD and the hero's weapons
// make them.
#pragma once

template <class T> class CPZList;
class CPZBitmapFont;
class CPZString;

class CLevelText {
public:
    explicit CLevelText(CPZBitmapFont* textFont);
    ~CLevelText();
    CLevelText(const CLevelText&) = delete;
    CLevelText& operator=(const CLevelText&) = delete;

    // Replaces the text and restarts the message: centred at half the screen
    // width and a third of its height, white, 4 s, fade speed 500.
    void SetText(const char* newText);
    // Steps the fades and draws the text.
    void Update();

    CPZBitmapFont* font; // not owned
    CPZString* text;     // owned
    float timer;
    float alpha;
    float x, y;
    int red, green, blue;
    int fadeSpeed;
    int mode; // non-zero: stretched while faint
    CLevelText* next = nullptr;
    CLevelText* prev = nullptr;
};

extern CPZList<CLevelText>* g_LevelTexts; // null while no level runs

// Replaces the texts shown with one message at height y in red, green, blue:
// 3 s, fade speed 2000, stretched while faint. Nothing without a text list.
void ShowLevelMessage(CPZBitmapFont* font, const char* message, float y, int red, int green,
                      int blue);
