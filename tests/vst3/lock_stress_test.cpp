// The audio thread and a state thread at once, as a host may run them.
// Built with the thread sanitizer, which reports any data race; the test
// itself checks that every save holds six values of one moment.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "param_rules.h"
#include "plugin_state.h"
#include "vst3_direct_processor.h"
#include "vst3_test_block.h"
#include "vst3_test_changes.h"
#include "vst3_test_stream.h"

namespace {

// One mono block with every level control at the same plain value.
void run_block(IAudioProcessor* audio, float level, float* in, float* out, int32_t n)
{
    test_changes changes;
    test_changes_init(changes);
    for (int i = 0; i < param_bypass; ++i)
        test_changes_add_queue(changes, param_table[i].vst3_id,
                               {{0, param_normalized_from_plain(i, level)}});
    test_block block;
    test_block_init(block, in, out, n, &changes.face);
    audio->vtbl->process(audio, &block.data);
}

TEST(vst3_lock_stress, process_against_get_and_set_state)
{
    direct_processor processor;
    ASSERT_TRUE(direct_processor_open(processor));
    IComponent* component = processor.component;
    IAudioProcessor* audio = processor.audio;

    // The audio thread moves all five level controls together, from its
    // first block on, so a consistent snapshot always holds five equal values.
    std::vector<float> in(64, 0.1f), out(64);
    run_block(audio, 0.0f, in.data(), out.data(), 64);
    std::atomic<bool> done{false};
    std::thread audio_thread([&] {
        for (int block = 0; block < 8000; ++block)
            run_block(audio, (float)(block % 100), in.data(), out.data(), 64);
        done = true;
    });

    int saves = 0, torn = 0;
    while (!done) {
        test_stream saved;
        test_stream_init(saved);
        if (component->vtbl->getState(component, &saved.face) != kResultOk)
            continue;
        ++saves;
        float values[param_count];
        if (plugin_state_restore("vst3", saved.bytes.data(), saved.bytes.size(), values) != 0)
            continue;
        for (int i = 1; i < param_bypass; ++i)
            torn += values[i] != values[0];
        test_stream restored;
        test_stream_init_with(restored, saved.bytes);
        component->vtbl->setState(component, &restored.face);
    }
    audio_thread.join();
    EXPECT_GT(saves, 0);
    EXPECT_EQ(torn, 0);

    direct_processor_close(processor);
}

}  // namespace
