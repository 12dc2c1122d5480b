// The editor without a loader beside its module: which installed runtime it
// finds, as the runtime's updater registers it, and that it lets the
// runtime's library go only when the runtime allows.
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "process_counts.h"
#include "webview2_runtime_install.h"
#include "webview2_runtime_search.h"

namespace {

TEST(webview2_runtime_version, the_last_component_against_the_oldest_accepted)
{
    const struct {
        const wchar_t* folder;
        int accepted;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91", 1},
        {L"C:\\R\\86.0.616.0", 1},
        {L"C:\\R\\86.0.616.0\\", 1},  // a trailing separator
        {L"C:\\R\\86.0.615.999", 0},
        {L"C:\\R\\85.9.9999.9999", 0},
        {L"C:\\R\\86.1.0.0", 1},
        {L"C:\\R\\1000.0.0.0", 1},
        {L"C:\\R\\120.0.2210", 0},        // three parts
        {L"C:\\R\\120.0.2210.91.1", 0},   // five
        {L"C:\\R\\120.0.2210.9a", 0},
        {L"C:\\R\\120..2210.91", 0},
        {L"C:\\R\\9999999999.0.0.0", 0},  // longer than any version
        {L"C:\\R\\Application", 0},
        {L"120.0.2210.91", 1},            // nothing but the version
        {L"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webview2_runtime_version_accepted(c.folder), c.accepted) << utf8_of(c.folder);
    }
}

TEST(webview2_runtime_candidates, fixed_folder_first_then_channels_machine_before_user)
{
    const wchar_t* stable_user = L"C:\\U\\120.0.1.1";
    const wchar_t* beta_machine = L"C:\\M\\121.0.1.1";
    const wchar_t* dev_machine_old = L"C:\\M\\80.0.1.1";
    const wchar_t* canary_user = L"C:\\U\\122.0.1.1";
    webview2_runtime_readings readings = {L"D:\\Fixed", {}};
    readings.registered[1] = stable_user;
    readings.registered[2] = beta_machine;
    readings.registered[4] = dev_machine_old;
    readings.registered[7] = canary_user;
    webview2_runtime_candidate out[webview2_runtime_candidate_max];
    ASSERT_EQ(webview2_runtime_candidates(&readings, out), 4);
    EXPECT_STREQ(out[0].folder, L"D:\\Fixed");
    EXPECT_EQ(out[0].runtime_type, webview2_runtime_fixed_version);
    EXPECT_EQ(out[1].folder, stable_user);
    EXPECT_EQ(out[2].folder, beta_machine);
    EXPECT_EQ(out[3].folder, canary_user);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(out[i].runtime_type, webview2_runtime_installed);

    // A relative fixed folder would be resolved against the host's program: it is not ours to use.
    readings.fixed_version_folder = L"runtime\\Fixed";
    ASSERT_EQ(webview2_runtime_candidates(&readings, out), 3);
    EXPECT_EQ(out[0].folder, stable_user);
}

TEST(webview2_runtime_library_path, below_the_folder_with_or_without_its_separator)
{
    for (const wchar_t* folder : {L"C:\\R\\120.0.1.1", L"C:\\R\\120.0.1.1\\"}) {
        wchar_t* path = webview2_runtime_library_path(folder);
        ASSERT_TRUE(path != nullptr);
        EXPECT_STREQ(path, L"C:\\R\\120.0.1.1\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
        free(path);
    }
}

// The editor's module folder holds no loader; runtimes of the test's own are
// installed in a folder beside it and registered in the test's registry scope.
class editor_runtime_search : public editor_fixture {
protected:
    void SetUp() override
    {
        editor_fixture::SetUp();
        ASSERT_TRUE(runtime_registry_begin(registry));
        module_folder = world.folder + L"\\module \u00e9\u4e2d";
        ASSERT_TRUE(CreateDirectoryW(module_folder.c_str(), NULL));
        world.binary_dir = utf8_of(module_folder);
        runtimes = world.folder + L"\\runtimes";
        ASSERT_TRUE(CreateDirectoryW(runtimes.c_str(), NULL));
    }

    // A runtime of the given version under its own root; its version folder.
    std::wstring install(const std::wstring& root_name, const std::wstring& version, bool with_library = true)
    {
        std::wstring root = runtimes + L"\\" + root_name;
        std::wstring folder = runtime_install(root, version, exe_folder() + L"\\EmbeddedBrowserWebView.dll");
        EXPECT_FALSE(folder.empty());
        if (!with_library)
            DeleteFileW(runtime_library(folder).c_str());
        return folder;
    }

    static HMODULE loaded(const std::wstring& version_folder)
    {
        return GetModuleHandleW(runtime_library(version_folder).c_str());
    }

    static wv2_runtime_double_state* state_of(HMODULE runtime)
    {
        wv2_runtime_double_fn fn = (wv2_runtime_double_fn)(void*)GetProcAddress(runtime, "wv2_runtime_double");
        return fn ? fn() : nullptr;
    }

    runtime_registry_scope registry;  // ends with the fixture
    std::wstring module_folder;
    std::wstring runtimes;
};

struct registration {
    runtime_channel channel;
    runtime_hive hive;
    int runtime;  // index into the case's runtimes
};

struct runtime_spec {
    const wchar_t* root;
    const wchar_t* version;
    bool with_library;
};

enum { no_runtime = -1, fixed_relative = -2 };

struct search_case {
    const char* what;
    std::vector<runtime_spec> runtimes;
    std::vector<registration> registrations;
    int fixed;           // runtime named by the fixed-version variable, no_runtime, or fixed_relative
    bool loader_beside;  // "WebView2Loader.dll" in the module's folder too
    int expected;        // the runtime the editor uses, or no_runtime
    int runtime_type;
};

TEST_F(editor_runtime_search, finds_the_registered_runtime_in_order)
{
    const runtime_spec current = {L"a", L"120.0.2210.91", true};
    const runtime_spec other = {L"b", L"121.0.2277.83", true};
    const search_case cases[] = {
        {"machine-wide only", {current}, {{channel_stable, hive_machine, 0}}, no_runtime, false, 0, 0},
        {"per user only", {current}, {{channel_stable, hive_user, 0}}, no_runtime, false, 0, 0},
        {"both: machine-wide wins", {current, other},
         {{channel_stable, hive_user, 1}, {channel_stable, hive_machine, 0}}, no_runtime, false, 0, 0},
        {"beta only", {current}, {{channel_beta, hive_user, 0}}, no_runtime, false, 0, 0},
        {"stable before canary", {current, other},
         {{channel_canary, hive_machine, 1}, {channel_stable, hive_user, 0}}, no_runtime, false, 0, 0},
        {"below the oldest accepted: refused, the next taken",
         {{L"a", L"86.0.615.0", true}, {L"b", L"86.0.616.0", true}},
         {{channel_stable, hive_machine, 0}, {channel_beta, hive_machine, 1}}, no_runtime, false, 1, 0},
        {"below the oldest accepted alone", {{L"a", L"85.0.564.70", true}},
         {{channel_stable, hive_machine, 0}}, no_runtime, false, no_runtime, 0},
        {"a registered folder without the library: the next candidate",
         {{L"a", L"120.0.2210.91", false}, other},
         {{channel_stable, hive_machine, 0}, {channel_dev, hive_user, 1}}, no_runtime, false, 1, 0},
        {"the fixed-version folder first", {{L"fixed", L"any name", true}, current},
         {{channel_stable, hive_machine, 1}}, 0, false, 0, 1},
        {"a relative fixed-version folder is not used", {current},
         {{channel_stable, hive_machine, 0}}, fixed_relative, false, 0, 0},
        {"nothing at all", {}, {}, no_runtime, false, no_runtime, 0},
        {"the loader beside the module still first", {current},
         {{channel_stable, hive_machine, 0}}, no_runtime, true, no_runtime, 0},
    };
    int serial = 0;
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime_registry_clear(registry);
        runtime_set_fixed_folder(NULL);
        std::vector<std::wstring> folders;
        ++serial;
        for (const runtime_spec& r : c.runtimes)
            folders.push_back(install(std::to_wstring(serial) + r.root, r.version, r.with_library));
        for (const registration& r : c.registrations)
            ASSERT_TRUE(runtime_register(registry, r.channel, r.hive, folders[(size_t)r.runtime]));
        if (c.fixed >= 0)
            runtime_set_fixed_folder(folders[(size_t)c.fixed].c_str());
        else if (c.fixed == fixed_relative)
            runtime_set_fixed_folder(L"runtimes\\fixed");
        std::wstring loader = module_folder + L"\\WebView2Loader.dll";
        if (c.loader_beside) {
            ASSERT_TRUE(CopyFileW((exe_folder() + L"\\WebView2Loader.dll").c_str(), loader.c_str(), FALSE));
        }

        process_counts before = process_counts_now();
        editor* e = open_editor(1);
        if (c.expected == no_runtime && !c.loader_beside) {
            EXPECT_TRUE(e == NULL);
            process_counts after = process_counts_now();
            EXPECT_EQ(after.threads, before.threads);
            EXPECT_EQ(after.windows, before.windows);
            EXPECT_EQ(after.placeholders, before.placeholders);
        } else {
            EXPECT_TRUE(e != NULL);
        }
        for (size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(loaded(folders[i]) != NULL, (int)i == c.expected) << "runtime " << i;
        }
        if (c.loader_beside) {
            EXPECT_TRUE(GetModuleHandleW(loader.c_str()) != NULL);
        }
        // Checked without leaving the case early: an editor left open would hold its runtime into the next.
        wv2_runtime_double_state* state = c.expected >= 0 ? state_of(loaded(folders[(size_t)c.expected])) : NULL;
        EXPECT_EQ(state != NULL, c.expected >= 0);
        if (state) {
            EXPECT_EQ(state->calls, 1);
            EXPECT_EQ(state->check_running_instance, 1);
            EXPECT_EQ(state->runtime_type, c.runtime_type);
        }
        if (e)
            close_editor(e);
        // With the last editor gone and nothing of the runtime's alive, its library goes too.
        for (const std::wstring& folder : folders) {
            EXPECT_TRUE(loaded(folder) == NULL);
        }
        if (c.loader_beside)
            DeleteFileW(loader.c_str());
    }
}

// The runtime's library stays while the runtime says it cannot be unloaded,
// and editors opened meanwhile use it without searching again.
TEST_F(editor_runtime_search, keeps_the_library_until_the_runtime_lets_it_go)
{
    std::wstring first = install(L"first", L"120.0.2210.91");
    std::wstring second = install(L"second", L"121.0.2277.83");
    ASSERT_TRUE(runtime_register(registry, channel_stable, hive_machine, first));
    editor* e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    wv2_runtime_double_state* state = state_of(loaded(first));
    ASSERT_TRUE(state != NULL);
    state->refuse_unload = 1;
    close_editor(e);
    ASSERT_TRUE(loaded(first) != NULL);
    EXPECT_GE(state->unload_asked, 1);

    runtime_registry_clear(registry);
    ASSERT_TRUE(runtime_register(registry, channel_stable, hive_machine, second));
    e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    EXPECT_EQ(state->calls, 2);
    EXPECT_TRUE(loaded(second) == NULL);
    // Two editors at once share it.
    editor* other = open_editor(1);
    ASSERT_TRUE(other != NULL);
    EXPECT_EQ(state->calls, 3);
    state->refuse_unload = 0;
    LONG asked = state->unload_asked;
    close_editor(e);
    EXPECT_EQ(state->unload_asked, asked);  // another editor still holds it
    close_editor(other);
    EXPECT_TRUE(loaded(first) == NULL);
    EXPECT_TRUE(loaded(second) == NULL);
}

}  // namespace
