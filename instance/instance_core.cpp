/*
 * Carries parameter values between the formats and the engine, with a one-byte lock deciding which
 * thread may touch the engine. The audio thread opens a pass with instance_core_begin_pass, notes
 * each host value with instance_core_note, and closes the pass with instance_core_end_pass. State
 * threads spin for the lock in snapshot and hand_over_restore, clearing synced as they go. Under
 * the lock, sync_engine reconciles noted_values with applied_values, and a pending restore
 * overwrites what the audio thread noted.
 */
#include "instance_core.h"

#include "denormal_scope.h"
#include "param_lock.h"

// Only for moments when no other thread uses the instance: noted and applied values agree, so
// nothing waits to be handed over.
static void clear_hand_over(instance_core* core)
{
    core->lock = 0;
    core->synced = 1;
    core->restore_pending = 0;
}

void instance_core_init(instance_core* core)
{
    engine_init(core->engine);
    for (int i = 0; i < param_count; ++i) {
        core->noted_values[i] = (float)param_table[i].default_value;
        core->applied_values[i] = core->noted_values[i];
    }
    clear_hand_over(core);
}

void instance_core_set_sample_rate(instance_core* core, float sample_rate)
{
    engine_set_sample_rate(core->engine, sample_rate);
}

float instance_core_sample_rate(const instance_core* core)
{
    return core->engine.sample_rate;
}

void instance_core_start(instance_core* core, const float values[param_count])
{
    for (int i = 0; i < param_count; ++i) {
        engine_set_parameter(core->engine, i, values[i]);
        core->noted_values[i] = values[i];
        core->applied_values[i] = values[i];
    }
    clear_hand_over(core);
}

void instance_core_reset(instance_core* core)
{
    engine_reset(core->engine);
}

unsigned instance_core_audio_begin()
{
    return denormals_flush_begin();
}

void instance_core_audio_end(unsigned saved_bits)
{
    denormals_flush_end(saved_bits);
}

// Under the lock, after a state thread held it: a restore replaces what the
// audio thread noted, otherwise the changes it noted meanwhile reach the
// engine now.
static void sync_engine(instance_core* core)
{
    for (int i = 0; i < param_count; ++i) {
        // restore_pending does not change inside the loop, so every parameter takes the restored
        // value, even one the engine already holds.
        if (core->restore_pending) {
            core->noted_values[i] = core->applied_values[i];
            engine_set_parameter(core->engine, i, core->applied_values[i]);
        } else if (core->noted_values[i] != core->applied_values[i]) {
            core->applied_values[i] = core->noted_values[i];
            engine_set_parameter(core->engine, i, core->applied_values[i]);
        }
    }
}

bool instance_core_begin_pass(instance_core* core)
{
    if (!param_lock_try(&core->lock))
        return false;
    if (!core->synced)
        sync_engine(core);
    // Both flags are cleared only once the lock is held, so a restore stays pending across blocks
    // until a pass gets the lock.
    core->synced = 1;
    core->restore_pending = 0;
    return true;
}

void instance_core_note(instance_core* core, bool locked, int index, float value)
{
    // A value noted without the lock stays different from applied_values and reaches the engine
    // through sync_engine at a later locked pass.
    if (value == core->noted_values[index])
        return;
    core->noted_values[index] = value;
    if (locked) {
        core->applied_values[index] = value;
        engine_set_parameter(core->engine, index, value);
    }
}

float instance_core_noted(const instance_core* core, int index)
{
    return core->noted_values[index];
}

void instance_core_end_pass(instance_core* core, bool locked)
{
    if (locked)
        param_lock_release(&core->lock);
}

void instance_core_process(instance_core* core, const float* in, float* out, int32_t n)
{
    engine_process(core->engine, in, out, n);
}

void instance_core_snapshot(instance_core* core, float values[param_count])
{
    param_lock_spin(&core->lock);
    // Cleared while holding the lock, so the next locked pass compares noted with applied and
    // catches what was only noted meanwhile.
    core->synced = 0;
    for (int i = 0; i < param_count; ++i)
        values[i] = core->engine.values[i];
    param_lock_release(&core->lock);
}

void instance_core_hand_over_restore(instance_core* core, const float values[param_count])
{
    param_lock_spin(&core->lock);
    core->synced = 0;
    for (int i = 0; i < param_count; ++i)
        core->applied_values[i] = values[i];
    core->restore_pending = 1;
    param_lock_release(&core->lock);
}
