// Fuzzes sample and stream loading of the audio interface on OpenAL Soft's
// null backend: each input is loaded as an in-memory sample (WAV, AU) and as
// a stream file (Ogg Vorbis) whose first chunks are decoded.

#include <stdint.h>
#include <stdlib.h>

#include "platform/bass.h"
#include "platform/bass_sample.h"
#include "tests/support/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool up = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        vtxfuzz::Init();
        return bass_enum_devices() == 1 && BASS_Init(1, 44100, 0, nullptr, nullptr) == 1;
    }();
    if (!up)
        abort();
    HSAMPLE sample = BASS_SampleLoad(1, data, 0, static_cast<uint32_t>(size), 4, 0);
    if (sample)
        BASS_SampleFree(sample);

    BassSample stream;
    if (stream.create_vorbis_from_file(vtxfuzz::WriteInput("stream.ogg", data, size).c_str(), 0,
                                       0)) {
        for (int i = 0; i < 3; ++i) {
            bool atEnd = false;
            ALuint buffer = stream.read_chunk(&atEnd, BassSample::kChunkBytes, i != 1, i == 2);
            if (buffer)
                alDeleteBuffers(1, &buffer);
            if (atEnd)
                break;
        }
        stream.rewind();
    }
    return 0;
}
