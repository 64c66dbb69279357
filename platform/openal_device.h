// The one OpenAL device and context of the process, reference-counted. The
// first open is tried in a short-lived child first, so that an OpenAL library
// that crashes on this system only ends the child; the data directory's
// "conf/..." files are handed to OpenAL Soft through ALSOFT_CONF on retries.
#pragma once

#include <AL/alc.h>

// 1 when the shared context is current, 0 when no device could be opened.
int tfp_al_open();
// Drops one reference; 0 when nothing was open, else 1.
int tfp_al_close();
int tfp_al_is_open();
ALCdevice* tfp_al_get_device();
ALCcontext* tfp_al_get_context();
// One open attempt with the configuration retries: 0 success, 1 failure.
int tfp_al_try_open();

// -1 not probed yet; 1 the probe child ended normally; 0 it crashed, hung or
// could not be forked. After a crashed probe the fallback runs in a probe
// child of its own first; when that crashes too, no open is tried in the
// process and every open fails (the game goes on without sound).
int tfp_al_get_probe_state();
// Run in the probe child before its open attempt (null: none).
void tfp_al_set_probe_hook(void (*hook)());
// Longest wait for the probe child, in milliseconds (default 5000).
void tfp_al_set_probe_timeout(int milliseconds);
