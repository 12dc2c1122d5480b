// What the module tells hosts about itself: the factory's information and
// its two classes.  The factory answers from these tables, and the build
// writes the bundle's moduleinfo.json from the same tables.
#pragma once

#include <cstdint>

#include "vst3_interfaces.h"

struct vst3_class_description {
    const vst3_uid* cid;
    const char* category;
    const char* name;
    uint32_t class_flags;
    const char* sub_categories;  // "|" between the names
};

enum { vst3_class_count = 2 };
// The processor at index 0, the controller at 1.
extern const vst3_class_description vst3_classes[vst3_class_count];

extern const char vst3_vendor[];
extern const int32_t vst3_factory_flags;
extern const char vst3_vendor_url[];
extern const char vst3_vendor_email[];
extern const char vst3_product_version[];
// The 8-bit text names the framework; the UTF-16 one gives the version only.
extern const char vst3_sdk_version[];
extern const char vst3_sdk_version_utf16[];
