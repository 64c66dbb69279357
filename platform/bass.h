// The game's audio interface: samples, streams and channels behind 32-bit
// handles, played over OpenAL Soft (ALUT decodes samples from memory,
// libvorbisfile decodes Ogg Vorbis streams into queued buffers). Calls return
// 1 or a handle on success and 0 on failure; BASS_ErrorGetCode tells why.
// Main thread only; streams are refilled by bass_update and state queries.
#pragma once

#include <stdint.h>

// Handle: generation in the upper 16 bits, slot index in the lower 16; never 0.
typedef uint32_t HSAMPLE;
typedef uint32_t HCHANNEL;
typedef uint32_t HSTREAM;
typedef uint32_t HMUSIC;

// Error codes of BASS_ErrorGetCode.
constexpr int BASS_ERR_NONE = 0;
constexpr int BASS_ERR_NO_SLOT = 1;       // sample table full; memory stream asked for
constexpr int BASS_ERR_NOT_MEMORY = 2;    // file sample asked for
constexpr int BASS_ERR_NO_DEVICE = 3;     // device 0 asked for, or ALUT failed
constexpr int BASS_ERR_HANDLE = 5;        // bad handle
constexpr int BASS_ERR_NO_CHANNEL = 18;   // no channel can be had
constexpr int BASS_ERR_DEVICE_INDEX = 23; // no such device description
constexpr int BASS_ERR_NOT_INIT = 37;     // the interface is not initialised
constexpr int BASS_ERR_BAD_DATA = 44;     // no buffer could be made from the data

// Flags.
constexpr uint32_t BASS_FLAG_LOOP = 4;
constexpr uint32_t BASS_FLAG_STREAM_QUIET = 0x40000; // accepted by streams without a warning
constexpr uint32_t BASS_FLAG_SAMPLE_GAME = 0x20000;  // what the sound manager passes to SampleLoad

// Options of BASS_SetConfig / BASS_GetConfig.
constexpr uint32_t BASS_CONFIG_SAMPLE_VOLUME = 4;
constexpr uint32_t BASS_CONFIG_STREAM_VOLUME = 5;
constexpr uint32_t BASS_CONFIG_SWITCH = 13; // answers 1 for a non-zero value

// Results of BASS_ChannelIsActive.
constexpr uint32_t BASS_STATE_STOPPED = 0;
constexpr uint32_t BASS_STATE_PLAYING = 1;
constexpr uint32_t BASS_STATE_PAUSED = 3;

// Table sizes.
constexpr int BASS_MAX_CHANNELS = 32;
constexpr int BASS_MAX_SAMPLES = 4096;

// The frequency every channel reports; pitch 1.0 plays at this rate.
constexpr int BASS_BASE_FREQUENCY = 44100;

struct BassChannelInfo {
    uint32_t freq;
};

// Releases everything (BASS_Free) and builds the device list: "nosound", then
// the OpenAL device names. Returns 1, also when no device exists.
int bass_enum_devices();
// Name of a device of the list; null (error 23) at or past its end.
const char* BASS_GetDeviceDescription(int device);
// Opens the shared OpenAL device. Device 0 ("nosound") is refused; any other
// index takes the default device; freq, win and clsid are not used.
int BASS_Init(int device, uint32_t freq, uint32_t flags, void* win, void* clsid);
// Frees every channel, drops the device reference, frees the device list.
int BASS_Free();
// BASS_Stop, then drops one device reference. Returns 1.
int bass_close_device();
int BASS_ErrorGetCode();
// Options 4 and 5 set the sample / stream volume (0..100, larger values and
// negative ones count as 100) and re-apply it to the live channels.
uint32_t BASS_SetConfig(uint32_t option, uint32_t value);
uint32_t BASS_GetConfig(uint32_t option);

// Plays every initial or paused channel.
int BASS_Start();
// Pauses every playing channel.
int BASS_Pause();
// Stops and frees every channel, streams included.
int BASS_Stop();

// Only memory samples (mem non-zero): any file image ALUT reads. The caller
// may free data afterwards. offset, max and flags are not used.
HSAMPLE BASS_SampleLoad(int mem, const void* data, uint32_t offset, uint32_t length, uint32_t max,
                        uint32_t flags);
// Frees the channels playing the sample, then the sample.
int BASS_SampleFree(HSAMPLE sample);
// Frees every channel that plays the sample.
int BASS_SampleStop(HSAMPLE sample);
// A new channel on the sample, initial: it plays on BASS_ChannelPlay.
HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, int onlyNew);

// Only file streams of Ogg Vorbis; length 0 reads to the end of the file.
// Flag 4 loops. The stream is initial: it plays on BASS_ChannelPlay.
HSTREAM BASS_StreamCreateFile(int mem, const void* file, uint32_t offset, uint32_t length,
                              uint32_t flags);
int BASS_StreamFree(HSTREAM stream);

// Stops and frees the channel.
int BASS_ChannelStop(uint32_t handle);
// With restart the channel is rewound first; then it plays when initial or paused.
int BASS_ChannelPlay(uint32_t handle, int restart);
int BASS_ChannelPause(uint32_t handle);
// BASS_STATE_PLAYING, BASS_STATE_PAUSED or BASS_STATE_STOPPED (also for a bad handle).
uint32_t BASS_ChannelIsActive(uint32_t handle);
int BASS_ChannelGetInfo(uint32_t handle, BassChannelInfo* info);
// Only the loop flag (4) has an effect.
int BASS_ChannelSetFlags(uint32_t handle, uint32_t flags);
// freq > 0 sets the pitch to freq / 44100; volume >= 0 sets the volume
// (percent); pan in -100..100 sets the pan; other values leave the setting alone.
int BASS_ChannelSetAttributes(uint32_t handle, int freq, int volume, int pan);
// Each pointer may be null.
int BASS_ChannelGetAttributes(uint32_t handle, int* freq, int* volume, int* pan);
uint64_t BASS_ChannelGetPosition(uint32_t handle);

// Handles of the live channels in slot order, at most capacity; their number.
int bass_get_channels(uint32_t* handles, int capacity);
// Pumps every live channel (streams refill their queues). Returns 1.
int bass_update();

// Module music is not available: always 0.
HMUSIC BASS_MusicLoad(int mem, const void* data, uint32_t offset, uint32_t length, uint32_t flags,
                      uint32_t freq);
int BASS_MusicFree(HMUSIC music);
