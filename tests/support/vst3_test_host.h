// A VST3 host of our own for the tests: it loads the built module from its
// bundle as a host of the system does (vst3_test_platform.h), takes the
// factory from GetPluginFactory, and reaches the objects only through their
// interfaces.
#pragma once

#include <cstring>
#include <string>

#include "vst3_interfaces.h"

#if defined(_WIN32)
#include "win32/vst3_test_platform.h"
#else
#include "linux/vst3_test_platform.h"
#endif

// The module file inside the bundle the build assembled.
static inline std::string bundle_module_path()
{
    std::string relative = VST3_MODULE_FROM_TESTS;
    for (char& c : relative) {
        if (c == '/')
            c = vst3_test_path_separator;
    }
    return test_program_dir() + relative;
}

// The bundle's Contents folder, holding each system's module folder and Resources.
static inline std::string bundle_contents_path()
{
    std::string module = bundle_module_path();
    std::string module_folder = module.substr(0, module.find_last_of(vst3_test_path_separator));
    return module_folder.substr(0, module_folder.find_last_of(vst3_test_path_separator));
}

struct vst3_test_module {
    vst3_test_library library;
    IPluginFactory* factory;
};

typedef IPluginFactory* (*get_plugin_factory_fn)();

static inline bool vst3_test_module_take(vst3_test_module& m, vst3_test_library library)
{
    m.library = library;
    m.factory = nullptr;
    if (m.library == nullptr)
        return false;
    get_plugin_factory_fn get = (get_plugin_factory_fn)vst3_test_library_symbol(m.library, "GetPluginFactory");
    m.factory = get != nullptr ? get() : nullptr;
    return m.factory != nullptr;
}

template <class path_text>
static inline bool vst3_test_module_load(vst3_test_module& m, const path_text& path)
{
    return vst3_test_module_take(m, vst3_test_library_open(path));
}

static inline void vst3_test_module_unload(vst3_test_module& m)
{
    if (m.library != nullptr)
        vst3_test_library_close(m.library);
    m.library = nullptr;
    m.factory = nullptr;
}

// queryInterface through any face, giving the face of the asked interface or null.
template <class Face, class Wanted = FUnknown>
static inline Wanted* query_face(Face* object, const vst3_uid& iid)
{
    void* out = nullptr;
    object->vtbl->queryInterface(object, iid.bytes, &out);
    return (Wanted*)out;
}

template <class Face>
static inline uint32_t release_face(Face* object)
{
    return object->vtbl->release(object);
}

// A host knows the classes only from the factory's class information.
static inline vst3_uid class_id_at(IPluginFactory* factory, int32_t index)
{
    PClassInfo info = {};
    factory->vtbl->getClassInfo(factory, index, &info);
    vst3_uid cid;
    memcpy(cid.bytes, info.cid, sizeof cid.bytes);
    return cid;
}

static inline IComponent* create_processor(IPluginFactory* factory)
{
    void* obj = nullptr;
    factory->vtbl->createInstance(factory, class_id_at(factory, 0).bytes, iid_IComponent.bytes, &obj);
    return (IComponent*)obj;
}

static inline IEditController* create_controller(IPluginFactory* factory)
{
    void* obj = nullptr;
    factory->vtbl->createInstance(factory, class_id_at(factory, 1).bytes, iid_IEditController.bytes, &obj);
    return (IEditController*)obj;
}
