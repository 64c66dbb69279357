// The text bundle: every text the player reads, loaded from one file per
// language ("data\defs\text_%s.txt"), fetched by id name or by the number of
// a fixed id table bound at start-up. Also holds the text language that the
// fonts and text entry map characters by.
#pragma once

#include <initializer_list>

#include "engine/pz_string.h"

template <class T> class CPZArray;

class CPZLoadableObject {
public:
    CPZString* id = nullptr; // owned
};

class CExternalText : public CPZString, public CPZLoadableObject {
public:
    CExternalText();
    ~CExternalText() override;
};

constexpr int kFixedTextCount = 244;

// Numbers of the fixed text ids (index into g_FixedTextIndex).
enum FixedTextId {
    ATARIX_SCORE = 0,
    ATARIX_LEVEL = 1,
    ATARIX_GAME_OVER = 2,
    ATARIX_BACK_TO_MENU = 3,
    ATARIX_RESTART = 4,
    MENU_NEW_GAME = 5,
    MENU_LOAD_GAME = 6,
    MENU_SAVE_GAME = 7,
    MENU_QUIT_GAME = 8,
    MENU_RESTART_LEVEL = 9,
    MENU_ABORT_LEVEL = 10,
    MENU_OPTIONS = 11,
    MENU_CONTINUE = 12,
    MENU_CONTINUE_LAST = 13,
    MENU_QUICK_SAVE = 14,
    MENU_EMPTY_SAVE = 15,
    MENU_SCORE = 16,
    MENU_CASH = 17,
    MENU_CASH_ = 18,
    MENU_Price = 19,
    MENU_KEY_TO_BEGIN = 20,
    MENU_KEY_TO_CONTINUE = 21,
    MENU_ESC_TO_ABORT = 22,
    MENU_SPACE_TO_RESTART = 23,
    MENU_POSITION_NAME = 24,
    MENU_PLAYER_NAME = 25,
    MENU_FINISHES = 26,
    MENU_ENEMIES = 27,
    MENU_BODIES = 28,
    MENU_MIA = 29,
    MENU_SECRETS = 30,
    MENU_GAME_DIFFICULTY = 31,
    MENU_SET_DIFFICULTY = 32,
    MENU_DIFFICULTY_0 = 33,
    MENU_DIFFICULTY_1 = 34,
    MENU_DIFFICULTY_2 = 35,
    MENU_DIFFICULTY_3 = 36,
    MENU_DIFFICULTY_4 = 37,
    MENU_DIFFICULTY_5 = 38,
    MENU_DIFFICULTY_6 = 39,
    MENU_DIFFICULTY_7 = 40,
    MENU_DIFFICULTY_8 = 41,
    MENU_DIFFICULTY_9 = 42,
    MENU_BUY_FOR = 43,
    MENU_CHANGE_SHIP_AND_GET = 44,
    MENU_CHANGE_SHIP_FOR_FREE = 45,
    MENU_CHANGE_SHIP_AND_PAY = 46,
    MENU_SPECIAL_DEVICES = 47,
    MENU_SELL_FOR = 48,
    MENU_PAINT_FOR_FREE = 49,
    MENU_NO_SHIP_1 = 50,
    MENU_NO_SHIP_2 = 51,
    MENU_SKIP = 52,
    MENU_START_LEVEL = 53,
    MENU_END_CAMPAIGN = 54,
    MENU_UPGRADE = 55,
    MENU_DOWNGRADE = 56,
    MENU_NOT_FOR_SALE = 57,
    MENU_FEE = 58,
    MENU_CONTROLS = 59,
    CURSOR_SELECTED_WEAPON_SET = 60,
    CURSOR_BUY_PAY = 61,
    CURSOR_BUY_AND_INSTALL = 62,
    CURSOR_CHANGE_SHIP_PAY = 63,
    CURSOR_CHANGE_SHIP_EARN = 64,
    CURSOR_CHANGE_SHIP_FREE = 65,
    CURSOR_UNABLE_INSTALL_TO_SLOT = 66,
    CURSOR_INSTALL_TO_SLOT = 67,
    CURSOR_SELECT_WEAPON = 68,
    CURSOR_SELECT_DEVICE = 69,
    CURSOR_ALREADY_SELECTED = 70,
    CURSOR_UNAVAILABLE_DEVICE = 71,
    CURSOR_NO_UPGRADE_IN_MISSION = 72,
    CURSOR_INCREASE_ANGLE = 73,
    CURSOR_UPGRADE_TO_LEVEL = 74,
    CURSOR_DECREASE_ANGLE = 75,
    CURSOR_DOWNGRADE_TO_LEVEL = 76,
    CURSOR_SCROLL_SHOP = 77,
    CURSOR_SCROLL_SHOP_UP = 78,
    CURSOR_SCROLL_SHOP_DOWN = 79,
    CURSOR_CONTINUE_LAST = 80,
    CURSOR_ANOTHER_CAMOUFLAGE = 81,
    CURSOR_CONFIG_CONTROLS = 82,
    CURSOR_TOGGLE_FULLSCREEN = 83,
    CURSOR_DETAILS_0 = 84,
    CURSOR_DETAILS_1 = 85,
    CURSOR_DETAILS_2 = 86,
    CURSOR_DETAILS_3 = 87,
    CURSOR_DETAILS_4 = 88,
    CURSOR_FX_VOLUME_TO = 89,
    CURSOR_MUSIC_VOLUME_TO = 90,
    CURSOR_WEAPON_FIRES_WITH = 91,
    CURSOR_WEAPON_CAUSES = 92,
    CURSOR_WEAPON_AUTOTRACK = 93,
    CURSOR_WEAPON_ROTARY = 94,
    CURSSOR_CURRENT_ANGLE_IS = 95,
    CURSSOR_CURRENT_LEVEL = 96,
    CURSOR_AMMO_1 = 97,
    CURSOR_AMMO_2 = 98,
    CURSOR_AMMO_3 = 99,
    CURSOR_AMMO_4 = 100,
    CURSOR_AMMO_5 = 101,
    CURSOR_PREV_FACE = 102,
    CURSOR_NEXT_FACE = 103,
    CURSOR_DIRECT_SAVE_GAME = 104,
    CURSOR_DIRECT_LOAD_GAME = 105,
    CURSOR_BACK_TO_PREV_MENU = 106,
    CURSOR_ANSWER_IS_YES = 107,
    CURSOR_ANSWER_IS_NO = 108,
    CURSOR_BEGIN_NEW_GAME = 109,
    CURSOR_EXTRADITE_VILLAIN = 110,
    CURSOR_BE_BRIBED = 111,
    CURSOR_CHANGE_CONTROL_KEY = 112,
    COPY_WS_2_WS = 113,
    CURSOR_CONTINUE_LEVEL = 114,
    CURSOR_END_CAMPAIGN = 115,
    CURSOR_OPTIONS_MENU = 116,
    CURSOR_LOAD_GAME_MENU = 117,
    CURSOR_SAVE_GAME_MENU = 118,
    CURSOR_START_NEXT_LEVEL = 119,
    CURSOR_QUIT_GAME = 120,
    CURSOR_SKIP_AND_CONTINUE = 121,
    CURSOR_RESTART_LEVEL = 122,
    CURSOR_ABORT_LEVEL = 123,
    CURSOR_ENABLE_DISABLE_BLOOD = 124,
    CURSOR_NOT_ENOUGH_MONEY = 125,
    CURSOR_CANT_SELL_ITEM = 126,
    CURSOR_RESET_CONTROLS = 127,
    CURSOR_SAVE_GAME_TO_POSITION = 128,
    CURSOR_LOAD_FROM_QUICK_SAVE = 129,
    CURSOR_LOAD_FROM_NORMAL_SAVE = 130,
    CURSOR_REMOVE_TO_CARGO_BAY = 131,
    CURSOR_REMOVE_ALL_TO_CARGO = 132,
    CURSOR_HULL_INTEGRITY = 133,
    CURSOR_WEAPONS_OVERHEAT = 134,
    CURSOR_NUMBER_OF_WS = 135,
    CURSOR_SAVE_CONTROLS = 136,
    CURSOR_SELECT_ITEM = 137,
    CURSOR_SELECT_QUICK_SAVE = 138,
    CURSOR_SELECT_SAVE_GAME = 139,
    CURSOR_SELECT = 140,
    CURSOR_SELL = 141,
    CURSOR_WEAPON_TEST = 142,
    CURSOR_SCROLL_TO_LEFT = 143,
    CURSOR_SCROLL_TO_RIGHT = 144,
    CURSOR_SELECT_WS = 145,
    CURSOR_SELECT_WS_EMPTY = 146,
    ITEM_HEAT = 147,
    ITEM_POWER = 148,
    ITEM_SPEED = 149,
    WEAPON_HEAT_0 = 150,
    WEAPON_HEAT_1 = 151,
    WEAPON_HEAT_2 = 152,
    WEAPON_HEAT_3 = 153,
    WEAPON_HEAT_4 = 154,
    WEAPON_HEAT_5 = 155,
    WEAPON_HEAT_6 = 156,
    WEAPON_HEAT_7 = 157,
    WEAPON_POWER_1 = 158,
    WEAPON_POWER_2 = 159,
    WEAPON_POWER_3 = 160,
    WEAPON_POWER_4 = 161,
    WEAPON_POWER_5 = 162,
    WEAPON_POWER_6 = 163,
    WEAPON_POWER_7 = 164,
    WEAPON_SPEED_0 = 165,
    WEAPON_SPEED_1 = 166,
    WEAPON_SPEED_2 = 167,
    WEAPON_SPEED_3 = 168,
    WEAPON_SPEED_4 = 169,
    WEAPON_SPEED_5 = 170,
    WEAPON_SPEED_6 = 171,
    WEAPON_SPEED_7 = 172,
    DLG_QUIT_GAME_1 = 173,
    DLG_QUIT_GAME_2 = 174,
    DLG_QUIT_GAME_3 = 175,
    DLG_END_CAPAIGN_1 = 176,
    DLG_END_CAPAIGN_2 = 177,
    DLG_END_CAPAIGN_3 = 178,
    REMCON_ACTIVATE = 179,
    CTV_BODY_COUNT = 180,
    CTV_1 = 181,
    CTV_2 = 182,
    CTV_3 = 183,
    CTV_4 = 184,
    CTV_5 = 185,
    CTV_6 = 186,
    HUD_INTEGRITY_CRITICAL = 187,
    HUD_MISSION_METER = 188,
    HUD_SCORE = 189,
    STATS_RECORD = 190,
    STATS_MEDALS = 191,
    BTN_BACK = 192,
    BTN_YES = 193,
    BTN_NO = 194,
    BTN_BUY = 195,
    BTN_CHANGE = 196,
    BTN_SELL = 197,
    BTN_REMOVE = 198,
    BTN_BRIBE = 199,
    BTN_EXTRADITE = 200,
    BTN_DEFAULT = 201,
    BTN_SAVE = 202,
    BTN_LOAD = 203,
    BTN_GO = 204,
    CONTROLS_MOVE_LEFT = 205,
    CONTROLS_MOVE_RIGHT = 206,
    CONTROLS_MOVE_UP = 207,
    CONTROLS_MOVE_DOWN = 208,
    CONTROLS_FIRE = 209,
    CONTROLS_BOMBS = 210,
    CONTROLS_REMCON = 211,
    CONTROLS_ROTARY_PLUS = 212,
    CONTROLS_ROTARY_MINUS = 213,
    CONTROLS_TIME_COMPRESSOR = 214,
    OPTIONS_OPTIONS = 215,
    OPTIONS_CONTROLS = 216,
    OPTIONS_SOUND_VOLUME = 217,
    OPTIONS_MUSIC_VOLUME = 218,
    OPTIONS_DETAILS = 219,
    OPTIONS_DETAILS_ULTRA_LOW = 220,
    OPTIONS_DETAILS_LOW = 221,
    OPTIONS_DETAILS_MEDIUM = 222,
    OPTIONS_DETAILS_HIGH = 223,
    OPTIONS_DETAILS_FULL = 224,
    OPTIONS_FULL_SCREEN = 225,
    OPTIONS_GORE = 226,
    SLOT_DESC_FRONT = 227,
    SLOT_DESC_REAR = 228,
    SLOT_DESC_MISSILES = 229,
    SLOT_DESC_BOMBS = 230,
    CHEATER = 231,
    HERO_RANK_0 = 232,
    HERO_RANK_1 = 233,
    HERO_RANK_2 = 234,
    HERO_RANK_3 = 235,
    HERO_RANK_4 = 236,
    HERO_RANK_5 = 237,
    HERO_RANK_6 = 238,
    HERO_RANK_7 = 239,
    HERO_RANK_8 = 240,
    HERO_RANK_9 = 241,
    HERO_RANK_10 = 242,
    MSG_WEAPON_EXPIRED = 243,
};

extern const char g_FixedTextNames[kFixedTextCount][32];
extern CPZArray<CExternalText>* g_TextList; // null before the first load
extern int g_FixedTextIndex[kFixedTextCount];
extern int g_Language; // 0 default, 1 FR, 2 RU

// Replaces the bundle by the file; 0 or 0x80004005 (the old bundle stays).
int LoadExternalStrings(const char* path);
// Deletes every text and the table.
void FreeExternalStrings();
CExternalText* FindExternalText(const char* id);
// FindExternalText, logging "Undefined bundle string '%s'" when missing.
CExternalText* GetBundleText(const char* id);
int FindExternalTextIndex(const char* id);
int BindFixedTexts();
// The characters of a bound fixed text, or null. Shared: do not change or free.
const char* GetText(int fixedId);

// One value for a placeholder of a bundle text.
struct TextArg {
    TextArg(int v) : number(v), real(v) {}
    TextArg(long v) : number(v), real((double)v) {}
    TextArg(long long v) : number(v), real((double)v) {}
    TextArg(unsigned v) : number(v), real(v) {}
    TextArg(unsigned long v) : number((long long)v), real((double)v) {}
    TextArg(double v) : number((long long)v), real(v) {}
    TextArg(const char* v) : text(v ? v : ""), isText(true) {}
    long long number = 0;
    double real = 0;
    const char* text = "";
    bool isText = false;
};

// Fills the placeholders of a bundle text (%s, %i, %d, %u, %x, %c, %f with
// optional flags, width and precision; %% for a percent sign) with the values
// in order, without ever using the text as a printf format. Placeholders
// beyond the values stay empty; other '%' sequences are copied unchanged.
// Always terminates inside out (size >= 1); returns the length written.
int FormatBundleText(char* out, int size, const char* text, std::initializer_list<TextArg> args);
