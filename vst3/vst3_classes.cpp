/*
 * Fills the tables that the factory answers from and that the moduleinfo writer reads. The
 * processor's description comes first and the controller's second, followed by the factory's
 * vendor, flags and version texts.
 */
#include "vst3_classes.h"

#include "vst3_class_ids.h"

// The controller has no flags and an empty sub-category text, so moduleinfo.json lists it with an
// empty array.
const vst3_class_description vst3_classes[vst3_class_count] = {
    {&processor_class_id, "Audio Module Class", "Vellomarquin Overdrive", kDistributable, "Fx|Distortion"},
    {&controller_class_id, "Component Controller Class", "Vellomarquin Overdrive Controller", 0, ""},
};

const char vst3_vendor[] = "Morvo.PHONICS";
const int32_t vst3_factory_flags = kUnicode;
const char vst3_vendor_url[] = "https://www.morvo-phonics.com";
const char vst3_vendor_email[] = "support@morvo-phonics.com";
const char vst3_product_version[] = "1.1.3.1";
const char vst3_sdk_version[] = "VST 3.8.0 | Pavek";
const char vst3_sdk_version_utf16[] = "VST 3.8.0";
