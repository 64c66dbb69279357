// The sound manager: decides at start-up whether sound is on, applies the
// AUDIO settings, keeps the table of global and level sounds, plays them by
// index (panned by screen position on request), plays and fades the music and
// pumps the streams once a frame. While sound is off every call does nothing
// and returns 0 (or -1 for look-ups).
#pragma once

#include <stdint.h>

#include "engine/pz_array.h"

// One loaded sound of the table.
class CSample {
public:
    CSample();
    // Frees the sample (its channels are stopped first).
    ~CSample();
    CSample(const CSample&) = delete;
    CSample& operator=(const CSample&) = delete;

    // Reads the sound file whole through the packed-file layer and makes a
    // sample of it. 0, or PZ_FAIL after an error line.
    int Load(const char* file, int max);
    // A new channel playing the sample; 0 when none.
    uint32_t Play(bool loop, int pan, int volume);
    // Stops the sample's channels and frees the sample.
    void Free();
    // Stops the sample's channels.
    void Stop();

    uint32_t sample;
    char name[48];
};

struct SoundMusicFade {
    float current; // music channel volume now
    int speed;     // volume units per second; 0 = no fade
    int target;    // volume the fade ends at
};

extern bool g_SoundOn;
extern CPZArray<CSample>* g_Sounds; // the index is the sound id
extern int g_GlobalSoundCount;      // ids below are global sounds, above level sounds
extern uint32_t g_MusicStream;
extern SoundMusicFade g_MusicFade;
extern int g_SfxVolume;
extern int g_MusicVolume;
extern int g_NoMusic;
extern bool g_LevelMusic;
extern int g_SoundFreq;
extern int g_PanRange;
extern uint32_t g_ModuleMusic;

// The global sound file read at start-up.
constexpr const char* SOUND_GLOBAL_FILE = "DATA\\DEFS\\sound_full.txt";

// 0 sound on; 1 sound off by the settings or command line; PZ_FAIL when the
// device failed (the game goes on without sound).
int InitSound();
// Reads Volume, NoMusic and Level_Music; 1, or 0 for a malformed Volume.
int SetSoundByIni();
// The global sounds of a sound list file ("sound.NAME = file" lines). 0 or PZ_FAIL.
int LoadSounds(const char* file);
// A level sound above the global ones. 0 or PZ_FAIL.
int AddSound(const char* file, const char* name);
// Sound id of name (no regard to case), or -1.
int FindSound(const char* name);
// Deletes the level sounds, the last first.
void SoundFreeLevelSounds();
// Frees music and streams, stops every channel, deletes the table, closes the device.
void SoundShutdown();

// Channel handle; 0 for an id outside the table or an empty entry.
uint32_t PlaySound(int id, bool loop, int pan, int volume);
// PlaySound with the pan of a screen x position.
uint32_t PlaySoundAt(int id, float x, bool loop, int volume);
// Pan (-g_PanRange..g_PanRange) of a screen x position.
int SoundPanOfX(float x);
int SoundSetPanByX(uint32_t channel, float x);
int SoundStopChannel(uint32_t channel);
int SoundPauseChannel(uint32_t channel);
// 0 stopped, 1 playing, 3 paused.
uint32_t SoundIsActive(uint32_t channel);
// Volume limited to 0..100 on an active channel; pan unchanged.
int SoundSetChannelVolume(uint32_t channel, int volume);
// Adds amount to the channel's volume, limited to 0..100; pan unchanged.
int SoundChangeChannelVolume(uint32_t channel, int amount);
// Every active channel but the music plays at the game-speed factor.
void SoundUpdateFrequencies();
// The channel position (0), or -1 with sound off or channel 0.
int64_t SoundGetPosition(uint32_t channel);
uint32_t SoundGetStreamVolumeConfig();
void SoundNoOp();

// Opens "data/<name>" as a looping stream: its handle, or 0.
uint32_t SoundStreamLoad(const char* name);
// 0, or PZ_FAIL when it cannot be played.
int SoundStreamPlay(uint32_t stream, bool loop);
int SoundStreamStop(uint32_t stream);
int SoundStreamFree(uint32_t stream);
// Loads the new music before the old one is freed. 0, or PZ_FAIL.
int MusicPlay(const char* name, bool loop);
// Module music (not available): 1 when skipped, else 0.
int MusicLoad(const char* file);
void MusicFree();
// One frame: the music fade (when fade is set), then the stream pump.
void SoundUpdate(bool fade);
