// What one plug-in instance is under either format: the engine and the
// hand-over of parameter values between the audio thread and the threads
// that save and restore the state.  This is the formats' only door to the
// engine: they translate their host's calls into these and reach the
// engine through nothing else.
//
// The audio thread notes every value its host sends.  When it holds the
// lock the value reaches the engine at once; when a state thread holds it,
// the value waits in noted_values and a later block hands it over.  A state
// thread that took the lock clears `synced`, so the next block that gets the
// lock compares what it noted with what was applied; a restore sets
// `restore_pending`, and the restored values then replace the noted ones.
#pragma once

#include <cstdint>

#include "engine.h"

struct instance_core {
    ::engine engine;
    float noted_values[param_count];    // the audio thread's: as its host last sent them
    float applied_values[param_count];  // under the lock: the engine's, or a restore waiting
    uint8_t lock;                       // see param_lock.h
    uint8_t synced;                     // cleared by every lock holder but the audio thread
    uint8_t restore_pending;            // applied_values hold a restore the engine has not adopted
};

// While no other thread uses the instance: a fresh engine without a rate,
// the lock free, nothing to hand over, and every noted value the
// parameter's default until the host says otherwise.
void instance_core_init(instance_core* core);

// While no other thread uses the instance: the rate the engine's filters
// and oversampling are designed for.
void instance_core_set_sample_rate(instance_core* core, float sample_rate);

// The rate the engine was last set up for, 0 before any.  Read by the state
// threads, which save it beside the values.
float instance_core_sample_rate(const instance_core* core);

// While no other thread uses the instance: the engine takes these values,
// and the noted and applied values agree with it.
void instance_core_start(instance_core* core, const float values[param_count]);

// While the audio thread is idle: the engine's memory cleared, its
// smoothed controls at their targets.
void instance_core_reset(instance_core* core);

// Audio thread, first and last in each of its host's calls: flush-to-zero
// and denormals-are-zero for the length of the call.  Begin returns what
// the two bits were; end takes it back.
unsigned instance_core_audio_begin();
void instance_core_audio_end(unsigned saved_bits);

// Audio thread, at most once per pass over the host's changes: tries the
// lock once and, when it gets it, brings the engine up to date.  True when
// the lock is held; the caller then ends the pass with instance_core_end_pass.
bool instance_core_begin_pass(instance_core* core);

// Audio thread: a value from the host, after the parameter rules
// (param_rules.h).  A change reaches the engine now when the pass holds the
// lock, else at a later pass.
void instance_core_note(instance_core* core, bool locked, int index, float value);

// Audio thread, or while it is idle: the value last noted for the
// parameter, which the format keeps when its host's value is no number.
float instance_core_noted(const instance_core* core, int index);

// Audio thread: ends a pass begun with instance_core_begin_pass.
void instance_core_end_pass(instance_core* core, bool locked);

// Audio thread, between instance_core_audio_begin and _end: n samples
// through the engine; out may be in.
void instance_core_process(instance_core* core, const float* in, float* out, int32_t n);

// State threads (may block briefly, never on the audio thread): the values
// the engine holds, all six of one moment.
void instance_core_snapshot(instance_core* core, float values[param_count]);

// State threads: hands restored values to the audio thread, which gives
// them to the engine at its next pass that gets the lock.
void instance_core_hand_over_restore(instance_core* core, const float values[param_count]);
