// The identities of the module's two classes, fixed for ever: hosts store
// projects under them.
#pragma once

#include "product_identity.h"
#include "vst3_interfaces.h"

inline constexpr vst3_uid processor_class_id = vst3_uid_of(VMO_VST3_PROCESSOR_CID_WORDS);
inline constexpr vst3_uid controller_class_id = vst3_uid_of(VMO_VST3_CONTROLLER_CID_WORDS);
