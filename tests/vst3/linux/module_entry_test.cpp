#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "module_folders.h"
#include "vst3_test_host.h"

namespace {

TEST(vst3_module_folders, derived_from_the_module_path)
{
    struct folders_case {
        const char* what;
        std::string path;
        std::string dir;
        std::string resources;
    };
    const std::string bundle = "/home/someone/.vst3/morvo-vellomarquin-overdrive.vst3/Contents";
    std::string deep = "/home/someone/music";
    for (int i = 0; i < 40; ++i)
        deep += "/a folder with a rather long name, level " + std::to_string(i);
    ASSERT_GT(deep.size(), 1500u);
    const folders_case cases[] = {
        {"plain", "/a/b/c/m.so", "/a/b/c", "/a/b/Resources"},
        {"bundle", bundle + "/x86_64-linux/morvo-vellomarquin-overdrive.so", bundle + "/x86_64-linux",
         bundle + "/Resources"},
        {"long", deep + "/Contents/x86_64-linux/m.so", deep + "/Contents/x86_64-linux", deep + "/Contents/Resources"},
        {"not ASCII", "/srv/Caf\xC3\xA9 \xE4\xB8\xAD \xD0\x96/x86_64-linux/m.so",
         "/srv/Caf\xC3\xA9 \xE4\xB8\xAD \xD0\x96/x86_64-linux", "/srv/Caf\xC3\xA9 \xE4\xB8\xAD \xD0\x96/Resources"},
        // The root folder has no folder above: it stands in for one.
        {"one level", "/x86_64-linux/m.so", "/x86_64-linux", "/Resources"},
        {"root", "/m.so", "/", "/Resources"},
        {"relative", "x86_64-linux/m.so", "x86_64-linux", "Resources"},
    };
    for (const folders_case& c : cases) {
        std::vector<char> path(c.path.begin(), c.path.end());
        path.push_back('\0');
        char* dir = nullptr;
        char* resources = nullptr;
        ASSERT_EQ(module_folders_from_path(path.data(), &dir, &resources), 0) << c.what;
        EXPECT_EQ(std::string(dir), c.dir) << c.what;
        EXPECT_EQ(std::string(resources), c.resources) << c.what;
        free(dir);
        free(resources);
    }
    char no_folder[] = "m.so";
    char* dir = nullptr;
    char* resources = nullptr;
    EXPECT_EQ(module_folders_from_path(no_folder, &dir, &resources), -1);
    EXPECT_EQ(dir, nullptr);
    EXPECT_EQ(resources, nullptr);
}

typedef void (*probe_state_fn)(int32_t*, const char**, const char**);

struct probe_state {
    int32_t count;
    std::string dir;  // "(null)" while none is kept
    std::string resources;
};

// The probe copied into a bundle-like layout inside a temporary folder whose
// name is not ASCII, and reached through a link to its bundle as a user's
// ~/.vst3 entry may be; loaded as a host loads a module, without its entry.
class vst3_module_entry : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vmo-entry-\xC3\xA9\xE4\xB8\xAD-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        bundle = base + "/probe.vst3";
        for (const std::string& folder : {bundle, bundle + "/Contents", bundle + "/Contents/x86_64-linux",
                                          bundle + "/Contents/Resources", base + "/vst3"})
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
        std::ifstream from(test_program_dir() + "vst3_entry_probe.so", std::ios::binary);
        std::ofstream to(bundle + "/Contents/x86_64-linux/probe.so", std::ios::binary);
        to << from.rdbuf();
        to.close();
        ASSERT_TRUE(from.good() && to.good());
        ASSERT_EQ(symlink(bundle.c_str(), (base + "/vst3/linked.vst3").c_str()), 0);
        library = dlopen((base + "/vst3/linked.vst3/Contents/x86_64-linux/probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = (vst3_module_entry_fn)dlsym(library, "ModuleEntry");
        exit = (vst3_module_exit_fn)dlsym(library, "ModuleExit");
        state = (probe_state_fn)dlsym(library, "probe_module_state");
        ASSERT_TRUE(entry != nullptr && exit != nullptr && state != nullptr);
    }

    void TearDown() override
    {
        if (library != nullptr)
            dlclose(library);
        for (const std::string& path : {base + "/vst3/linked.vst3", bundle + "/Contents/x86_64-linux/probe.so"})
            unlink(path.c_str());
        for (const std::string& folder : {base + "/vst3", bundle + "/Contents/Resources",
                                          bundle + "/Contents/x86_64-linux", bundle + "/Contents", bundle, base})
            rmdir(folder.c_str());
    }

    probe_state now()
    {
        int32_t count = -1;
        const char* dir = nullptr;
        const char* resources = nullptr;
        state(&count, &dir, &resources);
        return {count, dir != nullptr ? dir : "(null)", resources != nullptr ? resources : "(null)"};
    }

    std::string base, bundle;
    void* library = nullptr;
    vst3_module_entry_fn entry = nullptr;
    vst3_module_exit_fn exit = nullptr;
    probe_state_fn state = nullptr;
};

// The folders are those of the real file, whatever link the host loaded it
// through, and keep every letter of their names.
TEST_F(vst3_module_entry, folders_of_the_real_bundle)
{
    ASSERT_TRUE(entry(library));
    char* real_bundle = realpath(bundle.c_str(), nullptr);
    ASSERT_NE(real_bundle, nullptr);
    probe_state s = now();
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.dir, std::string(real_bundle) + "/Contents/x86_64-linux");
    EXPECT_EQ(s.resources, std::string(real_bundle) + "/Contents/Resources");
    EXPECT_NE(s.dir.find("\xC3\xA9\xE4\xB8\xAD"), std::string::npos);
    free(real_bundle);
    EXPECT_TRUE(exit());
}

// Entries are counted; the folders are derived at the first and freed at the
// last exit, and exits beyond the entries change nothing.
TEST_F(vst3_module_entry, entries_and_exits_are_counted)
{
    EXPECT_EQ(now().count, 0);
    EXPECT_TRUE(exit());
    EXPECT_EQ(now().count, 0);

    ASSERT_TRUE(entry(library));
    probe_state first = now();
    ASSERT_TRUE(entry(library));
    probe_state second = now();
    EXPECT_EQ(second.count, 2);
    EXPECT_EQ(second.dir, first.dir);
    EXPECT_TRUE(exit());
    EXPECT_EQ(now().count, 1);
    EXPECT_EQ(now().dir, first.dir);
    EXPECT_TRUE(exit());
    EXPECT_EQ(now().count, 0);
    EXPECT_EQ(now().dir, "(null)");
    EXPECT_EQ(now().resources, "(null)");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(exit());
    EXPECT_EQ(now().count, 0);

    // Entered again after the last exit, as a host that scans and then loads.
    ASSERT_TRUE(entry(library));
    EXPECT_EQ(now().count, 1);
    EXPECT_EQ(now().dir, first.dir);
    EXPECT_TRUE(exit());
}

}  // namespace
