// CConsole: the in-game debug console, a translucent panel that slides down
// from the top of the screen, shows the newest log lines and replies, and
// takes one typed command line at a time. The texture base holds the panel's
// picture. Until it exists g_Console is null and nothing is copied to it; the
// log hands it each finished line through Print.
#pragma once

#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/texture.h"

class CPZBitmapFont;

constexpr int kConsoleLineLimit = 32;         // characters of a typed line
constexpr int kConsoleMaxHistory = 100;       // max_history is held to 0..100
constexpr float kConsoleSlideSpeed = 4000.0f; // pixels per second

class CConsole : public CPZTexture {
public:
    CConsole() = default;
    ~CConsole();

    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Loads the panel picture, sizes the panel for the screen and the font,
    // reads the history from the settings file. 0 or 0x80004005.
    int Init(CPZBitmapFont* font);
    // The CONSOLE history of the settings file into a fresh history list.
    void ReadHistory();
    // Opens the console, or starts closing it (a console sliding in keeps
    // sliding in).
    void Toggle();
    // Sets visible and, while this is g_Console, the kCatchConsole bit of
    // g_FrontEnd (game/state/frontend_state.h).
    void SetShown(bool shown);
    // Appends one printf-style line (cut to 255 characters) at the end of the
    // line list, dropping the oldest line when the list is full.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Per frame while visible: slide, draw, typed input.
    void Update();
    // The slide step over t seconds.
    void Slide(float t);
    // This frame's keys into the typed line; Enter runs Execute.
    void ProcessInput();
    // One typed key (a virtual-key code) into the typed line.
    void TypeKey(int vk);
    // Carries out the typed line, keeps it in the history and clears it.
    void Execute();

    float top = 0.0f;                      // y of the panel's top edge: -height hidden, 0 open
    CPZList<CPZString>* lines = nullptr;   // oldest first; created by the first Print
    CPZList<CPZString>* history = nullptr; // executed lines, oldest first; created by Init
    CPZString* input = nullptr;            // the line being typed
    CPZString* historyCursor = nullptr;    // last recalled entry, into history; or null
    CPZBitmapFont* font = nullptr;         // not owned
    int visible = 0;                       // 1 while the panel is shown or sliding
    int slide = 0;                         // +1 sliding in, 0 at rest, -1 sliding out
    int maxLines = 1;
    int maxHistory = 10;
    int height = 0;
    float cursorAlpha = 0.0f;
    int cursorFadeRate = 0; // per second
};

// Words of a typed command line: word 0 is the command, word 1 its argument;
// a word the line does not have is empty.
constexpr int kConsoleWordCount = 8;
constexpr int kConsoleWordLength = 255;
struct ConsoleWords {
    char word[kConsoleWordCount][kConsoleWordLength + 1];
    int count; // words the line has
};
// Splits text at blanks, tabs and line breaks into at most eight words.
void SplitConsoleLine(const char* text, ConsoleWords& out);

// One console command: its name (compared without regard to case) and what it
// runs with the words of the line.
struct ConsoleCommand {
    const char* name;
    void (*run)(CConsole& console, const ConsoleWords& words);
};
// The table Execute looks command names up in, in the order they are tested;
// it ends with a null name. An empty table until the start-up installs the
// game's commands (tools/console_commands.h), so that a program that links
// the console alone does not pull in every service the commands call.
extern const ConsoleCommand* g_ConsoleCommands;

extern CConsole* g_Console;

// The debug overlay is drawn while this is above 0 (console command stats).
extern int g_ShowFps;
