// Look-ups into the handle tables of the audio interface, shared by its
// sources: the channel or sample object behind a valid handle, or null.
#pragma once

#include <stdint.h>

class BassChannel;
class BassSample;

BassChannel* bass_lookup_channel(uint32_t handle);
BassSample* bass_lookup_sample(uint32_t handle);
// The slot for a new channel (error 37 / 18 on failure): its handle, or 0.
uint32_t bass_allocate_channel();
// Stores channel in the slot of handle (deleting an object left there).
void bass_set_channel(uint32_t handle, BassChannel* channel);
// Sample / stream volume as a gain factor (0..1).
float bass_sample_gain();
float bass_stream_gain();
void bass_set_error(int code);
bool bass_is_initialised();
