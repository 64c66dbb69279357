/*
 * Reads ship models from a text file into one global table, and builds the flying ship's sprite
 * sheet from the pictures its model names. LoadHeroModels empties the table, then routes what the
 * reader delivers to StartModel, to StartSlot or through one of two key tables into a field. The
 * last model in the table and the last slot in that model are the current ones, so the order in
 * the file decides where a value lands. Loading keeps pictures as names only;
 * CHero::BuildShipBitmaps later joins them with device levels into file names and layers the
 * pictures. The table owns its models, so a pointer to one is invalid after FreeHeroModels or
 * another load.
 */
#include "game/actors/hero_model.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/emitter.h"
#include "game/actors/hero.h"

// Created by StartModel at the first model header, so it is still null after loading a file that
// defines no model.
CPZArray<CHeroModel>* g_HeroModels = nullptr;

CHeroModelSlot::CHeroModelSlot() : kind(0), desc_offset(-999), angle(0.0f) {
    offset_big[0] = offset_big[1] = 0;
    offset_small[0] = offset_small[1] = 0;
}

// These values stand for every key a model's record leaves out. The picture and device_state
// pointers must start null, because their readers take a non-null pointer as a key already given.
CHeroModel::CHeroModel()
    : name(nullptr), engine_fire_pos{}, big_pos{0, 0}, big_engine_pos{0, 0}, big_nose_pos{0, 0},
      wing_lines_pos{-1, -1, 0, 0}, shell_pos{0, 0}, propeller_pos{-666, -666}, remcon_pos{60, 30},
      overheat_pos{27, 0}, shield_pos{0, 0}, nano_pos{0, 0}, circulus_pos{30, 16, 70, 60},
      shield_scale{1.5f, 1.0f}, nano_scale{1.0f, 1.0f}, damage_emitor{0, 0, 0, 0},
      engine_factor{200, 0}, wing_factor{1000, 2000}, nose_factor{1500, 1000, 150, 400},
      hull_factor{2000, 500}, device_count(0), anim_mode{0, 100}, ground_collision(1),
      device_state(nullptr), bitmap_big(nullptr), bitmap_small(nullptr), nose_bitmap_big(nullptr),
      nose_bitmap_small(nullptr), engine_bitmap_small(nullptr), engine_bitmap_big(nullptr),
      engine_fire_bitmap(nullptr), engine_flare_bitmap(nullptr),
      ship_item(nullptr), crect{0, 0, 0, 0} {}

// Every pointer the key readers allocate is released here, so a new owned field needs its own
// line. ship_item is left out because the model only borrows it.
CHeroModel::~CHeroModel() {
    delete name;
    delete device_state;
    slots.DeleteAll();
    delete bitmap_big;
    delete bitmap_small;
    delete nose_bitmap_big;
    delete nose_bitmap_small;
    delete engine_bitmap_small;
    delete engine_bitmap_big;
    delete engine_fire_bitmap;
    delete engine_flare_bitmap;
}

int CHeroModel::DeviceLevels(int device) const {
    // A model without a list, or a device number outside it, counts as level 0. A number from the
    // file is returned as it stands, negative ones included, so callers compare with 1 or 0
    // instead of testing for non-zero.
    if (!device_state || device < 0 || device >= device_state->count)
        return 0;
    return device_state->data[device];
}

void FreeHeroModels() {
    if (!g_HeroModels)
        return;
    g_HeroModels->DeleteAll();
    delete g_HeroModels;
    // The null lets a second call return at once and makes StartModel create a fresh table.
    g_HeroModels = nullptr;
}

int FindHeroModel(const char* name) {
    return FindByName(g_HeroModels, name,
                      [](const CHeroModel& m) { return m.name ? m.name->text : nullptr; });
}

namespace {

// Exactly N numbers into the array field F.
template <class T, size_t N, int (T::*F)[N]> int Ints(CPZIniFile& ini, T& t, int lo, int hi) {
    CPZIList v;
    // The numbers go to a local list first, so a refused line leaves the field with its earlier
    // values.
    if (ini.LimitedList(&v, static_cast<int>(N), lo, hi) < 0)
        return PZ_FAIL;
    for (size_t i = 0; i < N; ++i)
        (t.*F)[i] = v.data[i];
    return 0;
}

// Binding the field as a template argument gives each key a function of its own, which a table row
// can hold without further data.
template <int (CHeroModel::*F)[2]> constexpr auto Pair = Ints<CHeroModel, 2, F>;
template <int (CHeroModel::*F)[4]> constexpr auto Four = Ints<CHeroModel, 4, F>;

int ReadGroundCollision(CPZIniFile& ini, CHeroModel& m, int lo, int hi) {
    return ini.ReadNumbers(lo, hi, {&m.ground_collision});
}

// x, y, then the scale x and y in percent.
int ReadEffectPos(CPZIniFile& ini, CHeroModel& m, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, 4, lo, hi) < 0)
        return PZ_FAIL;
    const bool shield = ini.IsKey("shield_pos");
    int* pos = shield ? m.shield_pos : m.nano_pos;
    float* scale = shield ? m.shield_scale : m.nano_scale;
    pos[0] = v.data[0];
    pos[1] = v.data[1];
    scale[0] = v.data[2] * 0.01f;
    scale[1] = v.data[3] * 0.01f;
    return 0;
}

// One axis of the engine-fire offsets, for each D3 level.
int ReadEngineFireAxis(CPZIniFile& ini, CHeroModel& m, int lo, int hi) {
    CPZIList v;
    if (ini.LimitedList(&v, kEngineFireLevels, lo, hi) < 0)
        return PZ_FAIL;
    // The x and y lines each fill one column of the same table: the fourth number of the x line
    // lands in engine_fire_pos[3][0]. A model that gives only one of the lines keeps 0 on the
    // other axis.
    const int axis = ini.IsKey("engine_fire_pos_x") ? 0 : 1;
    for (int i = 0; i < kEngineFireLevels; ++i)
        m.engine_fire_pos[i][axis] = v.data[i];
    return 0;
}

int ReadDeviceState(CPZIniFile& ini, CHeroModel& m, int lo, int hi) {
    CPZIList v;
    ini.LimitedList(&v, 0, lo, hi);
    // A second list is refused, as overwriting the pointer would leak the first.
    if (m.device_state) {
        ini.Error("Key device_state already defined for [model = %s]", m.name->text);
        return PZ_FAIL;
    }
    // The list has to outlive this call, so it moves to the heap; the model's destructor deletes
    // it.
    m.device_state = new CPZIList(v);
    return 0;
}

// A picture name, given once; the repeat's message names the key as
// written when asWritten, else as the row spells it.
template <CPZString* CHeroModel::*F, bool asWritten>
int ReadPicture(CPZIniFile& ini, CHeroModel& m, int, int) {
    // A reference to the pointer itself, so the assignment below changes the model and not a local
    // copy.
    CPZString*& field = m.*F;
    if (field) {
        ini.Error("Key %s already defined", asWritten ? ini.key : ini.rowKey);
        return PZ_FAIL;
    }
    // The pictures are opened when the hangar or the flight needs them.
    if (!KeyNameAllowed(ini))
        return PZ_FAIL;
    field = new CPZString(ini.value);
    return 0;
}

// Every number of a model is a position, offset, factor, level or flag
// within the span limit: a factor's base plus ten steps stays inside int.
constexpr int kSpan = kIniSpanLimit;
using Model = CHeroModel;
// A row holds the key, an optional field, the limits and a reader. The picture rows give 0, 0
// because ReadPicture ignores the limits. shield_pos and engine_fire_pos_x are also spelled out
// inside their readers: renamed only here, their values would land in the nano fields or on the y
// axis.
const KeyRow<Model> kModelKeys[] = {
    {"big_pos", nullptr, -kSpan, kSpan, Pair<&Model::big_pos>},
    {"big_engine_pos", nullptr, -kSpan, kSpan, Pair<&Model::big_engine_pos>},
    {"shield_pos", nullptr, -kSpan, kSpan, ReadEffectPos},
    {"nano_pos", nullptr, -kSpan, kSpan, ReadEffectPos},
    {"circulus_pos", nullptr, -kSpan, kSpan, Four<&Model::circulus_pos>},
    {"big_nose_pos", nullptr, -kSpan, kSpan, Pair<&Model::big_nose_pos>},
    {"shell_pos", nullptr, -kSpan, kSpan, Pair<&Model::shell_pos>},
    {"ground_collision", nullptr, -kSpan, kSpan, ReadGroundCollision},
    {"propeller_pos", nullptr, -kSpan, kSpan, Pair<&Model::propeller_pos>},
    {"overheat_pos", nullptr, -kSpan, kSpan, Pair<&Model::overheat_pos>},
    {"remcon_pos", nullptr, -kSpan, kSpan, Pair<&Model::remcon_pos>},
    {"damage_emitor", nullptr, -kSpan, kSpan, Four<&Model::damage_emitor>},
    {"engine_fire_pos_x", nullptr, -kSpan, kSpan, ReadEngineFireAxis},
    {"engine_fire_pos_y", nullptr, -kSpan, kSpan, ReadEngineFireAxis},
    {"crect", nullptr, -kSpan, kSpan, Four<&Model::crect>},
    {"anim_mode", nullptr, -kSpan, kSpan, Pair<&Model::anim_mode>},
    {"device_state", nullptr, -kSpan, kSpan, ReadDeviceState},
    {"engine_factor", nullptr, -kSpan, kSpan, Pair<&Model::engine_factor>},
    {"wing_factor", nullptr, -kSpan, kSpan, Pair<&Model::wing_factor>},
    {"hull_factor", nullptr, -kSpan, kSpan, Pair<&Model::hull_factor>},
    {"nose_factor", nullptr, -kSpan, kSpan, Four<&Model::nose_factor>},
    {"wing_lines_pos", nullptr, -kSpan, kSpan, Four<&Model::wing_lines_pos>},
    {"bitmap_big", nullptr, 0, 0, ReadPicture<&Model::bitmap_big, false>},
    {"bitmap_small", nullptr, 0, 0, ReadPicture<&Model::bitmap_small, false>},
    {"engine_fire_bitmap", nullptr, 0, 0, ReadPicture<&Model::engine_fire_bitmap, false>},
    {"engine_flare_bitmap", nullptr, 0, 0, ReadPicture<&Model::engine_flare_bitmap, false>},
    {"nose_bitmap_big", nullptr, 0, 0, ReadPicture<&Model::nose_bitmap_big, true>},
    {"nose_bitmap_small", nullptr, 0, 0, ReadPicture<&Model::nose_bitmap_small, true>},
    {"engine_bitmap_big", nullptr, 0, 0, ReadPicture<&Model::engine_bitmap_big, true>},
    {"engine_bitmap_small", nullptr, 0, 0, ReadPicture<&Model::engine_bitmap_small, true>},
};

int ReadSlotAngle(CPZIniFile& ini, CHeroModelSlot& slot, int lo, int hi) {
    // The factor is pi / 180: 90 in the file becomes about 1.571.
    slot.angle = ini.LimitedValue(lo, hi) * 0.017453292f;
    return 0;
}

// Keys of a <slot> of a model: offsets in pixels, the angle in degrees.
using Slot = CHeroModelSlot;
// desc_offset is a single plain integer, so its row names the field and needs no reader.
const KeyRow<Slot> kSlotKeys[] = {
    {"offset_big", nullptr, -kSpan, kSpan, Ints<Slot, 2, &Slot::offset_big>},
    {"offset_small", nullptr, -kSpan, kSpan, Ints<Slot, 2, &Slot::offset_small>},
    {"angle", nullptr, -kSpan, kSpan, ReadSlotAngle},
    {"desc_offset", &Slot::desc_offset, -kSpan, kSpan, nullptr},
};

// A [Model = NAME] header: a new model, the current one from here on.
int StartModel(CPZIniFile& ini) {
    // The check runs before anything is allocated, so a repeated name leaves the table as it was.
    if (FindHeroModel(ini.value) >= 0) {
        ini.Error("[Model = %s] already defined", ini.value);
        return PZ_FAIL;
    }
    if (!g_HeroModels)
        g_HeroModels = new CPZArray<CHeroModel>();
    CHeroModel* model = new CHeroModel();
    model->name = new CPZString(ini.value);
    // The new model must go to the end, since LoadHeroModels takes the last item as the current
    // one.
    g_HeroModels->Add(model);
    return 0;
}

// A <slot = KIND> sub-record: a new slot of the model, the current one.
int StartSlot(CPZIniFile& ini, CHeroModel& model) {
    const int kind = atoi(ini.value);
    if (kind < 0 || kind > kHeroModelMaxSlotKind) {
        ini.Error("<slot = %i> number out of range [0 - %i]", kind, kHeroModelMaxSlotKind);
        return PZ_FAIL;
    }
    // Tested before the new slot is added: with 15 slots one more fits, with 16 the next is
    // refused.
    if (model.slots.count >= kHeroModelMaxSlots) {
        ini.Error("Too many weapon slots for [MODEL = %s]. Max count of slots is %i",
                  model.name->text, kHeroModelMaxSlots);
        return PZ_FAIL;
    }
    CHeroModelSlot* slot = new CHeroModelSlot();
    slot->kind = kind;
    // Added last, which makes it the slot that LoadHeroModels applies the following keys to.
    model.slots.Add(slot);
    return 0;
}

} // namespace

int LoadHeroModels(const char* path) {
    // The old models go before the file is opened, so a failed load does not bring them back.
    FreeHeroModels();
    CPZIniFile ini;
    CHeroModel* model = nullptr;
    int models = 0;
    const int read = ini.ReadKeys(path, "LoadHeroModels", [&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD) {
            // Records of other kinds are skipped without an error.
            if (!ini.IsKey("model"))
                return 0;
            if (StartModel(ini) < 0)
                return PZ_FAIL;
            model = g_HeroModels->items[g_HeroModels->count - 1];
            ++models;
            return 0;
        }
        // Whatever stands before the first model header has no model to go to and is skipped.
        if (!model)
            return 0;
        if (ini.lineKind == CPZIniFile::KIND_SUBRECORD)
            return ini.IsKey("slot") ? StartSlot(ini, *model) : 0;
        // Inside a slot only the slot's keys count.
        CHeroModelSlot* slot = model->slots.GetAt(model->slots.count - 1);
        // Before the first slot the index is -1, and the code counts on GetAt giving null for it.
        // A model's own keys must therefore stand above its first slot.
        return slot ? ini.ApplyKeyRows(kSlotKeys, *slot) : ini.ApplyKeyRows(kModelKeys, *model);
    });
    // Models read before the error keep a device_count of 0, because the counting below is not
    // reached.
    if (read != 0)
        return PZ_FAIL;
    // This return also guards the loop below: without a model header the table was never created
    // and g_HeroModels is null.
    if (models == 0) {
        ini.FileError("Not defined any hero model!");
        return PZ_FAIL;
    }
    for (int i = 0; i < g_HeroModels->count; ++i) {
        CHeroModel* m = g_HeroModels->items[i];
        if (!m)
            continue;
        // Counts devices, not levels: a list 3, 0, 2 gives 2, and a model without a list gives 0.
        m->device_count = 0;
        for (int d = 0; m->device_state && d < m->device_state->count; ++d)
            if (m->device_state->data[d] > 0)
                ++m->device_count;
    }
    Log("Loaded %i hero ship models", models);
    return 0;
}

namespace {

// A picture name built from a base name and levels.
void PictureName(char* out, size_t size, const CPZString* base, int a) {
    // Base "ship" and level 2 give "ship_2.bmp". A name longer than the buffer is cut off, still
    // terminated.
    snprintf(out, size, "%s_%i.bmp", base->text ? base->text : "", a);
}

void PictureName(char* out, size_t size, const CPZString* base, int a, int b) {
    // Base "ship" with 2 and 1 gives "ship_2_1.bmp"; for the hull picture the frame level comes
    // first, then the wing level.
    snprintf(out, size, "%s_%i_%i.bmp", base->text ? base->text : "", a, b);
}

// Loads a picture and lays its opaque pixels over the sheet's texture.
int Overlay(CPZTexture* target, const char* path, const char* copyError) {
    // A local texture, needed only until its pixels are copied and released on every return.
    CPZTexture picture;
    if (picture.Load(path, PZ_COLOUR_KEY) != 0)
        return PZ_FAIL;
    if (CPZTexture::CopyPixels(&picture, target, 0, 0) != 0) {
        LogError("%s", copyError);
        return PZ_FAIL;
    }
    return 0;
}

// An engine picture of the model, or null when the key is missing or the
// picture does not load.
CPZTexture* EnginePicture(const CPZString* base, int level) {
    // The caller owns the returned texture. Null is a normal result here, and BuildShipBitmaps
    // does not fail on it.
    if (!base)
        return nullptr;
    char path[1024];
    PictureName(path, sizeof path, base, level);
    CPZTexture* t = new CPZTexture();
    if (t->Load(path, PZ_COLOUR_KEY) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

} // namespace

int CHero::BuildShipBitmaps() {
    // Cleared before the first possible return, so no pointer to a deleted texture remains. A
    // build that fails later therefore leaves the old sheet but neither of these two pictures.
    delete engine_fire;
    engine_fire = nullptr;
    delete engine_flare;
    engine_flare = nullptr;
    if (!model)
        return PZ_FAIL;
    // The one picture a model cannot do without; the engine, nose, fire and flare pictures are
    // optional.
    if (!model->bitmap_small) {
        LogError("Undefined bitmap_small key in hero [model = %s]",
                 model->name ? model->name->text : "");
        return PZ_FAIL;
    }
    // A device level picks a picture only where the model carries the device.
    auto levelOf = [this](int device) {
        // Gives 0 for a device the model does not carry, and also for a negative level, so the
        // number in a file name is never below 0.
        if (model->DeviceLevels(device) < 1)
            return 0;
        const int level = GetDeviceLevel(device);
        return level < 0 ? 0 : level;
    };
    const int l3 = levelOf(DEV_ENGINE), l4 = levelOf(DEV_WINGS), l20 = levelOf(DEV_FRAME);

    // Composed apart and swapped in only when whole, so a missing part keeps
    // the old sheet.
    CPZSprite* sheet = new CPZSprite();
    char path[1024];
    PictureName(path, sizeof path, model->bitmap_small, l20, l4);
    int result;
    // Without an engine picture the hull picture is the sheet itself. With one, the engine is the
    // bottom layer and the hull is laid over it, so the engine shows only where the hull picture
    // is transparent.
    if (!model->engine_bitmap_small) {
        result = sheet->Load(path, 5, -1, -1);
    } else {
        char enginePath[1024];
        PictureName(enginePath, sizeof enginePath, model->engine_bitmap_small, l3);
        result = sheet->Load(enginePath, 5, -1, -1);
        if (result == 0)
            result = Overlay(sheet->texture, path, "Copy failed 1!");
    }
    // The nose covers what lies below it, so it has to come last; it is skipped once an earlier
    // step has failed.
    if (result == 0 && model->nose_bitmap_small) {
        const int l2 = GetDeviceLevel(DEV_NOSE);
        PictureName(path, sizeof path, model->nose_bitmap_small, l2 < 0 ? 0 : l2);
        result = Overlay(sheet->texture, path, "Copy failed 2!");
    }
    // Nothing of the hero's sheet has changed yet, so dropping the half-built one is enough.
    if (result != 0) {
        delete sheet;
        return PZ_FAIL;
    }

    engine_fire = EnginePicture(model->engine_fire_bitmap, l3);
    engine_flare = EnginePicture(model->engine_flare_bitmap, l3);

    // The old sheet is kept until the object has been switched away from it.
    CPZSprite* old = ship_sprite;
    ship_sprite = sheet;
    ownsSheet = false; // the hero owns its sheets, the base never does
    // With the jetpack on, the shown sheet changes only if it is the one about to be deleted; a
    // jetpack sprite already on show stays. The member needs this-> because the local variable
    // sheet hides it.
    if (jetpack_mode == 0)
        SetSprite(ship_sprite, false);
    else if (this->sheet == old)
        SetSprite(jetpack_sprite ? jetpack_sprite : ship_sprite, false);
    // Must follow the switch above, or the object would still point to a deleted sheet.
    delete old;

    SetCollisionBox();
    if (jetpack_mode == 0) {
        // The model gives the frame time in milliseconds: the default 100 becomes 0.1.
        SetFrameTime(model->anim_mode[1] * 0.001f);
        frame = 2;
    }
    // The effects may not exist yet, so each is tested. Those that do take over the values of the
    // current model.
    if (overheat_emitor) {
        overheat_emitor->x = model->overheat_pos[0];
        overheat_emitor->y = model->overheat_pos[1];
    }
    if (shield_fx) {
        shield_fx->scaleX = model->shield_scale[0];
        shield_fx->scaleY = model->shield_scale[1];
    }
    if (nano_fx) {
        nano_fx->scaleX = model->nano_scale[0];
        nano_fx->scaleY = model->nano_scale[1];
    }
    return 0;
}
