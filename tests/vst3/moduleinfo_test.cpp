// The bundle's moduleinfo.json, through which a host knows the classes
// without loading the module, must parse and say what the factory says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "json_reader.h"
#include "vst3_module_fixture.h"

namespace {

typedef vst3_module_test vst3_moduleinfo;

std::string moduleinfo_path()
{
    return bundle_contents_path() + vst3_test_path_separator + "Resources" + vst3_test_path_separator +
           "moduleinfo.json";
}

// Class IDs as moduleinfo.json writes them: the registry form without its dashes.
std::string without_dashes(const char* registry_text)
{
    std::string s;
    for (const char* c = registry_text; *c != 0; ++c) {
        if (*c != '-')
            s += *c;
    }
    return s;
}

std::string narrow(const char16* text)
{
    std::string s;
    for (size_t i = 0; text[i] != 0; ++i)
        s += (char)text[i];
    return s;
}

const std::string& text_of(const json_value* v)
{
    static const std::string missing = "<missing>";
    return v != nullptr && v->kind == json_value::string ? v->text : missing;
}

TEST_F(vst3_moduleinfo, parses_and_agrees_with_the_factory)
{
    std::ifstream file(moduleinfo_path(), std::ios::binary);
    ASSERT_TRUE(file.good()) << moduleinfo_path();
    std::stringstream content;
    content << file.rdbuf();
    json_value info;
    ASSERT_TRUE(json_parse(content.str(), info));
    ASSERT_EQ(info.kind, json_value::object);

    PFactoryInfo factory_info = {};
    ASSERT_EQ(factory->vtbl->getFactoryInfo(factory, &factory_info), kResultOk);
    const json_value* factory_part = info.at("Factory Info");
    ASSERT_NE(factory_part, nullptr);
    EXPECT_EQ(text_of(factory_part->at("Vendor")), factory_info.vendor);
    EXPECT_EQ(text_of(factory_part->at("URL")), factory_info.url);
    EXPECT_EQ(text_of(factory_part->at("E-Mail")), factory_info.email);
    const json_value* flags = factory_part->at("Flags");
    ASSERT_NE(flags, nullptr);
    const struct {
        const char* name;
        int32_t bit;
    } flag_bits[] = {{"Unicode", 16}, {"Classes Discardable", 1}, {"Component Non Discardable", 8}};
    for (const auto& f : flag_bits) {
        const json_value* v = flags->at(f.name);
        ASSERT_TRUE(v != nullptr && v->kind == json_value::boolean) << f.name;
        EXPECT_EQ(v->flag, (factory_info.flags & f.bit) != 0) << f.name;
    }
    EXPECT_EQ(text_of(info.at("Name")), "morvo-vellomarquin-overdrive");
    EXPECT_EQ(text_of(info.at("Version")), "1.1.3.1");
    const json_value* compatibility = info.at("Compatibility");
    ASSERT_TRUE(compatibility != nullptr && compatibility->kind == json_value::array);
    EXPECT_TRUE(compatibility->items.empty());

    IPluginFactory3* factory3 = query_face<IPluginFactory, IPluginFactory3>(factory, iid_IPluginFactory3);
    ASSERT_NE(factory3, nullptr);
    const json_value* classes = info.at("Classes");
    ASSERT_TRUE(classes != nullptr && classes->kind == json_value::array);
    ASSERT_EQ((int32_t)classes->items.size(), factory->vtbl->countClasses(factory));
    const char* published_ids[] = {"FFF04346-99D8-4A7D-95F9-AA7BEDAD8C96", "3A37B1CB-3629-43ED-8FD7-C34B5876139F"};
    for (int32_t i = 0; i < (int32_t)classes->items.size(); ++i) {
        SCOPED_TRACE(i);
        const json_value& c = classes->items[(size_t)i];
        PClassInfo2 info2 = {};
        PClassInfoW info_w = {};
        ASSERT_EQ(factory3->vtbl->getClassInfo2(factory3, i, &info2), kResultOk);
        ASSERT_EQ(factory3->vtbl->getClassInfoUnicode(factory3, i, &info_w), kResultOk);
        EXPECT_EQ(text_of(c.at("CID")), without_dashes(published_ids[i]));
        EXPECT_EQ(memcmp(info2.cid, vst3_test_uid_from_text(published_ids[i]).bytes, 16), 0);
        EXPECT_EQ(text_of(c.at("Category")), info2.category);
        EXPECT_EQ(text_of(c.at("Name")), info2.name);
        EXPECT_EQ(text_of(c.at("Vendor")), info2.vendor);
        EXPECT_EQ(text_of(c.at("Version")), info2.version);
        EXPECT_EQ(text_of(c.at("SDKVersion")), narrow(info_w.sdkVersion));
        const json_value* sub = c.at("Sub Categories");
        ASSERT_TRUE(sub != nullptr && sub->kind == json_value::array);
        std::string joined;
        for (const json_value& name : sub->items)
            joined += (joined.empty() ? "" : "|") + text_of(&name);
        EXPECT_EQ(joined, info2.subCategories);
        const json_value* class_flags = c.at("Class Flags");
        const json_value* cardinality = c.at("Cardinality");
        ASSERT_TRUE(class_flags != nullptr && cardinality != nullptr);
        EXPECT_EQ(class_flags->num, (double)info2.classFlags);
        EXPECT_EQ(cardinality->num, (double)info2.cardinality);
    }
    release_face(factory3);
}

}  // namespace
