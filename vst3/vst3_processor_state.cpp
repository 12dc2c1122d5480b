// Saving and restoring the processor's state blob through the host's stream.
// The archive work runs without the lock; only the snapshot and the
// hand-over of restored values take it.  Restored values reach the engine
// through the audio thread alone, at its next locked pass.
#include <cstdlib>

#include "plugin_state.h"
#include "vst3_processor.h"
#include "vst3_stream.h"

static const char format_name[] = "vst3";

tresult vst3_processor_set_state(vst3_processor* p, IBStream* stream)
{
    float values[param_count];
    if (stream == nullptr || !read_state_values(stream, values))
        return kResultFalse;

    instance_core_hand_over_restore(&p->core, values);
    return kResultOk;
}

tresult vst3_processor_get_state(vst3_processor* p, IBStream* stream)
{
    if (stream == nullptr)
        return kResultFalse;
    float sample_rate = instance_core_sample_rate(&p->core);
    float values[param_count];
    instance_core_snapshot(&p->core, values);

    size_t length = 0;
    void* blob = plugin_state_save(format_name, sample_rate, values, &length);
    if (blob == nullptr)
        return kResultFalse;
    bool written = write_stream(stream, blob, length);
    free(blob);
    return written ? kResultOk : kResultFalse;
}
