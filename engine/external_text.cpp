/*
 * Loads the text bundle into a list of id and text pairs, looks texts up by id and fills their
 * placeholders. LoadExternalStrings builds the list; BindFixedTexts then turns the built-in names
 * into list indices, so that GetText needs no search by name. The indices belong to the list they
 * were bound against, so a new load calls for a new bind. FormatBundleText stands apart from the
 * list and works on any string.
 */
#include "engine/external_text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"

// Null until a bundle is opened, and again after FreeExternalStrings.
CPZArray<CExternalText>* g_TextList = nullptr;
// Position in g_TextList of each fixed text, -1 while unbound or not found.
int g_FixedTextIndex[kFixedTextCount];
// 0 by default, 1 for FR, 2 for RU. Loading does not reset it, so a bundle without a language line
// keeps the previous value.
int g_Language = 0;

// The position of a name is the fixed id given to GetText, so the order must not change on its
// own. Names are matched against the bundle's ids as spelled here, odd spellings included. An
// entry holds at most 31 characters and the terminator.
const char g_FixedTextNames[kFixedTextCount][32] = {
    "ATARIX_SCORE",
    "ATARIX_LEVEL",
    "ATARIX_GAME_OVER",
    "ATARIX_BACK_TO_MENU",
    "ATARIX_RESTART",
    "MENU_NEW_GAME",
    "MENU_LOAD_GAME",
    "MENU_SAVE_GAME",
    "MENU_QUIT_GAME",
    "MENU_RESTART_LEVEL",
    "MENU_ABORT_LEVEL",
    "MENU_OPTIONS",
    "MENU_CONTINUE",
    "MENU_CONTINUE_LAST",
    "MENU_QUICK_SAVE",
    "MENU_EMPTY_SAVE",
    "MENU_SCORE",
    "MENU_CASH",
    "MENU_CASH_",
    "MENU_Price",
    "MENU_KEY_TO_BEGIN",
    "MENU_KEY_TO_CONTINUE",
    "MENU_ESC_TO_ABORT",
    "MENU_SPACE_TO_RESTART",
    "MENU_POSITION_NAME",
    "MENU_PLAYER_NAME",
    "MENU_FINISHES",
    "MENU_ENEMIES",
    "MENU_BODIES",
    "MENU_MIA",
    "MENU_SECRETS",
    "MENU_GAME_DIFFICULTY",
    "MENU_SET_DIFFICULTY",
    "MENU_DIFFICULTY_0",
    "MENU_DIFFICULTY_1",
    "MENU_DIFFICULTY_2",
    "MENU_DIFFICULTY_3",
    "MENU_DIFFICULTY_4",
    "MENU_DIFFICULTY_5",
    "MENU_DIFFICULTY_6",
    "MENU_DIFFICULTY_7",
    "MENU_DIFFICULTY_8",
    "MENU_DIFFICULTY_9",
    "MENU_BUY_FOR",
    "MENU_CHANGE_SHIP_AND_GET",
    "MENU_CHANGE_SHIP_FOR_FREE",
    "MENU_CHANGE_SHIP_AND_PAY",
    "MENU_SPECIAL_DEVICES",
    "MENU_SELL_FOR",
    "MENU_PAINT_FOR_FREE",
    "MENU_NO_SHIP_1",
    "MENU_NO_SHIP_2",
    "MENU_SKIP",
    "MENU_START_LEVEL",
    "MENU_END_CAMPAIGN",
    "MENU_UPGRADE",
    "MENU_DOWNGRADE",
    "MENU_NOT_FOR_SALE",
    "MENU_FEE",
    "MENU_CONTROLS",
    "CURSOR_SELECTED_WEAPON_SET",
    "CURSOR_BUY_PAY",
    "CURSOR_BUY_AND_INSTALL",
    "CURSOR_CHANGE_SHIP_PAY",
    "CURSOR_CHANGE_SHIP_EARN",
    "CURSOR_CHANGE_SHIP_FREE",
    "CURSOR_UNABLE_INSTALL_TO_SLOT",
    "CURSOR_INSTALL_TO_SLOT",
    "CURSOR_SELECT_WEAPON",
    "CURSOR_SELECT_DEVICE",
    "CURSOR_ALREADY_SELECTED",
    "CURSOR_UNAVAILABLE_DEVICE",
    "CURSOR_NO_UPGRADE_IN_MISSION",
    "CURSOR_INCREASE_ANGLE",
    "CURSOR_UPGRADE_TO_LEVEL",
    "CURSOR_DECREASE_ANGLE",
    "CURSOR_DOWNGRADE_TO_LEVEL",
    "CURSOR_SCROLL_SHOP",
    "CURSOR_SCROLL_SHOP_UP",
    "CURSOR_SCROLL_SHOP_DOWN",
    "CURSOR_CONTINUE_LAST",
    "CURSOR_ANOTHER_CAMOUFLAGE",
    "CURSOR_CONFIG_CONTROLS",
    "CURSOR_TOGGLE_FULLSCREEN",
    "CURSOR_DETAILS_0",
    "CURSOR_DETAILS_1",
    "CURSOR_DETAILS_2",
    "CURSOR_DETAILS_3",
    "CURSOR_DETAILS_4",
    "CURSOR_FX_VOLUME_TO",
    "CURSOR_MUSIC_VOLUME_TO",
    "CURSOR_WEAPON_FIRES_WITH",
    "CURSOR_WEAPON_CAUSES",
    "CURSOR_WEAPON_AUTOTRACK",
    "CURSOR_WEAPON_ROTARY",
    "CURSSOR_CURRENT_ANGLE_IS",
    "CURSSOR_CURRENT_LEVEL",
    "CURSOR_AMMO_1",
    "CURSOR_AMMO_2",
    "CURSOR_AMMO_3",
    "CURSOR_AMMO_4",
    "CURSOR_AMMO_5",
    "CURSOR_PREV_FACE",
    "CURSOR_NEXT_FACE",
    "CURSOR_DIRECT_SAVE_GAME",
    "CURSOR_DIRECT_LOAD_GAME",
    "CURSOR_BACK_TO_PREV_MENU",
    "CURSOR_ANSWER_IS_YES",
    "CURSOR_ANSWER_IS_NO",
    "CURSOR_BEGIN_NEW_GAME",
    "CURSOR_EXTRADITE_VILLAIN",
    "CURSOR_BE_BRIBED",
    "CURSOR_CHANGE_CONTROL_KEY",
    "COPY_WS_2_WS",
    "CURSOR_CONTINUE_LEVEL",
    "CURSOR_END_CAMPAIGN",
    "CURSOR_OPTIONS_MENU",
    "CURSOR_LOAD_GAME_MENU",
    "CURSOR_SAVE_GAME_MENU",
    "CURSOR_START_NEXT_LEVEL",
    "CURSOR_QUIT_GAME",
    "CURSOR_SKIP_AND_CONTINUE",
    "CURSOR_RESTART_LEVEL",
    "CURSOR_ABORT_LEVEL",
    "CURSOR_ENABLE_DISABLE_BLOOD",
    "CURSOR_NOT_ENOUGH_MONEY",
    "CURSOR_CANT_SELL_ITEM",
    "CURSOR_RESET_CONTROLS",
    "CURSOR_SAVE_GAME_TO_POSITION",
    "CURSOR_LOAD_FROM_QUICK_SAVE",
    "CURSOR_LOAD_FROM_NORMAL_SAVE",
    "CURSOR_REMOVE_TO_CARGO_BAY",
    "CURSOR_REMOVE_ALL_TO_CARGO",
    "CURSOR_HULL_INTEGRITY",
    "CURSOR_WEAPONS_OVERHEAT",
    "CURSOR_NUMBER_OF_WS",
    "CURSOR_SAVE_CONTROLS",
    "CURSOR_SELECT_ITEM",
    "CURSOR_SELECT_QUICK_SAVE",
    "CURSOR_SELECT_SAVE_GAME",
    "CURSOR_SELECT",
    "CURSOR_SELL",
    "CURSOR_WEAPON_TEST",
    "CURSOR_SCROLL_TO_LEFT",
    "CURSOR_SCROLL_TO_RIGHT",
    "CURSOR_SELECT_WS",
    "CURSOR_SELECT_WS_EMPTY",
    "ITEM_HEAT",
    "ITEM_POWER",
    "ITEM_SPEED",
    "WEAPON_HEAT_0",
    "WEAPON_HEAT_1",
    "WEAPON_HEAT_2",
    "WEAPON_HEAT_3",
    "WEAPON_HEAT_4",
    "WEAPON_HEAT_5",
    "WEAPON_HEAT_6",
    "WEAPON_HEAT_7",
    "WEAPON_POWER_1",
    "WEAPON_POWER_2",
    "WEAPON_POWER_3",
    "WEAPON_POWER_4",
    "WEAPON_POWER_5",
    "WEAPON_POWER_6",
    "WEAPON_POWER_7",
    "WEAPON_SPEED_0",
    "WEAPON_SPEED_1",
    "WEAPON_SPEED_2",
    "WEAPON_SPEED_3",
    "WEAPON_SPEED_4",
    "WEAPON_SPEED_5",
    "WEAPON_SPEED_6",
    "WEAPON_SPEED_7",
    "DLG_QUIT_GAME_1",
    "DLG_QUIT_GAME_2",
    "DLG_QUIT_GAME_3",
    "DLG_END_CAPAIGN_1",
    "DLG_END_CAPAIGN_2",
    "DLG_END_CAPAIGN_3",
    "REMCON_ACTIVATE",
    "CTV_BODY_COUNT",
    "CTV_1",
    "CTV_2",
    "CTV_3",
    "CTV_4",
    "CTV_5",
    "CTV_6",
    "HUD_INTEGRITY_CRITICAL",
    "HUD_MISSION_METER",
    "HUD_SCORE",
    "STATS_RECORD",
    "STATS_MEDALS",
    "BTN_BACK",
    "BTN_YES",
    "BTN_NO",
    "BTN_BUY",
    "BTN_CHANGE",
    "BTN_SELL",
    "BTN_REMOVE",
    "BTN_BRIBE",
    "BTN_EXTRADITE",
    "BTN_DEFAULT",
    "BTN_SAVE",
    "BTN_LOAD",
    "BTN_GO",
    "CONTROLS_MOVE_LEFT",
    "CONTROLS_MOVE_RIGHT",
    "CONTROLS_MOVE_UP",
    "CONTROLS_MOVE_DOWN",
    "CONTROLS_FIRE",
    "CONTROLS_BOMBS",
    "CONTROLS_REMCON",
    "CONTROLS_ROTARY_PLUS",
    "CONTROLS_ROTARY_MINUS",
    "CONTROLS_TIME_COMPRESSOR",
    "OPTIONS_OPTIONS",
    "OPTIONS_CONTROLS",
    "OPTIONS_SOUND_VOLUME",
    "OPTIONS_MUSIC_VOLUME",
    "OPTIONS_DETAILS",
    "OPTIONS_DETAILS_ULTRA_LOW",
    "OPTIONS_DETAILS_LOW",
    "OPTIONS_DETAILS_MEDIUM",
    "OPTIONS_DETAILS_HIGH",
    "OPTIONS_DETAILS_FULL",
    "OPTIONS_FULL_SCREEN",
    "OPTIONS_GORE",
    "SLOT_DESC_FRONT",
    "SLOT_DESC_REAR",
    "SLOT_DESC_MISSILES",
    "SLOT_DESC_BOMBS",
    "CHEATER",
    "HERO_RANK_0",
    "HERO_RANK_1",
    "HERO_RANK_2",
    "HERO_RANK_3",
    "HERO_RANK_4",
    "HERO_RANK_5",
    "HERO_RANK_6",
    "HERO_RANK_7",
    "HERO_RANK_8",
    "HERO_RANK_9",
    "HERO_RANK_10",
    "MSG_WEAPON_EXPIRED",
};

namespace {

struct FixedIndexInit {
    // Static storage starts as zeros, which would bind every fixed id to the first text; -1 marks
    // them as unbound.
    FixedIndexInit() {
        for (int& i : g_FixedTextIndex)
            i = -1;
    }
} fixedIndexInit;

// A continuation line is "t = ..." whose key carries no '.' at all; the
// reader's keyIndex cannot tell "t" from "t.-1".
bool KeyHasDot(const CPZIniFile& ini) {
    const char* eq = std::strchr(ini.line, '=');
    const char* dot = std::strchr(ini.line, '.');
    // Only a dot before the '=' belongs to the key: "t.MENU_SKIP = Skip" has one, "t = Wait..."
    // does not. In a line without '=' any dot counts.
    return dot && (!eq || dot < eq);
}

void AppendLine(CExternalText* text, const char* words) {
    // Joined in a separate string, so Set never reads from the text it replaces. An empty line
    // adds the mark " # ", other words are set off by a space: "One", "" and "Two" give "One #
    // Two", with two spaces after the mark.
    std::string s = text->text ? text->text : "";
    if (!*words)
        s += " # ";
    else {
        if (!s.empty())
            s += ' ';
        s += words;
    }
    text->Set(s.c_str());
}

// Needs g_TextList to exist. The text is added at the end without a check for an id already there.
CExternalText* NewText(const char* id, const char* words) {
    CExternalText* t = new CExternalText();
    t->id = new CPZString(id);
    t->Set(words);
    g_TextList->Add(t);
    return t;
}

} // namespace

CExternalText::CExternalText() = default;

CExternalText::~CExternalText() {
    // The id is the string NewText allocated.
    delete id;
    id = nullptr;
}

// May be called repeatedly, since the list pointer is cleared. Texts and strings obtained from the
// list must not be used afterwards.
void FreeExternalStrings() {
    if (!g_TextList)
        return;
    g_TextList->DeleteAll();
    delete g_TextList;
    g_TextList = nullptr;
}

int LoadExternalStrings(const char* path) {
    CPZIniFile ini;
    // Opened before the old list is freed, so a file that cannot be opened leaves the present
    // texts in place. A failure later, while reading, leaves the new list with what was read so
    // far.
    if (ini.Open(path, "LoadExternalStrings") != 0)
        return PZ_FAIL;
    FreeExternalStrings();
    g_TextList = new CPZArray<CExternalText>();

    int created = 0;
    // The text that undotted "t" lines extend, null when none is open.
    CExternalText* current = nullptr;
    const int result = ini.ReadKeys([&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD && strcasecmp(ini.key, "text") == 0) {
            // A text record starts empty and gets its words from the "t" lines that follow.
            current = NewText(ini.value, "");
            created++;
        } else if (ini.lineKind == CPZIniFile::KIND_KEY && strcasecmp(ini.key, "t") == 0) {
            if (!KeyHasDot(ini)) {
                // Continuation lines with no open text are skipped.
                if (current)
                    AppendLine(current, ini.value);
            } else {
                // A dotted key carries the id in its suffix and holds the whole text on one line.
                // It also closes the open text, so later undotted lines are skipped until the next
                // text record.
                NewText(ini.keySuffix, ini.value);
                created++;
                current = nullptr;
            }
        } else if (ini.lineKind == CPZIniFile::KIND_KEY && strcasecmp(ini.key, "language") == 0) {
            // Other values leave g_Language as it is.
            if (strcasecmp(ini.value, "FR") == 0)
                g_Language = 1;
            else if (strcasecmp(ini.value, "RU") == 0)
                g_Language = 2;
        }
        return 0;
    });
    if (result < 0)
        return PZ_FAIL;
    Log("Loaded %i external texts from file '%s'", created, path);
    return 0;
}

int FindExternalTextIndex(const char* id) {
    if (!id)
        return -1;
    // A text without an id compares as an empty string, so the search never gets a null name.
    return FindByName(g_TextList, id,
                      [](const CExternalText& t) { return t.id && t.id->text ? t.id->text : ""; });
}

CExternalText* FindExternalText(const char* id) {
    int i = FindExternalTextIndex(id);
    return i < 0 ? nullptr : g_TextList->GetAt(i);
}

// For texts that ought to exist: a miss is logged and still gives null, so callers must check.
CExternalText* GetBundleText(const char* id) {
    CExternalText* t = FindExternalText(id);
    if (!t)
        LogError("Undefined bundle string '%s'", id ? id : "");
    return t;
}

int BindFixedTexts() {
    for (int i = 0; i < kFixedTextCount; i++) {
        g_FixedTextIndex[i] = FindExternalTextIndex(g_FixedTextNames[i]);
        // Stops at the first missing name. That entry is now -1, and the later ones keep the
        // values they had before the call.
        if (g_FixedTextIndex[i] < 0) {
            LogError("Undefined t.%s in text bundle", g_FixedTextNames[i]);
            return PZ_FAIL;
        }
    }
    return 0;
}

const char* GetText(int fixedId) {
    // Null without a bundle or for an id outside the table. The string returned belongs to the
    // list.
    if (!g_TextList || fixedId < 0 || fixedId >= kFixedTextCount)
        return nullptr;
    CExternalText* t = g_TextList->GetAt(g_FixedTextIndex[fixedId]);
    return t ? t->text : nullptr;
}

// Fills printf-like placeholders in order: "Cash %05d of %s" with 42 and "Bob" gives "Cash 00042
// of Bob". The text comes from a data file, so it is never used as a format itself, and the kind
// of the argument can overrule the letter in the text.
int FormatBundleText(char* out, int size, const char* text, std::initializer_list<TextArg> args) {
    if (!out || size < 1)
        return 0;
    std::string s;
    const TextArg* next = args.begin();
    for (const char* p = text ? text : ""; *p;) {
        if (*p != '%') {
            s += *p++;
            continue;
        }
        // Checked before the placeholder scan, so "%%" uses up no argument.
        if (p[1] == '%') {
            s += '%';
            p += 2;
            continue;
        }
        // Only flags, a width, a precision and one known conversion make a
        // placeholder; the conversion handed to snprintf is rebuilt from them.
        const char* q = p + 1;
        std::string flags, width, precision;
        // The test of *q comes first because strchr also finds the terminator and would run past
        // the end.
        while (*q && std::strchr("-+ 0", *q))
            flags += *q++;
        // At most three digits for the width, and three after the dot of the precision, so neither
        // exceeds 999. A fourth digit is then no conversion letter, and the '%' is kept as plain
        // text.
        while (*q >= '0' && *q <= '9' && width.size() < 3)
            width += *q++;
        if (*q == '.') {
            precision += *q++;
            while (*q >= '0' && *q <= '9' && precision.size() < 4)
                precision += *q++;
        }
        if (!*q || !std::strchr("siduxXcf", *q)) {
            // Only the '%' is copied and the scan goes on right behind it, so "50% of" comes out
            // unchanged: the space passes as a flag, but 'o' is not an accepted conversion.
            s += *p++;
            continue;
        }
        char conv = *q;
        p = q + 1;
        // A placeholder without an argument vanishes: "%i/%i" with only 7 gives "7/". Surplus
        // arguments are ignored.
        if (next == args.end())
            continue;
        const TextArg& a = *next++;
        // Room for the largest width; snprintf cuts anything beyond 1099 characters.
        char buf[1100];
        if (a.isText || conv == 's') {
            // Text arguments are printed as text whatever the letter, and numbers under %s become
            // decimal digits first. Only '-' is kept, as the other flags are undefined for %s:
            // "%05d" with "ab" becomes "%5s" and gives three spaces and "ab".
            std::string textFlags = flags.find('-') != std::string::npos ? "-" : "";
            std::string fmt = "%" + textFlags + width + precision + "s";
            std::string value = a.isText ? a.text : std::to_string(a.number);
            std::snprintf(buf, sizeof buf, fmt.c_str(), value.c_str());
        } else if (conv == 'f') {
            std::string fmt = "%" + flags + width + precision + "f";
            std::snprintf(buf, sizeof buf, fmt.c_str(), a.real);
        } else if (conv == 'c') {
            // The precision and flags other than '-' have no meaning for %c and are dropped. The
            // number is reduced to one byte, so 321 prints as 65, 'A'.
            std::string fmt =
                "%" + (flags.find('-') != std::string::npos ? std::string("-") : "") + width + "c";
            std::snprintf(buf, sizeof buf, fmt.c_str(), (int)(unsigned char)a.number);
        } else {
            // The "ll" makes snprintf read the full long long, and 'i' is written as 'd': "%05i"
            // becomes "%05lld".
            std::string fmt = "%" + flags + width + precision + "ll" + (conv == 'i' ? 'd' : conv);
            std::snprintf(buf, sizeof buf, fmt.c_str(), a.number);
        }
        s += buf;
    }
    // One byte is reserved for the terminator, so a size of 8 holds 7 bytes of text. The result
    // counts the bytes stored, not the length before cutting.
    size_t n = s.size() < (size_t)size - 1 ? s.size() : (size_t)size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return (int)n;
}
