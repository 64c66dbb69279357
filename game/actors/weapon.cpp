/*
 * Reads weapon definitions and fires the weapons built from them. LoadWeapons fills g_WeaponDefs,
 * where each CWeaponDef owns its fire streams, and CompleteLevels then fills the levels that the
 * file left open. CWeapon::Init binds a weapon to a definition and makes one CWeaponStream for
 * each fire stream; the definition must outlive the weapon. CWeapon::Update runs once a frame for
 * reloading, start-up, firing, sound and the muzzle sprite, and its streams create shots or run
 * triggers. Names of shots, emitters, triggers, sprites and sounds become indices or pointers
 * during reading, so those have to be loaded first.
 */
#include "game/actors/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/engine_hooks.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/state/level_state.h"

CPZArray<CWeaponDef>* g_WeaponDefs = nullptr;
// One count for each blocker class. CWeapon::Update holds fire while the count of its class has
// reached the weapon's blocker_limit.
int g_WeaponBlockerCounts[kWeaponBlockerClasses] = {0, 0, 0, 0};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;

// Brings a level into 0..kWeaponLevels - 1, so that it can index the per-level tables.
int ClampLevel(int level) {
    if (level < 0)
        return 0;
    return level >= kWeaponLevels ? kWeaponLevels - 1 : level;
}

// The definition being read: the last of the table (a header appends it).
const char* WeaponBeingRead() {
    // Stream readers get only the CFireDef, which does not know its weapon, so error messages take
    // the name from here.
    const CWeaponDef* def = g_WeaponDefs && g_WeaponDefs->count > 0
                                ? g_WeaponDefs->items[g_WeaponDefs->count - 1]
                                : nullptr;
    return def ? def->name : "";
}

// The numbers of a key with a fixed count whose first value is a level:
// the level checked as written (false after format's line error, which
// takes the key's suffix when named and the level), then every number held
// to lo..hi. False after the reader's count error too.
bool LevelValues(CPZIniFile& ini, CPZIList& v, int count, const char* format, bool named, int lo,
                 int hi) {
    if (ini.GetIntList(ini.key, &v, count) < 0)
        return false;
    const int level = v.data[0];
    if (level < 0 || level >= kWeaponLevels) {
        if (named)
            ini.Error(format, ini.keySuffix, level, kWeaponLevels);
        else
            ini.Error(format, level, kWeaponLevels);
        return false;
    }
    ini.LimitList(&v, lo, hi);
    return true;
}

// Weapon keys.

int ReadFireSound(CPZIniFile& ini, CWeaponDef& def, int lo, int hi) {
    // Without sound the line is passed over, whatever it holds.
    if (!g_SoundOn)
        return 0;
    // The key is sound_fire.NAME = level, time. The time decides how the weapon plays the sound
    // later: above 0 it is held on a channel for at least that long, at 0 it is played once for
    // each volley.
    CPZIList v;
    if (ini.GetIntList(ini.key, &v, 2) < 0)
        return PZ_FAIL;
    const int level = v.data[0];
    if (level < 0 || level >= kWeaponLevels) {
        ini.Error("sound_fire.%s = %i, %i - level out of range (0 - %i)", ini.keySuffix, v.data[0],
                  v.data[1], kWeaponLevels - 1);
        return PZ_FAIL;
    }
    const int id = FindSound(ini.keySuffix);
    if (id < 0) {
        ini.Error("Unable to set 'sound_fire.%s' for [weapon = %s]", ini.keySuffix, def.name);
        return PZ_FAIL;
    }
    ini.LimitList(&v, lo, hi);
    def.sound_fire[level] = id;
    def.sound_time[level] = v.data[1] * 0.001f;
    return 0;
}

int ReadBlocker(CPZIniFile& ini, CWeaponDef& def, int lo, int hi) {
    CPZIList v;
    if (ini.GetIntList(ini.key, &v, 2) < 0)
        return PZ_FAIL;
    if (v.data[0] > kWeaponBlockerClasses - 1) {
        ini.Error("Param weapon_blocker out of range (%i > %i)", v.data[0],
                  kWeaponBlockerClasses - 1);
        return PZ_FAIL;
    }
    ini.LimitList(&v, lo, hi);
    // Any negative class means no blocker and is stored as -1, which is why only the upper bound
    // is an error.
    def.blocker_class = v.data[0] < 0 ? -1 : v.data[0];
    def.blocker_limit = v.data[1];
    return 0;
}

// The numbers are level, magazine size and milliseconds for one round: 2, 5, 1500 gives level 2
// five rounds at 1.5 seconds each. Levels without a line keep a magazine of 0, which means
// unlimited fire.
int ReadReload(CPZIniFile& ini, CWeaponDef& def, int lo, int hi) {
    CPZIList v;
    if (!LevelValues(ini, v, 3, "Wrong level for reload param", false, lo, hi))
        return PZ_FAIL;
    def.magazine[v.data[0]] = v.data[1];
    def.reload_time[v.data[0]] = v.data[2] * 0.001f;
    return 0;
}

int ReadFireSprite(CPZIniFile& ini, CWeaponDef& def, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, 2, lo, hi) < 0)
        return PZ_FAIL;
    if (def.fire_sprite) {
        ini.Error("fire_sprite already defined for [weapon = %s]", def.name);
        return PZ_FAIL;
    }
    CPZSprite* sheet = FindSpriteTypeByName(ini.keySuffix);
    if (!sheet) {
        ini.Error("Unable to set fire_sprite.%s for [weapon = %s]", ini.keySuffix, def.name);
        return PZ_FAIL;
    }
    // The sheet is borrowed from the sprite table; the two numbers are its offset from the
    // weapon's position.
    def.fire_sprite = sheet;
    def.fire_sprite_x = v.data[0];
    def.fire_sprite_y = v.data[1];
    return 0;
}

// <stream = N> (or a stream key line): a new fire stream, the current one
// from here on; N is not kept.
int ReadStream(CPZIniFile&, CWeaponDef& def, int, int) {
    if (!def.streams)
        def.streams = new CPZArray<CFireDef>();
    def.streams->Add(new CFireDef());
    return 0;
}

// Every number of a weapon is a position, count or time within the span limit.
constexpr int kSpan = kIniSpanLimit;
const KeyRow<CWeaponDef> kWeaponKeys[] = {
    {"sound_fire", nullptr, -kSpan, kSpan, ReadFireSound},
    {"weapon_blocker", nullptr, -kSpan, kSpan, ReadBlocker},
    {"reload", nullptr, -kSpan, kSpan, ReadReload},
    {"fire_sprite", nullptr, -kSpan, kSpan, ReadFireSprite},
    {"shell_type", &CWeaponDef::shell_type, -kSpan, kSpan, nullptr},
    {"stream", nullptr, 0, 0, ReadStream},
};

// Stream keys.

// A per-level list: value i to level i, later levels 0, values past the
// tenth ignored; every value held to lo..hi. Times are milliseconds.
template <float (CFireDef::*Table)[kWeaponLevels]>
int ReadLevelTimes(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    // All ten levels are written, so a short list also replaces the constructor's values:
    // shot_delay = 200, 150 gives 0.2 and 0.15 seconds for levels 0 and 1 and 0 for the rest.
    CPZIList v;
    ini.GetIntList(ini.key, &v, 0);
    ini.LimitList(&v, lo, hi);
    for (int i = 0; i < kWeaponLevels; ++i)
        (s.*Table)[i] = i < v.count ? v.data[i] * 0.001f : 0.0f;
    return 0;
}

// Integers stay integers (a float holds only 24 bits).
template <int (CFireDef::*Table)[kWeaponLevels]>
int ReadLevelNumbers(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    CPZIList v;
    ini.GetIntList(ini.key, &v, 0);
    ini.LimitList(&v, lo, hi);
    for (int i = 0; i < kWeaponLevels; ++i)
        (s.*Table)[i] = i < v.count ? v.data[i] : 0;
    return 0;
}

int ReadStartAngle(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    s.start_angle = ini.LimitedValue(lo, hi) * kDegToRad;
    return 0;
}

// The numbers are level, from, to and speed, with the angles in degrees. A speed of -1 is kept as
// the mark for a random angle; other speeds are hundredths, so 200 becomes 2.0 radians of phase a
// second.
int ReadAngle(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    CPZIList v;
    if (!LevelValues(ini, v, 4, "Wrong angle level! %i <> [0 - %i]", false, lo, hi))
        return PZ_FAIL;
    const int l = v.data[0];
    s.angle_from[l] = v.data[1] * kDegToRad;
    s.angle_to[l] = v.data[2] * kDegToRad;
    s.angle_speed[l] = v.data[3] == -1 ? -1.0f : v.data[3] * 0.01f;
    return 0;
}

// NAME.SUFFIX = level, ...: exactly count numbers, the suffix looked up by
// find (unknown: unknownError with the suffix and the weapon), the level
// checked (levelError), the numbers held to lo..hi. The index of the
// suffix, or PZ_FAIL after the line error.
int ReadLinkedLevel(CPZIniFile& ini, CPZIList& v, int count, int (*find)(const char*),
                    const char* unknownError, const char* levelError, bool levelNamed, int lo,
                    int hi) {
    // LevelValues below reads the same numbers again. Reading them here first fixes the order of
    // the errors: a wrong count is reported before an unknown name, and that before a wrong level.
    if (ini.GetIntList(ini.key, &v, count) < 0)
        return PZ_FAIL;
    const int index = find(ini.keySuffix);
    if (index < 0) {
        ini.Error(unknownError, ini.keySuffix, WeaponBeingRead());
        return PZ_FAIL;
    }
    if (!LevelValues(ini, v, count, levelError, levelNamed, lo, hi))
        return PZ_FAIL;
    return index;
}

// NAME.SUFFIX = level, x, y: the looked-up index and its offset at the level.
int ReadLinkedPoint(CPZIniFile& ini, int (*find)(const char*), const char* unknownError,
                    const char* levelError, int (&index)[kWeaponLevels], int (&x)[kWeaponLevels],
                    int (&y)[kWeaponLevels], int lo, int hi) {
    // The arrays come in as references of fixed size, so only a table with kWeaponLevels entries
    // can be passed. Nothing is written unless the name and the level are both good.
    CPZIList v;
    const int found = ReadLinkedLevel(ini, v, 3, find, unknownError, levelError, true, lo, hi);
    if (found < 0)
        return PZ_FAIL;
    const int l = v.data[0];
    index[l] = found;
    x[l] = v.data[1];
    y[l] = v.data[2];
    return 0;
}

int ReadEmitor(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    return ReadLinkedPoint(ini, FindEmitorType, "Unable to set emitor.%s for [weapon = %s]",
                           "Wrong emitor.%s level! %i <> [0 - %i]", s.emitor, s.emitor_x,
                           s.emitor_y, lo, hi);
}

int ReadTrigger(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    return ReadLinkedPoint(ini, g_TriggerHooks.find, "Unable to set trigger.%s for [weapon = %s]",
                           "Wrong trigger.%s level! %i <> [0 - %i]", s.trigger, s.trigger_x,
                           s.trigger_y, lo, hi);
}

// The numbers are level, x, y and origin. Origin 0 makes Fire turn the offset with the weapon's
// aim; any other value measures it unturned from the hero's hot spot.
int ReadShot(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    CPZIList v;
    const int index =
        ReadLinkedLevel(ini, v, 4, FindShotType, "Unable to set shot.%s - unknown shot ID.",
                        "Wrong shot level! %i <> [0 - %i]", false, lo, hi);
    if (index < 0)
        return PZ_FAIL;
    const int l = v.data[0];
    s.shot[l] = index;
    s.shot_x[l] = v.data[1];
    s.shot_y[l] = v.data[2];
    s.shot_origin[l] = v.data[3];
    return 0;
}

// The numbers are level, starting alpha, alpha lost in a second and milliseconds before the loss
// begins.
int ReadAlpha(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    CPZIList v;
    if (!LevelValues(ini, v, 4, "Wrong alpha level! %i <> [0 - %i]", false, lo, hi))
        return PZ_FAIL;
    const int l = v.data[0];
    s.alpha[l] = static_cast<float>(v.data[1]);
    s.alpha_rate[l] = static_cast<float>(v.data[2]);
    s.alpha_delay[l] = v.data[3] * 0.001f;
    return 0;
}

// level, start %, end %, rate % of one axis.
int ReadScaleAxis(CPZIniFile& ini, const char* levelError, float (&start)[kWeaponLevels],
                  float (&end)[kWeaponLevels], float (&rate)[kWeaponLevels], int lo, int hi) {
    // Percentages become factors: 50, 100, 200 starts at half size and grows to full size at 2.0 a
    // second, so in a quarter of a second.
    CPZIList v;
    if (!LevelValues(ini, v, 4, levelError, false, lo, hi))
        return PZ_FAIL;
    const int l = v.data[0];
    start[l] = v.data[1] * 0.01f;
    end[l] = v.data[2] * 0.01f;
    rate[l] = v.data[3] * 0.01f;
    return 0;
}
int ReadScaleW(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    return ReadScaleAxis(ini, "Wrong scale_w level! %i <> [0 - %i]", s.scale_w_start, s.scale_w_end,
                         s.scale_w_rate, lo, hi);
}
int ReadScaleH(CPZIniFile& ini, CFireDef& s, int lo, int hi) {
    return ReadScaleAxis(ini, "Wrong scale_h level! %i <> [0 - %i]", s.scale_h_start, s.scale_h_end,
                         s.scale_h_rate, lo, hi);
}

// Keys of a <stream>. Delays are milliseconds, never below 0; heat and power
// are amounts within the amount limit (a negative heat cools the gun); every
// other number lies within the span limit.
constexpr int kAmount = kIniAmountLimit;
const KeyRow<CFireDef> kStreamKeys[] = {
    {"shot_delay", nullptr, 0, kSpan, ReadLevelTimes<&CFireDef::shot_delay>},
    {"track", &CFireDef::track, -kSpan, kSpan, nullptr},
    {"state", nullptr, -kSpan, kSpan, ReadLevelNumbers<&CFireDef::state>},
    {"heat", nullptr, -kAmount, kAmount, ReadLevelNumbers<&CFireDef::heat>},
    {"angle", nullptr, -kSpan, kSpan, ReadAngle},
    {"shot_collision", &CFireDef::shot_collision, -kSpan, kSpan, nullptr},
    {"power", nullptr, -kAmount, kAmount, ReadLevelNumbers<&CFireDef::power>},
    {"shot_speed", nullptr, -kSpan, kSpan, ReadLevelNumbers<&CFireDef::shot_speed>},
    {"start_delay", nullptr, 0, kSpan, ReadLevelTimes<&CFireDef::start_delay>},
    {"emitor", nullptr, -kSpan, kSpan, ReadEmitor},
    {"trigger", nullptr, -kSpan, kSpan, ReadTrigger},
    {"shot", nullptr, -kSpan, kSpan, ReadShot},
    {"alpha", nullptr, -kSpan, kSpan, ReadAlpha},
    {"scale_w", nullptr, -kSpan, kSpan, ReadScaleW},
    {"scale_h", nullptr, -kSpan, kSpan, ReadScaleH},
    {"shot_layer", &CFireDef::shot_layer, -kSpan, kSpan, nullptr},
    {"start_angle", nullptr, -kSpan, kSpan, ReadStartAngle},
};

} // namespace

// Every level starts out active, with five shots a second at speed 500, but with no shot, emitter
// or trigger, for which -1 stands.
CFireDef::CFireDef() : shot_layer(0), track(0), shot_collision(2), start_angle(kWeaponNoAngle) {
    for (int i = 0; i < kWeaponLevels; ++i) {
        // This value marks a level as not given. CompleteLevels looks for it and replaces it.
        angle_from[i] = angle_to[i] = kWeaponNoAngle;
        angle_speed[i] = 0.0f;
        heat[i] = 0;
        shot[i] = -1;
        state[i] = 1;
        power[i] = 50;
        shot_delay[i] = 0.2f;
        shot_x[i] = shot_y[i] = 0;
        shot_origin[i] = 0;
        shot_speed[i] = 500;
        emitor[i] = -1;
        emitor_x[i] = emitor_y[i] = 0;
        trigger[i] = -1;
        trigger_x[i] = trigger_y[i] = 0;
        scale_w_start[i] = scale_h_start[i] = 1.0f;
        scale_w_end[i] = scale_h_end[i] = 1.0f;
        scale_w_rate[i] = scale_h_rate[i] = 0.0f;
        alpha[i] = 255.0f;
        alpha_rate[i] = 0.0f;
        alpha_delay[i] = 0.0f;
        start_delay[i] = 0.0f;
    }
}

CWeaponDef::CWeaponDef()
    : fire_sprite(nullptr), shell_type(0), blocker_class(-1), blocker_limit(0), fire_sprite_x(0),
      fire_sprite_y(0), streams(nullptr) {
    name[0] = '\0';
    for (int i = 0; i < kWeaponLevels; ++i) {
        // -1 means no stream leads at this level; SelectLeadStreams sets the real index.
        lead_stream[i] = -1;
        sound_fire[i] = -1;
        magazine[i] = 0;
        reload_time[i] = 0.0f;
        sound_time[i] = 0.0f;
    }
}

CWeaponDef::~CWeaponDef() {
    FreeWeaponDefs(this);
}

// For each level picks the active stream with the shortest shot delay. The comparison is strict,
// so the first of equals wins: delays 0.3, 0.1 and 0.1 give stream 1. CWeapon::Update lets this
// stream's timer decide when the weapon is ready to start.
void CWeaponDef::SelectLeadStreams() {
    if (!streams)
        return;
    for (int level = 0; level < kWeaponLevels; ++level) {
        float best = 999999.0f;
        for (int j = 0; j < streams->count; ++j) {
            const CFireDef* s = streams->items[j];
            if (s && s->state[level] != 0 && s->shot_delay[level] < best) {
                lead_stream[level] = j;
                best = s->shot_delay[level];
            }
        }
    }
}

// A level without its own sound or angles takes those of the nearest lower level that has them:
// with sounds at levels 0 and 3, levels 1 and 2 repeat level 0 and levels 4 to 9 repeat level 3.
// It has to run after loading and before CWapon::Init, whose streams copy the angles directly and
// would take kWeaponNoAngle for a real one.
void CWeaponDef::CompleteLevels() {
    int lastSound = -1;
    float lastTime = 0.0f;
    for (int l = 0; l < kWeaponLevels; ++l) {
        if (sound_fire[l] < 0) {
            sound_fire[l] = lastSound;
            sound_time[l] = lastTime;
        } else {
            lastSound = sound_fire[l];
            lastTime = sound_time[l];
        }
    }
    for (int j = 0; streams && j < streams->count; ++j) {
        CFireDef* s = streams->items[j];
        if (!s)
            continue;
        // Levels below the first one given get angle 0 and speed 0, which is straight along the
        // aim.
        float from = 0.0f, to = 0.0f, speed = 0.0f;
        for (int l = 0; l < kWeaponLevels; ++l) {
            if (s->angle_from[l] == kWeaponNoAngle) {
                s->angle_from[l] = from;
                s->angle_to[l] = to;
                s->angle_speed[l] = speed;
            } else {
                from = s->angle_from[l];
                to = s->angle_to[l];
                speed = s->angle_speed[l];
            }
        }
    }
    SelectLeadStreams();
}

// Deletes only the streams; the definition itself stays. The pointer is cleared, so a second call
// does nothing. Live weapon streams point at these entries, so the weapons have to be cleared
// first.
void FreeWeaponDefs(CWeaponDef* def) {
    if (!def || !def->streams)
        return;
    def->streams->DeleteAll();
    delete def->streams;
    def->streams = nullptr;
}

void FreeAllWeaponDefs() {
    if (!g_WeaponDefs)
        return;
    g_WeaponDefs->DeleteAll();
    delete g_WeaponDefs;
    g_WeaponDefs = nullptr;
}

int LoadWeapons(const char* path) {
    CPZIniFile ini;
    CWeaponDef* def = nullptr;
    int weapons = 0;
    // Remembered because the table may already hold weapons from other files; the log line counts
    // the streams of this file only.
    const int first = g_WeaponDefs ? g_WeaponDefs->count : 0;
    const int read = ini.ReadKeys(path, "LoadWeapons", [&] {
        // Headers of other kinds name nothing here.
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            if (!ini.IsKey("weapon"))
                return 0;
            if (!g_WeaponDefs)
                g_WeaponDefs = new CPZArray<CWeaponDef>();
            if (FindWeaponDef(ini.value) >= 0) {
                ini.Error("[Weapon = %s] already exist", ini.value);
                return PZ_FAIL;
            }
            def = new CWeaponDef();
            // Cut to 47 characters, and the value goes in as an argument so that a percent sign in
            // a name is not read as a format.
            snprintf(def->name, sizeof def->name, "%.47s", ini.value);
            // Has to be added before its keys are read, since WeaponBeingRead takes the last entry
            // for the current one.
            g_WeaponDefs->Add(def);
            ++weapons;
            return 0;
        }
        // Keys before the first header have no definition; stream keys
        // before the first stream of a definition have no stream.
        if (!def)
            return 0;
        // Weapon keys are tried first and stream keys only when this returned 0. The last stream
        // is fetched afterwards, because this very line may have created it.
        const int taken = ini.ApplyKeyRows(kWeaponKeys, *def);
        CFireDef* stream = def->streams ? def->streams->GetAt(def->streams->count - 1) : nullptr;
        if (taken != 0 || !stream)
            return taken;
        return ini.ApplyKeyRows(kStreamKeys, *stream);
    });
    if (read != 0)
        return PZ_FAIL;
    int streams = 0;
    for (int i = first; g_WeaponDefs && i < g_WeaponDefs->count; ++i)
        if (const CWeaponDef* d = g_WeaponDefs->items[i])
            streams += d->streams ? d->streams->count : 0;
    Log("Loaded %i weapon and %i fire defs from file %s", weapons, streams, path);
    return 0;
}

int FindWeaponDef(const char* name) {
    return FindByName(g_WeaponDefs, name, [](const CWeaponDef& d) { return d.name; });
}

CWeaponStream::CWeaponStream()
    : def(nullptr), timer(0.0f), weapon(nullptr), emitor(nullptr), angle(0.0f), phase(0.0f),
      sweep(0), level(0) {}

// Only the emitter is owned; the definition and the weapon are borrowed.
CWeaponStream::~CWeaponStream() {
    delete emitor;
}

// Copies the weapon's level and uses its slot kind and offsets, so those must be set before this
// call. The emitter's place is worked out here once and does not follow a later change of the
// offsets.
int CWeaponStream::Init(CWeapon* owner, CFireDef* fireDef) {
    weapon = owner;
    def = fireDef;
    level = ClampLevel(owner->level);
    // The first shot waits for both delays: 0.5 and 0.2 give 0.7 seconds.
    timer = def->start_delay[level] + def->shot_delay[level];
    angle = def->angle_from[level];
    const float from = def->angle_from[level], to = def->angle_to[level];
    sweep = to > from ? 1 : (to < from ? -1 : 0);
    const int e = def->emitor[level];
    if (e >= 0) {
        delete emitor;
        emitor = nullptr;
        // An index outside the table (a reloaded emitter file) makes no emitter.
        CEmitorType* type = g_EmitorTypes ? g_EmitorTypes->GetAt(e) : nullptr;
        if (type) {
            emitor = new CEmitor();
            emitor->Init(type);
            if (owner->slot_kind == 3)
                emitor->direction = -1;
            const int fx = owner->def ? owner->def->fire_sprite_x : 0;
            const int fy = owner->def ? owner->def->fire_sprite_y : 0;
            // Relative to the hero's corner: sprite offset, weapon offset and the stream's own
            // offset added up.
            emitor->x = fx + owner->offset_x + def->emitor_x[level];
            emitor->y = fy + owner->offset_y + def->emitor_y[level];
        }
    }
    return 0;
}

// Takes off one frame's time at each call, so it may be called only once a frame. Before the
// weapon has started, its start-up step calls this for the lead stream; afterwards Fire does.
bool CWeaponStream::CountDown() {
    timer -= FrameTime();
    return timer <= 0.0f;
}

void CWeaponStream::UpdateAngle() {
    const float speed = def->angle_speed[level];
    const float from = def->angle_from[level], to = def->angle_to[level];
    if (speed > 0.0f) {
        phase += speed * FrameTime();
        // Swings smoothly between the two ends: from -0.2 to 0.4 the centre is 0.1 and the swing
        // 0.3 to either side. A speed of 0 takes neither branch and leaves the angle as it is.
        angle = (from + to) / 2.0f + (to - from) / 2.0f * std::sin(phase);
    } else if (speed == -1.0f) {
        angle = RandFloat(from, to);
    }
}

// Overwrites the stream's angle with an absolute direction to the nearest enemy. False leaves the
// angle untouched, and Fire then aims relative to the weapon as usual.
bool CWeaponStream::TrackTarget(float x, float y) {
    CEnemy* enemy = FindNearestEnemy(x, y, nullptr, 0);
    if (!enemy || !enemy->mainPart || !enemy->mainPart->sprite)
        return false;
    angle = enemy->mainPart->sprite->GetAngleTo(x, y) + kPi;
    return true;
}

// The shots counter and, in a mission, the trial count of a lent item.
static void CountShot(CWeapon* weapon) {
    // Called once for a shot and once for a trigger, so a stream that has both counts two. The
    // trial count goes down only in missions and only for an item whose type has a trial.
    ++g_LevelStats[kStatShotsFired];
    if (g_LevelType == kLevelMission && weapon->item && weapon->item_type &&
        weapon->item_type->trial != 0)
        --weapon->item->trial;
}

// Fires at most once a call. Returns 1 when the delay has run out, even if the stream has neither
// shot nor trigger, and the weapon then charges heat and a round; 0 means switched off or still
// waiting.
int CWeaponStream::Fire(float x, float y, CHero* hero) {
    const int l = level;
    if (def->state[l] < 1)
        return 0;
    // Runs on waiting frames too, so that a sweep goes on evenly between shots.
    UpdateAngle();
    if (!CountDown()) {
        if (emitor && hero) {
            const int hx = hero->hotX, hy = hero->hotY;
            // The emitter's offsets were measured from the hero's corner, so his hot spot is set
            // to 0 for this call and put back right after.
            hero->hotX = hero->hotY = 0;
            emitor->Update(hero);
            hero->hotX = hx;
            hero->hotY = hy;
        }
        return 0;
    }
    // Set anew rather than added to, so time lost beyond the delay is not made up by extra shots.
    timer = def->shot_delay[l];

    const float a = weapon->aim_angle;
    float sx, sy;
    if (def->shot_origin[l] == 0 || !hero) {
        // Turns the offset with the aim. At the usual aim of pi the cosine is -1 and the sine 0,
        // so an offset of 20, -4 gives the point x + 20, y - 4.
        sx = x - def->shot_x[l] * std::cos(a) - def->shot_y[l] * std::sin(a);
        sy = y + def->shot_x[l] * std::sin(a) - def->shot_y[l] * std::cos(a);
    } else {
        // Starts from the hero's scaled hot spot instead of the weapon, with the offset added
        // unturned.
        sx = static_cast<float>(static_cast<int>(hero->hotX * hero->scaleX)) + hero->x +
             def->shot_x[l];
        sy = static_cast<float>(static_cast<int>(hero->hotY * hero->scaleY)) + hero->y +
             def->shot_y[l];
    }

    // A tracked angle is already absolute, while a swept or random one is added to the weapon's
    // aim.
    const float d = (def->track && TrackTarget(x, y)) ? angle : a + angle;
    // Angles run so that 0 flies left and pi flies right: aim pi with stream angle 0 and speed 500
    // gives vx = 500 and vy = 0.
    const float vx = -std::cos(d) * def->shot_speed[l];
    const float vy = std::sin(d) * def->shot_speed[l];

    if (def->shot[l] >= 0) {
        // Any nonzero shot_layer picks list 0, behind the heroes; 0 picks list 1, in front.
        CPZList<CShot>* list = g_ShotLists[def->shot_layer ? 0 : 1];
        CShot* shot = list ? FireShot(list, def->shot[l], sx, sy, vx, vy, def->scale_w_start[l],
                                      def->scale_h_start[l])
                           : nullptr;
        if (shot) {
            // Without a fixed start angle the picture points along the flight, by the same formula
            // that CShot::Turn uses for falling shots.
            shot->angle =
                def->start_angle != kWeaponNoAngle ? def->start_angle : kPi - std::atan2(vy, vx);
            // A new shot belongs to the enemies by default, so the side has to be set here, before
            // the list is next updated.
            shot->hits_enemies = 1;
            shot->power = def->power[l];
            shot->collision_mode = def->shot_collision;
            shot->scale_target_x = def->scale_w_end[l];
            shot->scale_target_y = def->scale_h_end[l];
            shot->scale_rate_x = def->scale_w_rate[l];
            shot->scale_rate_y = def->scale_h_rate[l];
            shot->alpha = def->alpha[l];
            shot->alpha_rate = def->alpha_rate[l];
            shot->alpha_delay = def->alpha_delay[l];
            CountShot(weapon);
        }
    }
    // Triggers need a hero, because their place counts from his position and the weapon's offset,
    // without turning by the aim.
    if (def->trigger[l] >= 0 && hero) {
        g_TriggerHooks.execute(def->trigger[l],
                               static_cast<int>(weapon->offset_x + hero->x + def->trigger_x[l]),
                               static_cast<int>(weapon->offset_y + hero->y + def->trigger_y[l]),
                               def->power[l], nullptr);
        CountShot(weapon);
    }
    return 1;
}

CWeapon::CWeapon()
    : def(nullptr), fire_sprite(nullptr), streams(nullptr), level(0), offset_x(0), offset_y(0),
      rounds(0), reload_timer(0.0f), aim_angle(0.0f), silent(0), sound_channel(0),
      sound_timer(0.0f), slot_kind(-1), started(0), item(nullptr), item_type(nullptr),
      hero(nullptr), state(0) {}

// The definition, item, item type and hero are borrowed and stay. The sound is stopped here, as
// nobody else knows its channel.
CWeapon::~CWeapon() {
    if (sound_channel)
        SoundStopChannel(sound_channel);
    delete fire_sprite;
    ClearStreams();
}

// Uses the level already stored in the weapon, so that has to be set first. It can be called
// again: the old streams are dropped and new ones are made for the new definition. The magazine
// starts empty, and its first round comes after a full reload time.
int CWeapon::Init(CHero* owner, CWeaponDef* weaponDef, CShopItem* fromItem) {
    if (!weaponDef)
        return PZ_FAIL;
    item = fromItem;
    if (item)
        item_type = item->type;
    def = weaponDef;
    // Item and save-file levels index ten-entry tables.
    level = ClampLevel(item_type ? ClampShopItemLevel(item_type, level) : level);
    ClearStreams();
    if (def->streams) {
        streams = new CPZArray<CWeaponStream>();
        for (int i = 0; i < def->streams->count; ++i) {
            CFireDef* fd = def->streams->items[i];
            if (!fd)
                continue;
            CWeaponStream* s = new CWeaponStream();
            // Comes after the level was clamped, since the stream copies the level and indexes its
            // tables with it.
            s->Init(this, fd);
            streams->Add(s);
        }
    }
    rounds = 0;
    reload_timer = def->reload_time[level];
    hero = owner;
    return 0;
}

void CWeapon::SetSprite() {
    delete fire_sprite;
    fire_sprite = nullptr;
    if (def && def->fire_sprite) {
        fire_sprite = new CPZSpriteObject(def->fire_sprite);
        // State 0 keeps the sprite idle and hidden until a volley starts it.
        fire_sprite->state = 0;
    }
}

// A repeated call while already firing changes nothing, so a held button does not restart the
// sound's minimum time.
void CWeapon::StartFiring() {
    if (state == 1)
        return;
    state = 1;
    sound_timer = def ? def->sound_time[level] : 0.0f;
}

void CWeapon::StopFiring() {
    if (state != 1)
        return;
    // State 2 is the time in which a held sound may run out. Clearing started makes the weapon
    // wait again for the lead stream's timer, so quick tapping does not skip that stream's
    // remaining shot delay.
    state = 2;
    started = 0;
}

void CWeapon::ClearStreams() {
    if (!streams)
        return;
    streams->DeleteAll();
    delete streams;
    streams = nullptr;
}

// Empties the magazine and leaves each stream only its start delay, without the shot delay that
// Init adds. Setting started skips the wait for the lead stream.
void CWeapon::ArmForLevelStart() {
    rounds = 0;
    if (def)
        reload_timer = def->reload_time[level];
    for (int i = 0; streams && i < streams->count; ++i)
        if (CWeaponStream* s = streams->items[i])
            s->timer = s->def->start_delay[s->level];
    started = 1;
}

// Returns kWeaponNoStreams without a definition or streams, kWeaponNothingFired when no stream
// fired, and otherwise a value built from the heat of the streams that did.
int CWeapon::Update(CHero* owner) {
    if (!streams || !def)
        return kWeaponNoStreams;
    const float dt = FrameTime();
    const float px = offset_x + (owner ? owner->x : 0.0f);
    const float py = offset_y + (owner ? owner->y : 0.0f);
    int result = kWeaponNothingFired;
    const int magazineSize = def->magazine[level];

    // One round is added for each reload time, whether or not the weapon is being fired: a
    // magazine of 5 at 1.5 seconds is full after 7.5 seconds. The ready sound comes with the last
    // missing round, so a full magazine stays quiet.
    if (magazineSize > 0) {
        reload_timer -= dt;
        if (reload_timer <= 0.0f) {
            reload_timer = def->reload_time[level];
            if (rounds == magazineSize - 1)
                g_MenuHooks.playSound(kMenuSoundBombReady);
            if (rounds < magazineSize)
                ++rounds;
        }
    }
    sound_timer -= dt;

    // Leaves before the firing, start-up and sprite steps; reloading and the sound timer have
    // already moved on for this frame.
    if (def->blocker_class >= 0 && def->blocker_class < kWeaponBlockerClasses &&
        g_WeaponBlockerCounts[def->blocker_class] >= def->blocker_limit)
        return kWeaponNothingFired;

    if (state == 1 && started) {
        // Only slot kinds 0 and 2 get their aim here; the others keep the aim_angle they have. For
        // a rotary item the hero's angle is mirrored: with 0.3, slot 0 aims at pi + 0.3 and slot 2
        // at pi - 0.3.
        if (slot_kind == 0 || slot_kind == 2) {
            const float spread = owner ? owner->fire_angle : 0.0f;
            if (item_type && item_type->rotary_type != 0)
                aim_angle = slot_kind == 0 ? kPi + spread : kPi - spread;
            else
                aim_angle = kPi;
        }
        if (!(magazineSize > 0 && rounds <= 0)) {
            bool fired = false;
            // Every stream is called, even after one has fired, because Fire also counts down its
            // timer and moves its angle.
            for (int i = 0; i < streams->count; ++i) {
                CWeaponStream* s = streams->items[i];
                if (s && s->Fire(px, py, owner)) {
                    // The streams' heat adds up within the amount limit.
                    const long long sum = (result == kWeaponNothingFired ? -1LL : result) +
                                          static_cast<long long>(s->def->heat[level]);
                    result = IniClamp(sum, -kIniAmountLimit, kIniAmountLimit);
                    fired = true;
                }
            }
            if (fired) {
                // Firing restarts the wait for the next round, so steady fire faster than the
                // reload time gets no new rounds.
                reload_timer = def->reload_time[level];
                // One round for the whole volley, however many streams fired. Without a magazine
                // the number just runs below 0 and is not looked at.
                --rounds;
                // A muzzle animation still running is left to finish instead of being started over
                // by each volley.
                if (fire_sprite && fire_sprite->state == 0 && fire_sprite->sheet) {
                    fire_sprite->loops = 1;
                    fire_sprite->SetFrames(0, fire_sprite->sheet->frameCount - 1);
                    fire_sprite->state = 1;
                }
                // A sound still active on the kept channel is not started again. Only a sound with
                // a minimum time is kept in sound_channel, so the others start anew with each
                // volley.
                if (!silent && !(sound_channel && SoundIsActive(sound_channel))) {
                    const int id = def->sound_fire[level];
                    if (def->sound_time[level] > 0.0f)
                        sound_channel = PlaySoundAt(id, px, true, -1);
                    else
                        PlaySoundAt(id, px, false, -1);
                }
            }
        }
    } else if (state == 2) {
        // The held sound goes on until its minimum time is over: with 0.4 seconds and a release
        // after 0.1 it plays for 0.3 more. Starting to fire again before that keeps the same
        // channel.
        if (sound_timer <= 0.0f && sound_channel) {
            SoundStopChannel(sound_channel);
            sound_channel = 0;
            state = 0;
        }
    }

    // Runs whether or not the button is held, so the weapon gets ready while idle. When the lead
    // stream's timer is out, every stream is left with its start delay alone, which keeps the
    // streams' offsets to each other. Without a lead stream the weapon does not start.
    if (!started) {
        const int lead = def->lead_stream[level];
        CWeaponStream* leadStream = streams->GetAt(lead);
        if (leadStream && leadStream->CountDown()) {
            for (int i = 0; i < streams->count; ++i)
                if (CWeaponStream* s = streams->items[i])
                    s->timer = s->def->start_delay[s->level];
            started = 1;
        }
    }

    if (fire_sprite && fire_sprite->state != 0) {
        // A result of 4 ends the muzzle animation; the sprite goes back to idle and is not drawn
        // this frame.
        if (fire_sprite->Animate() == 4) {
            fire_sprite->state = 0;
        } else {
            // The sheet is drawn for an aim of pi, straight ahead, so that aim gives no rotation.
            fire_sprite->angle = aim_angle - kPi;
            fire_sprite->x = px + def->fire_sprite_x;
            fire_sprite->y = py + def->fire_sprite_y;
            fire_sprite->colour = 0xFFFFFFFFu;
            fire_sprite->DrawRotated(1.0f, 1.0f, -1);
        }
    }

    // Keeps a held sound in step with the weapon as it moves across the screen.
    if (sound_channel && SoundIsActive(sound_channel))
        SoundSetPanByX(sound_channel, px);
    return result;
}
