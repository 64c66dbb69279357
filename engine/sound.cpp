/*
 * Turns requests by table index or channel handle into BASS calls, with g_SoundOn as the gate in
 * front of nearly all of them. InitSound opens the device and sets that flag, so it has to run
 * before LoadSounds, which builds the table, and AddSound, which appends to it. Global sounds thus
 * take the low indexes and level sounds the rest, and SoundFreeLevelSounds can cut the table back
 * to g_GlobalSoundCount. Streamed music is held in g_MusicStream and module music in
 * g_ModuleMusic, both apart from the table. SoundUpdate moves the music fade and then pumps the
 * device layer.
 */
#include "engine/sound.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "engine/game_config.h"
#include "engine/given_names.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/world_effects.h"
#include "platform/bass.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/profile.h"

bool g_SoundOn = false;
CPZArray<CSample>* g_Sounds = nullptr;
int g_GlobalSoundCount = 0;
uint32_t g_MusicStream = 0;
SoundMusicFade g_MusicFade = {100.0f, 0, 70};
int g_SfxVolume = 60;
int g_MusicVolume = 70;
int g_NoMusic = 0;
bool g_LevelMusic = true;
int g_SoundFreq = 22050;
int g_PanRange = 80;
uint32_t g_ModuleMusic = 0;

namespace {

// How many channels of one sample may play at once, handed to BASS_SampleLoad.
constexpr int kSoundMax = 6;
constexpr uint32_t kStreamFlags = BASS_FLAG_STREAM_QUIET | BASS_FLAG_LOOP;
// A pan outside -100..100 leaves the channel's pan as it is.
constexpr int kPanUnchanged = -101;

int ClampVolume(int v) {
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

// The fallback keeps SoundPanOfX from dividing by zero while there is no screen or its width is
// not set.
float ScreenWidth() {
    if (g_Screen && g_Screen->width > 0)
        return static_cast<float>(g_Screen->width);
    return 800.0f;
}

const char* NameOfSample(const CSample& s) {
    return s.name;
}

void DeleteSoundTable() {
    if (g_Sounds) {
        g_Sounds->DeleteAll();
        delete g_Sounds;
        g_Sounds = nullptr;
    }
    // Reset together with the table: a stale count would make SoundFreeLevelSounds spare that many
    // level sounds of the next table.
    g_GlobalSoundCount = 0;
}

// Reads a whole file through the packed-file layer; null when it cannot be
// opened or measured. size gets the bytes read.
unsigned char* ReadWholeFile(FILE* f, long* size) {
    *size = 0;
    if (pkio_fseek(f, 0, SEEK_END) != 0)
        return nullptr;
    long total = pkio_ftell(f);
    // A sample's length is a 32-bit count (and in practice far smaller).
    if (total < 0 || total > 0x7fffffffL || pkio_fseek(f, 0, SEEK_SET) != 0)
        return nullptr;
    // The extra byte keeps the request above zero, so an empty file gives a real pointer with size
    // 0 and not a null that would look like a failure.
    unsigned char* data = static_cast<unsigned char*>(malloc(static_cast<size_t>(total) + 1));
    if (!data)
        return nullptr;
    *size = static_cast<long>(pkio_fread(data, 1, static_cast<size_t>(total), f));
    return data;
}

} // namespace

CSample::CSample() : sample(0) {
    name[0] = '\0';
}

CSample::~CSample() {
    Free();
}

// The old sample goes first, so after a failed load the object is empty. An empty file counts as
// success: sample stays 0 and Play then returns 0.
int CSample::Load(const char* file, int max) {
    Free();
    if (file && !GivenNameAllowed(file))
        return PZ_FAIL;
    FILE* f = pkio_fopen(file, "rb");
    if (!f) {
        LogError("CSample::Load: Unable to open sample file \"%s\"", file);
        return PZ_FAIL;
    }
    long size = 0;
    unsigned char* data = ReadWholeFile(f, &size);
    if (!data) {
        pkio_fclose(f);
        LogError("CSample::Load: Unable to read sample file \"%s\"", file);
        return PZ_FAIL;
    }
    if (size > 0) {
        sample = BASS_SampleLoad(1, data, 0, static_cast<uint32_t>(size),
                                 static_cast<uint32_t>(max), BASS_FLAG_SAMPLE_GAME);
        if (!sample) {
            pkio_fclose(f);
            free(data);
            LogError("CSample::Load: Unable to load sample from file \"%s\"", file);
            return PZ_FAIL;
        }
    }
    pkio_fclose(f);
    free(data);
    return 0;
}

uint32_t CSample::Play(bool loop, int pan, int volume) {
    if (!sample)
        return 0;
    uint32_t channel = BASS_SampleGetChannel(sample, 0);
    if (!channel)
        return 0;
    BASS_ChannelPlay(channel, 1);
    // The sample is loaded without a loop flag, so looping is switched on per channel and other
    // channels of the same sample are not affected.
    if (loop)
        BASS_ChannelSetFlags(channel, BASS_FLAG_LOOP);
    // The -1 keeps the channel's frequency; only volume and pan are set.
    BASS_ChannelSetAttributes(channel, -1, volume, pan);
    return channel;
}

void CSample::Free() {
    if (!sample)
        return;
    // The interface frees the sample's channels before the sample itself.
    BASS_SampleFree(sample);
    // Clearing the handle makes a second Free do nothing, which Load and the destructor both count
    // on.
    sample = 0;
}

void CSample::Stop() {
    if (sample)
        BASS_SampleStop(sample);
}

int SetSoundByIni() {
    char text[256];
    GetPrivateProfileString("AUDIO", "Volume", "60, 70", text, sizeof(text), g_IniPath);
    int values[2] = {0, 0};
    int count = 0;
    for (char* word = strtok(text, " ,\t\n"); word; word = strtok(nullptr, " ,\t\n")) {
        if (count < 2)
            values[count] = atoi(word);
        // Counts past two on purpose, so that surplus words are noticed: "60, 70" gives 2 and is
        // accepted, "60, 70, 80" gives 3 and is refused. A refusal returns before any volume,
        // g_NoMusic or g_LevelMusic is changed.
        ++count;
    }
    if (count != 2) {
        LogError("SetSoundByIni: Wrong param count (<>2) in 'Volume' key ! Ini file \"%s\"",
                 g_IniPath);
        return 0;
    }
    g_SfxVolume = values[0];
    g_MusicVolume = values[1];
    g_MusicFade.target = g_MusicVolume;
    // Speed 0 cancels a fade in progress; SoundUpdate leaves the music channel alone until a speed
    // is set again.
    g_MusicFade.speed = 0;
    g_MusicFade.current = 100.0f;
    if (g_SoundOn) {
        BASS_SetConfig(BASS_CONFIG_SAMPLE_VOLUME, static_cast<uint32_t>(g_SfxVolume));
        BASS_SetConfig(BASS_CONFIG_STREAM_VOLUME, static_cast<uint32_t>(g_MusicVolume));
    }
    Log("SFX Volume = %i, Music volume = %i", g_SfxVolume, g_MusicVolume);
    g_NoMusic = GetPrivateProfileInt("AUDIO", "NoMusic", 0, g_IniPath);
    g_LevelMusic = GetPrivateProfileInt("AUDIO", "Level_Music", 1, g_IniPath) != 0;
    return 1;
}

int InitSound() {
    LogSection("Init Sound");
    g_SoundOn = false;
    const int setting = GetPrivateProfileInt("AUDIO", "sound", -1, g_IniPath);
    // A missing key reads as -1 and leaves sound on; only an explicit 0 turns it off, and
    // g_OptSound overrides that 0. g_OptNoSound wins over both. The audio settings are still read
    // on this path, so the volume and music globals hold the configured values.
    if ((setting == 0 && !g_OptSound) || g_OptNoSound) {
        SetSoundByIni();
        return 1;
    }
    g_SoundFreq = GetPrivateProfileInt("AUDIO", "Freq", 22050, g_IniPath);
    int devices = 0;
    for (const char* name; (name = BASS_GetDeviceDescription(devices)) != nullptr; ++devices)
        Log("Sound Device (%i): %s", devices, name);

    int device = GetPrivateProfileInt("AUDIO", "SoundDevice", -1, g_IniPath);
    if (device < -1)
        device = -1;
    // The loop above left the number of devices in devices. With two devices a setting of 5
    // becomes 1; with none, 0 or more becomes -1, which BASS takes as the default device.
    if (device >= devices)
        device = devices - 1;
    if (!BASS_Init(device, static_cast<uint32_t>(g_SoundFreq), 0, nullptr, nullptr)) {
        const int code = BASS_ErrorGetCode();
        SetSoundByIni();
        LogError("Sound system failed (%i): No sound", code);
        Log("The OpenAL warning above gives the reason");
        return PZ_FAIL;
    }
    Log("Sound_Freq = %i", g_SoundFreq);
    // Has to be set before SetSoundByIni, which sends the volumes to the device only while sound
    // is on.
    g_SoundOn = true;
    SetSoundByIni();
    BASS_SetConfig(BASS_CONFIG_SWITCH, 0);
    BASS_Start();
    Log("Sound system initialized");
    return 0;
}

// The old table goes even when sound is off. If a line fails, the sounds loaded before it stay in
// the new table and are counted as global.
int LoadSounds(const char* file) {
    DeleteSoundTable();
    if (!g_SoundOn)
        return 0;
    g_Sounds = new CPZArray<CSample>();
    CPZIniFile ini;
    const int result = ini.ReadKeys(file, "LoadSounds", [&] {
        if (ini.lineKind != CPZIniFile::KIND_KEY || strcasecmp(ini.key, "sound") != 0 ||
            !ini.keySuffix[0])
            return 0;
        // Names are compared without regard to case, so "sound.hit" and "sound.HIT" clash.
        if (FindSound(ini.keySuffix) >= 0) {
            ini.Error("Sound.%s already defined", ini.keySuffix);
            return PZ_FAIL;
        }
        CSample* s = new CSample();
        if (s->Load(ini.value, kSoundMax) != 0) {
            delete s;
            ini.Error("Unable to load global sound.%s from '%s'", ini.keySuffix, ini.value);
            return PZ_FAIL;
        }
        lstrcpyn(s->name, ini.keySuffix, sizeof(s->name));
        g_Sounds->Add(s);
        // Raised only after the sound is in the table, so the count stays equal to the index of
        // the first level sound.
        ++g_GlobalSoundCount;
        return 0;
    });
    if (result < 0)
        return PZ_FAIL;
    Log("Loaded %i global sounds from file '%s'", g_GlobalSoundCount, file);
    return 0;
}

// Leaves g_GlobalSoundCount as it is, which is what marks the entry as a level sound. Without
// sound or a table it reports success, so a level can load silently.
int AddSound(const char* file, const char* name) {
    if (!g_SoundOn || !g_Sounds)
        return 0;
    if (FindSound(name) >= 0) {
        LogError("Sound.%s already defined", name);
        return PZ_FAIL;
    }
    CSample* s = new CSample();
    if (s->Load(file, kSoundMax) != 0) {
        delete s;
        return PZ_FAIL;
    }
    lstrcpyn(s->name, name ? name : "", sizeof(s->name));
    g_Sounds->Add(s);
    return 0;
}

int FindSound(const char* name) {
    return FindByName(g_Sounds, name, NameOfSample);
}

void SoundFreeLevelSounds() {
    if (!g_Sounds)
        return;
    // Cutting from the end keeps the ids of the global sounds: with 40 global sounds and 43
    // entries, 42, 41 and 40 are deleted in turn. Deleting an entry also frees its sample and
    // channels.
    while (g_Sounds->count > g_GlobalSoundCount) {
        const int last = g_Sounds->count - 1;
        delete g_Sounds->items[last];
        g_Sounds->items[last] = nullptr;
        g_Sounds->count = last;
    }
}

void SoundShutdown() {
    if (!g_SoundOn)
        return;
    MusicFree();
    SoundStreamFree(g_MusicStream);
    g_MusicStream = 0;
    BASS_Stop();
    // The samples must go while the device is still open, since the CSample destructor calls
    // BASS_SampleFree.
    DeleteSoundTable();
    bass_close_device();
    // Cleared last, so a second shutdown returns at once.
    g_SoundOn = false;
    Log("Sound system deinitialized");
}

uint32_t PlaySound(int id, bool loop, int pan, int volume) {
    if (!g_SoundOn || !g_Sounds)
        return 0;
    CSample* s = g_Sounds->GetAt(id);
    if (!s)
        return 0;
    return s->Play(loop, pan, volume);
}

int SoundPanOfX(float x) {
    const float m = static_cast<float>(g_PanRange);
    // Maps 0..width linearly to the pan range. With a range of 80 and a width of 800, x 0 gives
    // -80, 400 gives 0 and 600 gives 40; x 1000 gives 120, which is cut to 80 below, so sounds
    // beyond the screen edge stay at full pan.
    int pan = static_cast<int>(-m + 2.0f * m * (x / ScreenWidth()));
    if (pan < -g_PanRange)
        pan = -g_PanRange;
    if (pan > g_PanRange)
        pan = g_PanRange;
    return pan;
}

uint32_t PlaySoundAt(int id, float x, bool loop, int volume) {
    if (!g_SoundOn)
        return 0;
    return PlaySound(id, loop, SoundPanOfX(x), volume);
}

// Changes the pan alone; both -1 arguments keep frequency and volume. Channel 0 is accepted here
// and in the calls below, so a handle from a PlaySound that played nothing can be passed on
// unchecked.
int SoundSetPanByX(uint32_t channel, float x) {
    if (!g_SoundOn || !channel)
        return 0;
    return BASS_ChannelSetAttributes(channel, -1, -1, SoundPanOfX(x));
}

int SoundStopChannel(uint32_t channel) {
    if (!g_SoundOn || !channel)
        return 0;
    return BASS_ChannelStop(channel);
}

int SoundPauseChannel(uint32_t channel) {
    if (!g_SoundOn || !channel)
        return 0;
    return BASS_ChannelPause(channel);
}

uint32_t SoundIsActive(uint32_t channel) {
    if (!g_SoundOn || !channel)
        return 0;
    return BASS_ChannelIsActive(channel);
}

int SoundSetChannelVolume(uint32_t channel, int volume) {
    if (!g_SoundOn || !channel || !BASS_ChannelIsActive(channel))
        return 0;
    // The clamp matters for negative volumes as well: -1 would mean "keep the volume", whereas a
    // caller asking for it gets silence.
    return BASS_ChannelSetAttributes(channel, -1, ClampVolume(volume), kPanUnchanged);
}

int SoundChangeChannelVolume(uint32_t channel, int amount) {
    if (!g_SoundOn || !channel)
        return 0;
    int volume = 0;
    if (!BASS_ChannelGetAttributes(channel, nullptr, &volume, nullptr))
        return 0;
    // A volume of 90 changed by 20 ends at 100, and 10 changed by -30 ends at 0.
    return BASS_ChannelSetAttributes(channel, -1, ClampVolume(volume + amount), kPanUnchanged);
}

void SoundUpdateFrequencies() {
    if (!g_SoundOn)
        return;
    uint32_t channels[200];
    // At most 200 channels are rescaled in one call.
    const int n = bass_get_channels(channels, 200);
    for (int i = 0; i < n; ++i) {
        const uint32_t c = channels[i];
        // Paused channels count as active, so they resume at the new speed.
        if (c == g_MusicStream || !BASS_ChannelIsActive(c))
            continue;
        // Scales the base frequency, so repeated changes do not compound.
        BassChannelInfo info = {0};
        if (!BASS_ChannelGetInfo(c, &info))
            continue;
        // A 22050 Hz sound at a g_TimeScale of 0.5 plays at 11025, and returns to 22050 when the
        // factor is 1 again.
        const int freq = static_cast<int>(static_cast<float>(info.freq) * g_TimeScale);
        BASS_ChannelSetAttributes(c, freq, -1, kPanUnchanged);
    }
}

int64_t SoundGetPosition(uint32_t channel) {
    if (!g_SoundOn || !channel)
        return -1;
    return static_cast<int64_t>(BASS_ChannelGetPosition(channel));
}

uint32_t SoundGetStreamVolumeConfig() {
    if (!g_SoundOn)
        return 0;
    return BASS_GetConfig(BASS_CONFIG_STREAM_VOLUME);
}

void SoundNoOp() {}

uint32_t SoundStreamLoad(const char* name) {
    if (!g_SoundOn || !name)
        return 0;
    char path[1025];
    _snprintf(path, sizeof(path), "data/%s", name);
    // Done after joining, so backslashes inside name are converted too.
    ConvertPathSeparators(path);
    uint32_t stream = BASS_StreamCreateFile(0, path, 0, 0, kStreamFlags);
    if (!stream) {
        LogError("Unable to load sound stream \"%s\". Error code %i", path, BASS_ErrorGetCode());
        return 0;
    }
    return stream;
}

int SoundStreamPlay(uint32_t stream, bool loop) {
    if (!g_SoundOn || !stream)
        return 0;
    // Streams are made looping; a piece asked to play once stops at its end.
    BASS_ChannelSetFlags(stream, loop ? BASS_FLAG_LOOP : 0);
    if (!BASS_ChannelPlay(stream, 1)) {
        LogError("Unable to play sound stream");
        return PZ_FAIL;
    }
    return 0;
}

int SoundStreamStop(uint32_t stream) {
    if (!g_SoundOn || !stream)
        return 0;
    return BASS_ChannelStop(stream);
}

// Accepting 0 lets MusicPlay and SoundShutdown call this when no music stream exists.
int SoundStreamFree(uint32_t stream) {
    if (!stream)
        return 0;
    return BASS_StreamFree(stream);
}

int MusicPlay(const char* name, bool loop) {
    if (!g_SoundOn)
        return 0;
    // Loaded before the current stream is touched, so a file that cannot be opened leaves the old
    // music playing and g_MusicStream valid.
    uint32_t stream = SoundStreamLoad(name);
    if (!stream)
        return PZ_FAIL;
    SoundStreamFree(g_MusicStream);
    g_MusicStream = stream;
    SoundStreamPlay(stream, loop);
    return 0;
}

int MusicLoad(const char* file) {
    if (!g_SoundOn || g_NoMusic)
        return 1;
    // Unlike MusicPlay, the old module goes first, so a failed load leaves no module music. A name
    // that GivenNameAllowed refuses gives PZ_FAIL, other failures 0.
    MusicFree();
    if (file && !GivenNameAllowed(file))
        return PZ_FAIL;
    FILE* f = pkio_fopen(file, "rb");
    if (!f) {
        LogError("MusicLoad: Unable to open music file \"%s\"", file);
        return 0;
    }
    long size = 0;
    unsigned char* data = ReadWholeFile(f, &size);
    pkio_fclose(f);
    g_ModuleMusic = BASS_MusicLoad(1, data, 0, static_cast<uint32_t>(size), 0, 0);
    free(data);
    if (!g_ModuleMusic) {
        LogError("MusicLoad: Unable to load music \"%s\"", file);
        return 0;
    }
    return 1;
}

void MusicFree() {
    if (g_ModuleMusic) {
        BASS_MusicFree(g_ModuleMusic);
        g_ModuleMusic = 0;
    }
}

void SoundUpdate(bool fade) {
    if (g_MusicFade.speed != 0 && fade) {
        const float target = static_cast<float>(g_MusicFade.target);
        // Scaled by frame time, so a fade lasts equally long at any frame rate: speed 50 at 0.02 s
        // moves 1 unit a frame, and 100 down to 70 takes 30 frames. FrameTime is at most 0.1, so a
        // stall cannot make the fade jump far.
        const float step = static_cast<float>(g_MusicFade.speed) * FrameTime();
        if (g_MusicFade.current < target) {
            g_MusicFade.current += step;
            if (g_MusicFade.current >= target)
                g_MusicFade.current = target;
        } else if (g_MusicFade.current > target) {
            g_MusicFade.current -= step;
            if (g_MusicFade.current <= target)
                g_MusicFade.current = target;
        }
        // The exact float comparison is sound because both branches assign target itself on
        // reaching or passing it. The final value is still sent below, since speed is tested only
        // on entry.
        if (g_MusicFade.current == target)
            g_MusicFade.speed = 0;
        if (g_SoundOn && g_MusicStream)
            BASS_ChannelSetAttributes(g_MusicStream, -1, static_cast<int>(g_MusicFade.current),
                                      kPanUnchanged);
    }
    // Outside the fade test, so streams are pumped even when fade is false.
    if (g_SoundOn)
        bass_update();
}
