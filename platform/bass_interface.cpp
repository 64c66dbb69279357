/*
 * Implements the audio calls on two fixed tables, one of channels and one of samples, addressed by
 * handles that go stale when their slot is reused. BASS_Init opens the device, starts ALUT and
 * finds out how many sources can be had; until it succeeds, loading and playing are refused. A
 * sample or stream file is then loaded, given a channel slot and set to its gain, which combines a
 * global volume with the channel's own. Closing the device frees channels, samples, ALUT and the
 * device in that order. The outcome of a call is kept in one shared error code that later calls
 * overwrite.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <string>
#include <vector>

#include "platform/bass.h"
#include "platform/bass_channel.h"
#include "platform/bass_sample.h"
#include "platform/bass_tables.h"
#include "platform/openal_device.h"
#include "platform/platform_log.h"

namespace {

// The handle stays in the slot after its channel is freed, because the next handle is counted up
// from it. A slot is free when channel is null, whatever its handle says.
struct ChannelSlot {
    uint32_t handle;
    BassChannel* channel;
};

// Follows the same rule as ChannelSlot: a null sample marks a free slot, and the old handle
// remains as the base of the next.
struct SampleSlot {
    uint32_t handle;
    BassSample* sample;
};

ChannelSlot g_ChannelSlots[BASS_MAX_CHANNELS];
SampleSlot g_SampleSlots[BASS_MAX_SAMPLES];
// Number of sources BASS_Init could make, 0 while closed. New channels go only into slots below
// it.
int g_UsableChannels = 0;
int g_BassError = BASS_ERR_NONE;
bool g_Initialised = false;
// Kept apart from g_Initialised so that bass_close_device gives back a device reference once, and
// only when one was taken.
bool g_HoldsDevice = false;
bool g_AlutUp = false;
// Both volumes are percentages and outlast closing and reopening the device.
uint32_t g_SampleVolume = 100;
uint32_t g_StreamVolume = 100;
std::vector<std::string> g_DeviceNames;

// Adds one to the generation and keeps the slot number. Slot 5 yields 0x00010005, then 0x00020005;
// after 0xFFFF0005 the sum wraps to 0 and the generation starts again at 1, so no handle is ever
// 0.
uint32_t NextHandle(uint32_t old, int slot) {
    uint32_t generation = (old & 0xFFFF0000u) + 0x10000u;
    if (generation == 0)
        generation = 0x10000u;
    return generation | static_cast<uint32_t>(slot);
}

// The result can be as high as 65535, so check it against the table size unless the handle was
// already looked up.
int SlotOf(uint32_t handle) {
    return static_cast<int>(handle & 0xFFFFu);
}

// Does nothing harmful on an empty slot, since deleting null is allowed. Afterwards the old handle
// still matches the slot but leads to null.
void FreeChannelSlot(int slot) {
    delete g_ChannelSlots[slot].channel;
    g_ChannelSlots[slot].channel = nullptr;
}

void FreeAllChannels() {
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i)
        FreeChannelSlot(i);
}

void FreeAllSamples() {
    for (int i = 0; i < BASS_MAX_SAMPLES; ++i) {
        delete g_SampleSlots[i].sample;
        g_SampleSlots[i].sample = nullptr;
    }
}

// Compares pointers, so it must run while the sample still exists and before its memory can be
// reused for another.
void FreeChannelsOfSample(const BassSample* sample) {
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i) {
        BassChannel* c = g_ChannelSlots[i].channel;
        if (c && c->sample == sample)
            FreeChannelSlot(i);
    }
}

void ApplyGainOfKind(bool streams) {
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i) {
        BassChannel* c = g_ChannelSlots[i].channel;
        if (c && c->is_stream() == streams)
            c->apply_gain(streams ? bass_stream_gain() : bass_sample_gain());
    }
}

// Besides testing, it resets the error code, so a call that passes here and succeeds leaves 0
// behind. Set a specific code only after it.
bool NeedInit() {
    if (!g_Initialised) {
        g_BassError = BASS_ERR_NOT_INIT;
        return false;
    }
    g_BassError = BASS_ERR_NONE;
    return true;
}

// Looks up a channel for a call that needs one: null with error 37 or 5.
BassChannel* ChannelForCall(uint32_t handle) {
    if (!NeedInit())
        return nullptr;
    BassChannel* c = bass_lookup_channel(handle);
    if (!c)
        g_BassError = BASS_ERR_HANDLE;
    return c;
}

// Frees what is still in the tables when the program ends.
struct TablesAtExit {
    ~TablesAtExit() {
        // Channels go first because they refer to samples in the other table.
        FreeAllChannels();
        FreeAllSamples();
    }
} g_TablesAtExit;

} // namespace

// A handle fails when its slot is out of range, has been given a newer generation, or is empty.
// The last case includes a slot that bass_allocate_channel has reserved but bass_set_channel has
// not filled yet.
BassChannel* bass_lookup_channel(uint32_t handle) {
    const int slot = SlotOf(handle);
    if (handle == 0 || slot >= BASS_MAX_CHANNELS || g_ChannelSlots[slot].handle != handle)
        return nullptr;
    return g_ChannelSlots[slot].channel;
}

BassSample* bass_lookup_sample(uint32_t handle) {
    const int slot = SlotOf(handle);
    if (handle == 0 || slot >= BASS_MAX_SAMPLES || g_SampleSlots[slot].handle != handle)
        return nullptr;
    return g_SampleSlots[slot].sample;
}

// Looks for an empty slot up to three times, making room in between: first by freeing stopped
// channels, then by giving up the oldest sample channel. Streams that have not stopped are never
// sacrificed. The returned slot stays empty until bass_set_channel fills it, so fill it before
// allocating again, or the same slot is handed out twice.
uint32_t bass_allocate_channel() {
    if (!NeedInit())
        return 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < g_UsableChannels; ++i) {
            if (!g_ChannelSlots[i].channel) {
                g_ChannelSlots[i].handle = NextHandle(g_ChannelSlots[i].handle, i);
                return g_ChannelSlots[i].handle;
            }
        }
        if (pass == 0) {
            for (int i = 0; i < g_UsableChannels; ++i) {
                BassChannel* c = g_ChannelSlots[i].channel;
                // A channel without a source also reads as stopped and is cleared here. One that
                // was created but not yet played is in the initial state and survives this step.
                if (c && c->get_state() == AL_STOPPED)
                    FreeChannelSlot(i);
            }
        } else if (pass == 1) {
            // Start times are whole seconds, and the strict comparison lets the lowest slot win a
            // tie. With start times 12, 10 and 10 in slots 0 to 2, slot 1 is freed.
            int oldest = -1;
            for (int i = 0; i < g_UsableChannels; ++i) {
                BassChannel* c = g_ChannelSlots[i].channel;
                if (c && !c->is_stream() &&
                    (oldest < 0 || c->startTime < g_ChannelSlots[oldest].channel->startTime))
                    oldest = i;
            }
            if (oldest >= 0)
                FreeChannelSlot(oldest);
        }
    }
    tfp_log("OpenAL warning: allocate_channel() - no free channel is available");
    g_BassError = BASS_ERR_NO_CHANNEL;
    return 0;
}

// Takes ownership of the channel in either case: a handle that no longer fits its slot gets the
// channel deleted, so the caller must not use the pointer after a mismatch.
void bass_set_channel(uint32_t handle, BassChannel* channel) {
    const int slot = SlotOf(handle);
    if (slot >= BASS_MAX_CHANNELS || g_ChannelSlots[slot].handle != handle) {
        delete channel;
        return;
    }
    delete g_ChannelSlots[slot].channel;
    g_ChannelSlots[slot].channel = channel;
}

float bass_sample_gain() {
    return static_cast<float>(g_SampleVolume) / 100.0f;
}
float bass_stream_gain() {
    return static_cast<float>(g_StreamVolume) / 100.0f;
}
void bass_set_error(int code) {
    g_BassError = code;
}
bool bass_is_initialised() {
    return g_Initialised;
}

int bass_enum_devices() {
    // This closes the device and drops the old names, so list the devices before BASS_Init and not
    // during play.
    BASS_Free();
    g_DeviceNames.push_back("nosound");
    const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    if (!list || !*list) {
        fprintf(stderr,
                "OpenAL warning: No OpenAL devices found, only nosound will be available\n");
        return 1;
    }
    // The names stand one after another, each ended by a zero, with an empty name closing the
    // list. The step of strlen + 1 lands on the next name: two names of 3 and 5 characters are
    // found at offsets 0 and 4, and the list ends at 10. They get the indices 1 and 2, after
    // "nosound".
    for (const ALCchar* p = list; *p; p += strlen(p) + 1)
        g_DeviceNames.push_back(p);
    return 1;
}

const char* BASS_GetDeviceDescription(int device) {
    if (device < 0 || device >= static_cast<int>(g_DeviceNames.size())) {
        g_BassError = BASS_ERR_DEVICE_INDEX;
        return nullptr;
    }
    g_BassError = BASS_ERR_NONE;
    // The pointer refers to the list's own string and is valid only until the list is next rebuilt
    // or freed.
    return g_DeviceNames[static_cast<size_t>(device)].c_str();
}

int BASS_Init(int device, uint32_t freq, uint32_t flags, void* win, void* clsid) {
    (void)freq;
    (void)win;
    (void)clsid;
    g_BassError = BASS_ERR_NONE;
    // Initialising again starts from nothing: earlier channels and samples are gone and their
    // handles no longer work.
    bass_close_device();
    if (device == 0) {
        tfp_log("OpenAL warning: BASS_Init( 0 ) - use 'sound 0' config option to turn off sound "
                "instead of choosing nosound device.");
        g_BassError = BASS_ERR_NO_DEVICE;
        return 0;
    }
    // A device that cannot be opened is a failure here, so that the caller
    // goes on without sound instead of holding an interface that refuses every call.
    if (!tfp_al_open()) {
        const ALCchar* wanted = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
        const ALCenum error = alcGetError(nullptr);
        const ALCchar* reason =
            error == ALC_NO_ERROR ? "no device would open" : alcGetString(nullptr, error);
        tfp_log("OpenAL warning: BASS_Init( %d ) - can't open the OpenAL device \"%s\" (%s), "
                "using nosound",
                device, wanted ? wanted : "", reason ? reason : "");
        g_BassError = BASS_ERR_NO_DEVICE;
        return 0;
    }
    // Both flags are set before ALUT starts, so that the failure path below can undo everything
    // through bass_close_device.
    g_HoldsDevice = true;
    g_Initialised = true;

    char progName[] = "vortaxe";
    char* argv[] = {progName, nullptr};
    int argc = 1;
    // ALUT is told not to create a context, because the shared device opened above supplies it.
    if (!alutInitWithoutContext(&argc, argv)) {
        const char* reason = alutGetErrorString(alutGetError());
        tfp_log("OpenAL warning: Can't initialize ALUT, using nosound");
        tfp_log("OpenAL warning: ALUT's reason: %s", reason ? reason : "");
        bass_close_device();
        // Set after bass_close_device, which resets the code to 0.
        g_BassError = BASS_ERR_NO_DEVICE;
        return 0;
    }
    g_AlutUp = true;

    // Turns off weakening with distance: source positions serve only for panning, and loudness
    // comes from the gain alone.
    alDistanceModel(AL_NONE);

    // Makes trial sources one at a time until OpenAL refuses or the table size is reached, then
    // deletes them all. Their number becomes the channel limit: if the 25th source fails, made is
    // 24 and slots 0 to 23 are used.
    ALuint sources[BASS_MAX_CHANNELS];
    int made = 0;
    alGetError();
    while (made < BASS_MAX_CHANNELS) {
        alGenSources(1, &sources[made]);
        if (alGetError() != AL_NO_ERROR)
            break;
        ++made;
    }
    if (made > 0)
        alDeleteSources(made, sources);
    g_UsableChannels = made;

    if (flags)
        tfp_log("OpenAL warning: Ignoring BASS_Init flags 0x%08x", flags);
    const ALCchar* name = alcGetString(tfp_al_get_device(), ALC_DEVICE_SPECIFIER);
    tfp_log("OpenAL: BASS_Init( %d ) - using device \"%s\" for sound playback, %u sources", device,
            name ? name : "", static_cast<unsigned>(made));
    return 1;
}

// Goes further than bass_close_device by dropping the device names too, so after it every index is
// past the end until bass_enum_devices runs again.
int BASS_Free() {
    bass_close_device();
    FreeAllChannels();
    g_DeviceNames.clear();
    g_BassError = BASS_ERR_NONE;
    return 1;
}

// Can be called when nothing is open; a repeated call does not drop a second reference. Channels
// are freed before the samples whose buffers they play, and ALUT ends before the device closes.
int bass_close_device() {
    g_BassError = BASS_ERR_NONE;
    FreeAllChannels();
    if (g_HoldsDevice) {
        // Sample buffers live on the device: free them while it is still current.
        FreeAllSamples();
        if (g_AlutUp)
            alutExit();
        g_AlutUp = false;
        tfp_al_close();
        g_HoldsDevice = false;
    }
    g_Initialised = false;
    g_UsableChannels = 0;
    g_BassError = BASS_ERR_NONE;
    return 1;
}

int BASS_ErrorGetCode() {
    return g_BassError;
}

uint32_t BASS_SetConfig(uint32_t option, uint32_t value) {
    g_BassError = BASS_ERR_NONE;
    // The clamp comes before the switch, so it also limits the value handed back for an unknown
    // option. As value is unsigned, a caller's -1 arrives as a huge number and becomes 100.
    if (value > 100)
        value = 100;
    switch (option) {
    case BASS_CONFIG_SAMPLE_VOLUME:
        g_SampleVolume = value;
        // Channels already playing change at once; each keeps its own volume as a factor.
        ApplyGainOfKind(false);
        return g_SampleVolume;
    case BASS_CONFIG_STREAM_VOLUME:
        g_StreamVolume = value;
        ApplyGainOfKind(true);
        return g_StreamVolume;
    case BASS_CONFIG_SWITCH:
        return value != 0 ? 1 : 0;
    default:
        tfp_log("OpenAL stub: BASS_SetConfig( %u, %u ) - option %u not implemented", option, value,
                option);
        return value;
    }
}

uint32_t BASS_GetConfig(uint32_t option) {
    tfp_log("OpenAL stub: BASS_GetConfig( %u )", option);
    return 0;
}

// Play ignores stopped channels, so sounds that have run out are not started again.
int BASS_Start() {
    if (!NeedInit())
        return 0;
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i)
        if (g_ChannelSlots[i].channel)
            g_ChannelSlots[i].channel->play();
    return 1;
}

int BASS_Pause() {
    if (!NeedInit())
        return 0;
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i)
        if (g_ChannelSlots[i].channel)
            g_ChannelSlots[i].channel->pause();
    return 1;
}

int BASS_Stop() {
    if (!NeedInit())
        return 0;
    // Loaded samples stay in their table and can be given new channels.
    FreeAllChannels();
    return 1;
}

HSAMPLE BASS_SampleLoad(int mem, const void* data, uint32_t offset, uint32_t length, uint32_t max,
                        uint32_t flags) {
    (void)offset;
    (void)max;
    (void)flags;
    if (!NeedInit())
        return 0;
    if (!mem) {
        tfp_log(
            "OpenAL warning: BASS_SampleLoad() - only in-memory samples are currently supported");
        g_BassError = BASS_ERR_NOT_MEMORY;
        return 0;
    }
    int slot = -1;
    // Takes the lowest free slot, which may have held an earlier sample; the new generation below
    // makes that sample's old handles invalid.
    for (int i = 0; i < BASS_MAX_SAMPLES; ++i) {
        if (!g_SampleSlots[i].sample) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        tfp_log("OpenAL warning: BASS_SampleLoad() - out of samples");
        g_BassError = BASS_ERR_NO_SLOT;
        return 0;
    }
    g_SampleSlots[slot].handle = NextHandle(g_SampleSlots[slot].handle, slot);
    BassSample* sample = new BassSample();
    // The length is tested first because create_from_memory takes an int: 0x7fffffff is the
    // largest value that fits. On failure the slot stays empty and can be used by the next load,
    // though its generation has moved on.
    if (length > 0x7fffffffu || !sample->create_from_memory(data, static_cast<int>(length))) {
        tfp_log(
            "OpenAL warning: BASS_SampleLoad() - unable to create sample from memory buffer (%u "
            "bytes)",
            length);
        delete sample;
        g_BassError = BASS_ERR_BAD_DATA;
        return 0;
    }
    g_SampleSlots[slot].sample = sample;
    return g_SampleSlots[slot].handle;
}

int BASS_SampleFree(HSAMPLE handle) {
    if (!NeedInit())
        return 0;
    BassSample* sample = bass_lookup_sample(handle);
    if (!sample) {
        tfp_log("OpenAL warning: BASS_SampleFree( 0x%08x ) - there is no such sample", handle);
        g_BassError = BASS_ERR_HANDLE;
        return 0;
    }
    // Channels must not outlive the buffer they play.
    FreeChannelsOfSample(sample);
    delete sample;
    // Marks the slot free; freeing the same handle again then ends in error 5 instead of a second
    // delete.
    g_SampleSlots[SlotOf(handle)].sample = nullptr;
    return 1;
}

int BASS_SampleStop(HSAMPLE handle) {
    if (!NeedInit())
        return 0;
    BassSample* sample = bass_lookup_sample(handle);
    if (!sample) {
        tfp_log("OpenAL warning: BASS_SampleStop( 0x%08x ) - there is no such sample", handle);
        g_BassError = BASS_ERR_HANDLE;
        return 0;
    }
    // The sample itself stays loaded, but the handles of its channels become invalid.
    FreeChannelsOfSample(sample);
    return 1;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, int onlyNew) {
    (void)onlyNew;
    if (!NeedInit())
        return 0;
    // The handle is checked first: allocating may free a live channel to make room.
    BassSample* sample = bass_lookup_sample(handle);
    if (!sample) {
        tfp_log("OpenAL warning: BASS_SampleGetChannel( 0x%08x ) - there is no such sample",
                handle);
        g_BassError = BASS_ERR_HANDLE;
        return 0;
    }
    uint32_t channel = bass_allocate_channel();
    if (!channel)
        return 0;
    BassChannel* c = new BassChannel(sample, false);
    // The handle was allocated just above and still fits its slot, so the table keeps c and the
    // pointer remains usable below.
    bass_set_channel(channel, c);
    // A new channel's own volume is 1.0, so it begins at the global sample volume.
    c->apply_gain(bass_sample_gain());
    return channel;
}

HSTREAM BASS_StreamCreateFile(int mem, const void* file, uint32_t offset, uint32_t length,
                              uint32_t flags) {
    if (!NeedInit())
        return 0;
    if (mem) {
        tfp_log(
            "OpenAL warning: BASS_StreamCreateFile() - only file streams are currently supported");
        g_BassError = BASS_ERR_NO_SLOT;
        return 0;
    }
    const char* name = static_cast<const char*>(file);
    if (!name)
        name = "";
    BassSample* sample = new BassSample();
    // The file is opened before a channel is asked for, so a bad file does not cost another sound
    // its slot.
    if (!sample->create_vorbis_from_file(name, offset, length)) {
        tfp_log("OpenAL warning: BASS_StreamCreateFile() - can't load '%s'", name);
        delete sample;
        return 0;
    }
    uint32_t channel = bass_allocate_channel();
    if (!channel) {
        delete sample;
        return 0;
    }
    // From here the channel owns the sample and deletes it with itself; the failure paths above
    // had to delete it by hand.
    BassChannel* c = new BassChannel(sample, true);
    bass_set_channel(channel, c);
    c->set_loop((flags & BASS_FLAG_LOOP) != 0);
    // Leaves the bits that have no effect here, for the log. Flags 0x40004 leave 0 and stay quiet,
    // while 0x20004 leaves 0x20000 and is logged.
    const uint32_t other = flags & ~(BASS_FLAG_LOOP | BASS_FLAG_STREAM_QUIET);
    if (other)
        tfp_log("OpenAL warning: BASS_StreamCreateFile() - subflags 0x%08x ignored", other);
    c->apply_gain(bass_stream_gain());
    return channel;
}

// Streams share the channel table, so freeing one is the same as stopping its channel, which also
// deletes the stream's sample.
int BASS_StreamFree(HSTREAM stream) {
    return BASS_ChannelStop(stream);
}

int BASS_ChannelStop(uint32_t handle) {
    if (!ChannelForCall(handle))
        return 0;
    // The channel cannot be resumed after this and its handle is dead; use BASS_ChannelPause to
    // keep it.
    FreeChannelSlot(SlotOf(handle));
    return 1;
}

int BASS_ChannelPlay(uint32_t handle, int restart) {
    BassChannel* c = ChannelForCall(handle);
    if (!c)
        return 0;
    // Needed to replay a sample that has ended: play ignores a stopped source, and rewinding makes
    // it initial again. Without restart a paused channel goes on from where it was.
    if (restart)
        c->rewind();
    c->play();
    return 1;
}

int BASS_ChannelPause(uint32_t handle) {
    BassChannel* c = ChannelForCall(handle);
    if (!c)
        return 0;
    c->pause();
    return 1;
}

// Never reports error 37 or 5: a closed interface or an unknown handle simply counts as stopped.
// So does a channel that has not been played yet.
uint32_t BASS_ChannelIsActive(uint32_t handle) {
    g_BassError = BASS_ERR_NONE;
    if (!g_Initialised)
        return BASS_STATE_STOPPED;
    BassChannel* c = bass_lookup_channel(handle);
    if (!c)
        return BASS_STATE_STOPPED;
    switch (c->get_state()) {
    case AL_PLAYING:
        return BASS_STATE_PLAYING;
    case AL_PAUSED:
        return BASS_STATE_PAUSED;
    default:
        return BASS_STATE_STOPPED;
    }
}

int BASS_ChannelGetInfo(uint32_t handle, BassChannelInfo* info) {
    if (!NeedInit())
        return 0;
    if (!bass_lookup_channel(handle) || !info)
        return 0;
    // The base rate is reported whatever the pitch; BASS_ChannelGetAttributes gives the rate with
    // the pitch applied.
    info->freq = BASS_BASE_FREQUENCY;
    return 1;
}

int BASS_ChannelSetFlags(uint32_t handle, uint32_t flags) {
    BassChannel* c = ChannelForCall(handle);
    if (!c)
        return 0;
    // A call without flag 4 turns looping off, so pass the flag again to keep it.
    c->set_loop((flags & BASS_FLAG_LOOP) != 0);
    const uint32_t other = flags & ~BASS_FLAG_LOOP;
    if (other)
        tfp_log("OpenAL warning: BASS_ChannelSetFlags( 0x%08x, 0x%08x ) - subflags 0x%08x ignored",
                handle, flags, other);
    return 1;
}

// Each setting is judged on its own. With freq 22050 the pitch is 0.5, and volume 50 under a
// global volume of 80 gives the gain 0.4. To leave pan alone pass a value outside its range, such
// as -101, because -1 is a valid pan.
int BASS_ChannelSetAttributes(uint32_t handle, int freq, int volume, int pan) {
    BassChannel* c = ChannelForCall(handle);
    if (!c)
        return 0;
    if (freq > 0)
        c->set_pitch(static_cast<float>(freq) / static_cast<float>(BASS_BASE_FREQUENCY));
    if (volume >= 0) {
        c->set_volume(static_cast<float>(volume) / 100.0f);
        c->apply_gain(c->is_stream() ? bass_stream_gain() : bass_sample_gain());
    }
    if (pan >= -100 && pan <= 100)
        c->set_pan(static_cast<float>(pan) / 100.0f);
    return 1;
}

int BASS_ChannelGetAttributes(uint32_t handle, int* freq, int* volume, int* pan) {
    BassChannel* c = ChannelForCall(handle);
    if (!c)
        return 0;
    // Turns the stored factors back into the caller's units. Rounding is needed because a product
    // may fall just below the whole number and a plain cast would lose one. The volume is the
    // channel's own, without the global one.
    if (freq)
        *freq = static_cast<int>(lroundf(static_cast<float>(BASS_BASE_FREQUENCY) * c->pitch));
    if (volume)
        *volume = static_cast<int>(lroundf(100.0f * c->volume));
    if (pan)
        *pan = static_cast<int>(lroundf(100.0f * c->pan));
    return 1;
}

uint64_t BASS_ChannelGetPosition(uint32_t handle) {
    if (g_Initialised)
        fprintf(stderr, "stub: BASS_ChannelGetPosition( %u )\n", handle);
    return 0;
}

// Stops at capacity, so a full array may mean that more channels are live. With capacity 0 nothing
// is written.
int bass_get_channels(uint32_t* handles, int capacity) {
    int n = 0;
    for (int i = 0; i < BASS_MAX_CHANNELS && n < capacity; ++i)
        if (g_ChannelSlots[i].channel)
            handles[n++] = g_ChannelSlots[i].handle;
    return n;
}

// Works without initialisation too, as the table is then empty. Only streams do anything in their
// update, and they need it called regularly to keep their queues filled.
int bass_update() {
    g_BassError = BASS_ERR_NONE;
    for (int i = 0; i < BASS_MAX_CHANNELS; ++i)
        if (g_ChannelSlots[i].channel)
            g_ChannelSlots[i].channel->update();
    return 1;
}

HMUSIC BASS_MusicLoad(int mem, const void* data, uint32_t offset, uint32_t length, uint32_t flags,
                      uint32_t freq) {
    fprintf(stderr, "stub: BASS_MusicLoad( %s, %p, %u, %u, 0x%08x, %u )\n", mem ? "true" : "false",
            data, offset, length, flags, freq);
    return 0;
}

int BASS_MusicFree(HMUSIC music) {
    fprintf(stderr, "stub: BASS_MusicFree( 0x%08x )\n", music);
    return 1;
}
