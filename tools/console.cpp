/*
 * Drives the console panel and its typed line. Each frame Update moves the panel, draws it and
 * passes the keys to ProcessInput, which edits the line through TypeKey; Return leads to Execute,
 * which splits the line and runs the matching entry of g_ConsoleCommands. Init has to run first,
 * as it derives the panel height and the line limit from the screen and font. While the console is
 * g_Console, its visibility is mirrored in a bit of g_FrontEnd.keyCatchers, which the destructor
 * takes back.
 */
#include "tools/console.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "engine/bitmap_font.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "platform/profile.h"

CConsole* g_Console = nullptr;
int g_ShowFps = 0;

namespace {
const ConsoleCommand kNoCommands[] = {
    {nullptr, nullptr},
};
} // namespace
const ConsoleCommand* g_ConsoleCommands = kNoCommands;

namespace {

// The console whose visibility g_FrontEnd holds, so that its end clears it.
const CConsole* s_shownBy = nullptr;

// Virtual-key codes as which the keypad digits 0 to 9 arrive.
constexpr int kKeypadDigitVK[10] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};

// The first character of a line selects its colour: Execute echoes input with '>' and reports an
// unknown command with '!'. Null or empty text falls to the default colour.
uint32_t LineColour(const char* text) {
    switch (text ? text[0] : 0) {
    case '!':
        return Rgba(255, 0, 0, 220);
    case '>':
        return Rgba(255, 255, 255, 220);
    case '@':
        return Rgba(255, 210, 150, 220);
    case '[':
        return Rgba(0, 255, 255, 220);
    case '~':
        return Rgba(0, 255, 0, 220);
    default:
        return Rgba(255, 255, 50, 220);
    }
}

void ClearList(CPZList<CPZString>* list) {
    if (list)
        list->Clear(true);
}

void Append(CPZString* line, char c) {
    // A character beyond the limit is dropped without a reply; Backspace or Delete makes room
    // again.
    if (line->length >= kConsoleLineLimit)
        return;
    std::string text = line->text ? line->text : "";
    text += c;
    line->Set(text.c_str());
}

} // namespace

CConsole::~CConsole() {
    // The test is against s_shownBy and not g_Console, so the bit is cleared even when g_Console
    // has been changed before the console is destroyed.
    if (s_shownBy == this) {
        g_FrontEnd.keyCatchers &= ~kCatchConsole;
        s_shownBy = nullptr;
    }
    ClearList(lines);
    delete lines;
    ClearList(history);
    delete history;
    delete input;
}

int CConsole::Init(CPZBitmapFont* consoleFont) {
    if (Load("data\\gui\\console.bmp", PZ_COLOUR_KEY) != 0) {
        LogError("CConsole::Init: Unable to load console texture");
        return PZ_FAIL;
    }
    font = consoleFont;
    height = static_cast<int>(static_cast<float>(g_Screen ? g_Screen->height : 0) * 0.6f);
    top = static_cast<float>(-height);
    cursorFadeRate = -4;
    cursorAlpha = 1.0f;
    const int cell = font ? font->cellH : 0;
    // One row is kept free for the typed line. With a 600 pixel screen and 16 pixel cells, height
    // is 360 and maxLines is (360 - 16 - 2) / 18 = 19. The added 2 also keeps the divisor above
    // zero when there is no font.
    maxLines = (height - cell - 2) / (cell + 2);
    ReadHistory();
    delete input;
    input = new CPZString("");
    return 0;
}

void CConsole::ReadHistory() {
    if (history)
        history->Clear(true);
    else
        history = new CPZList<CPZString>();
    historyCursor = nullptr;
    maxHistory = GetPrivateProfileInt("CONSOLE", "max_history", 10, g_IniPath);
    if (maxHistory < 0)
        maxHistory = 0;
    // Both bounds matter: the value is the loop count here and the trimming limit in Execute.
    if (maxHistory > kConsoleMaxHistory)
        maxHistory = kConsoleMaxHistory;
    for (int i = 0; i < maxHistory; i++) {
        char key[32];
        snprintf(key, sizeof key, "history_%i", i);
        char value[256] = "";
        GetPrivateProfileString("CONSOLE", key, "", value, sizeof value, g_IniPath);
        if (value[0])
            history->Add(new CPZString(value), true);
    }
}

void CConsole::Toggle() {
    // The catcher bit is set at once on opening, but on closing visible stays 1 until Slide has
    // moved the panel out. A second call during that time leaves the panel closing.
    if (!visible) {
        SetShown(true);
        slide = 1;
        LogFileOnly("Console opened");
    } else {
        if (slide != 1)
            LogFileOnly("Console closed");
        slide = slide == 1 ? 1 : -1;
    }
    // The key that toggled is no typed character: take it (and what came
    // before it) as seen.
    if (g_Input && !g_Input->SkipPressesThrough(kKeyBackQuote))
        g_Input->SkipPressesThrough(kKeyEsc);
}

void CConsole::SetShown(bool shown) {
    visible = shown ? 1 : 0;
    // Only the current g_Console may touch the shared bit; another console changes just its own
    // visible field.
    if (g_Console != this)
        return;
    s_shownBy = this;
    if (shown)
        g_FrontEnd.keyCatchers |= kCatchConsole;
    else
        g_FrontEnd.keyCatchers &= ~kCatchConsole;
}

void CConsole::Print(const char* format, ...) {
    char text[256] = "";
    if (format && format[0]) {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    if (!lines)
        lines = new CPZList<CPZString>();
    // At most one line goes for each line added, so the count stays at maxLines once it is
    // reached. An empty or null format still adds an empty line.
    if (lines->count >= maxLines && lines->head) {
        CPZString* oldest = lines->head;
        lines->Remove(oldest, true);
    }
    lines->Add(new CPZString(text), true);
}

void CConsole::Slide(float t) {
    // The step depends on frame time, and overshoot is cut at the end position. With height 360
    // and t = 0.016 the panel moves 64 pixels a frame and reaches 0 on the sixth.
    if (slide == 1) {
        if (top < 0.0f)
            top += kConsoleSlideSpeed * t;
        if (top >= 0.0f) {
            top = 0.0f;
            slide = 0;
        }
    } else if (slide == -1) {
        const float hidden = static_cast<float>(-height);
        if (top > hidden)
            top -= kConsoleSlideSpeed * t;
        if (!(top > hidden)) {
            top = hidden;
            slide = 0;
            // Only here does closing end: the key catcher bit has to stay set while any of the
            // panel is still on its way out.
            SetShown(false);
        }
    }
}

void CConsole::Update() {
    if (!visible)
        return;
    const float t = FrameTime();
    Slide(t);

    const int panelTop = static_cast<int>(top);
    if (g_Screen) {
        const CPZRect panel = {0, panelTop, g_Screen->width, panelTop + height};
        Blt(&panel, nullptr, Rgba(0, 60, 200, 120), 0);
    }
    const int cell = font ? font->cellH : 0;
    if (font && lines) {
        float y = top;
        for (CPZString* line = lines->head; line; line = line->next) {
            font->Print(0, static_cast<int>(y), line->text ? line->text : "",
                        LineColour(line->text), 0);
            y += static_cast<float>(cell + 2);
        }
    }

    char shown[300];
    // The text is copied before ProcessInput runs, so a key typed in this frame is drawn in the
    // next one. The buffer has room for a recalled settings entry of 255 characters plus the
    // prompt.
    snprintf(shown, sizeof shown, "- %s", input && input->text ? input->text : "");
    cursorAlpha += static_cast<float>(cursorFadeRate) * t;
    ProcessInput();
    // The cursor pulses between 0.25 and 1.0, taking 0.375 seconds each way at a rate of 2.
    // Clamping comes before the alpha is converted to unsigned below, which a negative value would
    // break.
    if (cursorAlpha < 0.25f) {
        cursorAlpha = 0.25f;
        cursorFadeRate = 2;
    } else if (cursorAlpha > 1.0f) {
        cursorAlpha = 1.0f;
        cursorFadeRate = -2;
    }

    if (!font)
        return;
    // The typed line moves with the panel. With height 360, 16 pixel cells and top 0, y is 342,
    // just below the 19 rows of 18 pixels that maxLines allows.
    const int y =
        static_cast<int>(static_cast<float>(height) + top - static_cast<float>(cell) - 2.0f);
    const int x = font->GetTextWidth(shown);
    const CPZRect block = {x, y, x + 10, y + cell};
    Blt(&block, nullptr, Rgba(255, 255, 255, static_cast<unsigned>(255.0f * cursorAlpha)), 0);
    font->Print(0, y, shown, Rgba(255, 255, 255, 220), 0);
}

void CConsole::ProcessInput() {
    if (!g_Input)
        return;
    if (!input)
        input = new CPZString("");
    // While a Ctrl key is down, nothing below runs: no deleting, no history and no typing.
    if (g_Input->GetKeyState(kKeyRightCtrl) != kKeyUp ||
        g_Input->GetKeyState(kKeyLeftCtrl) != kKeyUp) {
        if (g_DebugFlags.masterOfUniverse && g_Input->KeyHit(kKeyL, false))
            input->Set("level level_");
        return;
    }
    if (g_Input->GetKeyState(kKeyDelete) != kKeyUp && input->length > 0)
        input->Set("");

    if (history && history->count > 0) {
        bool moved = false;
        // With no entry recalled yet, Up starts at the newest line and Down at the oldest. At
        // either end the cursor stays where it is instead of wrapping round.
        if (g_Input->KeyHit(kKeyArrowUp, false)) {
            historyCursor = !historyCursor
                                ? history->tail
                                : (historyCursor->prev ? historyCursor->prev : historyCursor);
            moved = true;
        } else if (g_Input->KeyHit(kKeyArrowDown, false)) {
            historyCursor = !historyCursor
                                ? history->head
                                : (historyCursor->next ? historyCursor->next : historyCursor);
            moved = true;
        }
        if (moved)
            input->Set(historyCursor->text ? historyCursor->text : "");
    }

    // Every key typed since the last frame, in order.
    for (;;) {
        g_Input->UpdateLastKey(true);
        if (g_Input->GetLastKey() == 0)
            return;
        TypeKey(g_Input->GetLastKeyVK());
    }
}

void CConsole::TypeKey(int vk) {
    if (vk == kKeyBackspace) {
        if (input->length > 0) {
            std::string text = input->text;
            text.pop_back();
            input->Set(text.c_str());
        }
        return;
    }
    if (vk == kKeyReturn) {
        Execute();
        return;
    }
    // The keypad codes have to be tested before the printable range, since most of them are
    // printable ASCII too: 37 would otherwise be typed as '%' instead of the digit 4.
    for (int digit = 0; digit < 10; digit++) {
        if (vk == kKeypadDigitVK[digit]) {
            Append(input, static_cast<char>('0' + digit));
            return;
        }
    }
    if (vk == kKeyMinusVK) {
        Append(input, '_');
        return;
    }
    // Letter codes equal upper-case ASCII, so 65 becomes 'a'. The range test keeps the argument
    // within what isprint accepts.
    if (vk >= 1 && vk <= 127 && isprint(vk))
        Append(input, static_cast<char>(tolower(vk)));
}

void SplitConsoleLine(const char* text, ConsoleWords& out) {
    // Clearing the whole structure leaves missing words empty, so commands can read any word
    // without looking at count. For "  level  3" the result is "level", "3" and a count of 2.
    memset(&out, 0, sizeof out);
    const char* p = text ? text : "";
    while (*p && out.count < kConsoleWordCount) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            p++;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            p++;
        size_t n = static_cast<size_t>(p - start);
        // An overlong word is cut, and its rest is skipped because p already stands behind it; it
        // does not become a further word.
        if (n > kConsoleWordLength)
            n = kConsoleWordLength;
        memcpy(out.word[out.count], start, n);
        out.word[out.count][n] = 0;
        out.count++;
    }
}

void CConsole::Execute() {
    if (!input)
        input = new CPZString("");
    const char* typed = input->text ? input->text : "";
    char copy[kConsoleLineLimit + 1];
    // A line recalled from the settings can be longer than a typed one; the command sees only its
    // first 32 characters.
    snprintf(copy, sizeof copy, "%s", typed);
    ConsoleWords words;
    SplitConsoleLine(copy, words);

    if (words.count > 0) {
        LogFileOnly("Console command: %s", typed);
        // The prefix and 252 characters make 254, which fits the 255 that Print can hold.
        Print("> %.252s", typed);
        const ConsoleCommand* command = g_ConsoleCommands ? g_ConsoleCommands : kNoCommands;
        while (command->name && strcasecmp(command->name, words.word[0]) != 0)
            command++;
        if (command->name)
            command->run(*this, words);
        else
            Print("! %s - unknown command.", words.word[0]);
    }

    if (!history)
        history = new CPZList<CPZString>();
    history->Add(new CPZString(input->text ? input->text : ""), true);
    // The new line is added before trimming, so with maxHistory 0 it is removed again at once. The
    // cursor points into this list and must be dropped before its entry is.
    if (history->count > maxHistory && history->head) {
        CPZString* oldest = history->head;
        if (historyCursor == oldest)
            historyCursor = nullptr;
        history->Remove(oldest, true);
    }
    input->Set("");
    historyCursor = nullptr;
}
