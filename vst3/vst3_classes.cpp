#include "vst3_classes.h"

#include "product_identity.h"
#include "vst3_class_ids.h"

const vst3_class_description vst3_classes[vst3_class_count] = {
    {&processor_class_id, "Audio Module Class", VMO_PRODUCT_NAME, kDistributable, "Fx|Distortion"},
    {&controller_class_id, "Component Controller Class", VMO_PRODUCT_NAME " Controller", 0, ""},
};

const char vst3_vendor[] = VMO_VENDOR_NAME;
const int32_t vst3_factory_flags = kUnicode;
const char vst3_vendor_url[] = VMO_VENDOR_URL;
const char vst3_vendor_email[] = VMO_VENDOR_EMAIL;
const char vst3_product_version[] = VMO_VERSION_TEXT;
const char vst3_sdk_version[] = "VST 3.8.0 | Pavek";
const char vst3_sdk_version_utf16[] = "VST 3.8.0";
