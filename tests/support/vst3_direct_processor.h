// The processor linked into the test program itself, without the module's
// factory, set up as a host does: mono both ways, 48 kHz, blocks of up to
// 64 samples, active.  For the suites that build for this machine too.
#pragma once

#include "vst3_processor.h"

struct direct_processor {
    IComponent* component;
    IAudioProcessor* audio;
};

static inline bool direct_processor_open(direct_processor& p)
{
    p.audio = nullptr;
    p.component = vst3_processor_create();
    if (p.component == nullptr)
        return false;
    void* face = nullptr;
    if (p.component->vtbl->queryInterface(p.component, iid_IAudioProcessor.bytes, &face) != kResultOk)
        return false;
    p.audio = (IAudioProcessor*)face;
    if (p.component->vtbl->initialize(p.component, nullptr) != kResultOk)
        return false;
    SpeakerArrangement mono = kMono;
    p.audio->vtbl->setBusArrangements(p.audio, &mono, 1, &mono, 1);
    p.component->vtbl->activateBus(p.component, kAudio, kInput, 0, 1);
    p.component->vtbl->activateBus(p.component, kAudio, kOutput, 0, 1);
    ProcessSetup setup = {kRealtime, kSample32, 64, 48000.0};
    p.audio->vtbl->setupProcessing(p.audio, &setup);
    return p.component->vtbl->setActive(p.component, 1) == kResultOk;
}

static inline void direct_processor_close(direct_processor& p)
{
    if (p.component == nullptr)
        return;
    p.component->vtbl->setActive(p.component, 0);
    p.component->vtbl->terminate(p.component);
    if (p.audio != nullptr)
        p.audio->vtbl->release(p.audio);
    p.component->vtbl->release(p.component);
    p.component = nullptr;
    p.audio = nullptr;
}
