// The view with no loader beside the module: the editor finds the runtime
// Windows has installed (here the test double, installed and registered as
// the runtime's updater does) and works through it as through the loader.
#include <string>
#include <vector>

#include "param_rules.h"
#include "process_counts.h"
#include "view_fixture.h"
#include "webview2_runtime_install.h"

namespace {

bool folder_exists(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// No loader, and the registrations and fixed-version variable of the test's own.
class vst3_view_without_loader : public vst3_view_test {
protected:
    bool loader_at_start() override { return false; }

    void SetUp() override
    {
        vst3_view_test::SetUp();
        ASSERT_TRUE(runtime_registry_begin(registry));
    }

    // A runtime installed in the test's folder and registered for the current user.
    void install_runtime()
    {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(NULL, exe, MAX_PATH);
        runtime_folder = runtime_install(install.root + L"\\runtime", L"120.0.2210.91",
                                         folder_of(exe) + L"\\EmbeddedBrowserWebView.dll");
        ASSERT_FALSE(runtime_folder.empty());
        ASSERT_TRUE(runtime_register(registry, channel_stable, hive_user, runtime_folder));
    }

    // Once the editor has loaded the runtime: a reference of the test's own,
    // so that it can be steered and looked at after the editor let it go.
    void take_runtime()
    {
        std::wstring library = runtime_library(runtime_folder);
        ASSERT_TRUE(GetModuleHandleW(library.c_str()) != NULL);
        double_module = LoadLibraryW(library.c_str());
        ASSERT_TRUE(double_module != NULL);
        wv2_double_steering_fn steering =
            (wv2_double_steering_fn)(void*)GetProcAddress(double_module, "wv2_double_steering");
        wv2_runtime_double_fn runtime_state =
            (wv2_runtime_double_fn)(void*)GetProcAddress(double_module, "wv2_runtime_double");
        ASSERT_TRUE(steering != NULL && runtime_state != NULL);
        wv2 = steering();
        runtime = runtime_state();
    }

    runtime_registry_scope registry;  // ends with the fixture
    std::wstring runtime_folder;
    wv2_runtime_double_state* runtime = nullptr;
};

TEST_F(vst3_view_without_loader, attached_fails_cleanly_until_a_runtime_is_installed)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    process_counts before = process_counts_now();
    EXPECT_EQ(attach(v), kResultFalse);
    process_counts after = process_counts_now();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.placeholders, before.placeholders);
    EXPECT_EQ(view_window_of(v), (HWND)NULL);
    install_runtime();
    ASSERT_EQ(attach(v), kResultOk);
    take_runtime();
    EXPECT_EQ(sent(double_view_of(v)).size(), (size_t)param_count);
    release(v);
}

TEST_F(vst3_view_without_loader, the_installed_runtime_shows_the_page_and_closing_leaves_nothing)
{
    install_runtime();
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    const double normalized[param_count] = {0.1, 0.2, 0.3, 0.4, 0.8, 1.0};
    for (int i = 0; i < param_count; ++i)
        ASSERT_EQ(set_normalized(c, id_of(i), normalized[i]), kResultOk);
    std::vector<std::wstring> expected;
    for (int i = 0; i < param_count; ++i)
        expected.push_back(value_message((uint32_t)i, (float)param_plain_from_normalized(i, normalized[i])));

    // Counted over the second round: the first leaves what the system keeps for good.
    process_counts before = {};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            before = process_counts_now();
        IPlugView* v = create_view(c);
        ASSERT_EQ(attach(v), kResultOk);
        if (round == 0)
            take_runtime();
        EXPECT_EQ(runtime->calls, round + 1);
        EXPECT_EQ(runtime->runtime_type, 0);
        EXPECT_EQ(runtime->check_running_instance, 1);
        int page = double_view_of(v);
        ASSERT_GE(page, 0);
        EXPECT_EQ(sent(page), expected);

        handler.calls.clear();
        EXPECT_EQ(wv2->deliver_string(page, edit_message('b', 1, 40.0f).c_str()), S_OK);
        EXPECT_EQ(wv2->deliver_string(page, edit_message('s', 1, 45.0f).c_str()), S_OK);
        EXPECT_EQ(wv2->deliver_string(page, edit_message('e', 1, 50.0f).c_str()), S_OK);
        std::vector<handler_call> calls = recording_handler_calls(handler);
        const char kinds[] = "bssse";
        const double values[] = {0.0, 0.40, 0.45, 0.50, 0.0};
        ASSERT_EQ(calls.size(), 5u);
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].kind, kinds[i]) << i;
            EXPECT_EQ(calls[i].id, id_of(1)) << i;
            EXPECT_NEAR(calls[i].value, values[i], 1e-6) << i;
            EXPECT_TRUE(calls[i].on_host_thread) << i;
        }
        // The drag changed Tone in the controller: the next round starts from the same values.
        for (int i = 0; i < param_count; ++i)
            ASSERT_EQ(set_normalized(c, id_of(i), normalized[i]), kResultOk);

        std::wstring user_data_folder = wv2->view(page)->user_data_folder;
        EXPECT_TRUE(folder_exists(user_data_folder));
        LONG asked = runtime->unload_asked;
        remove(v);
        release(v);
        EXPECT_FALSE(folder_exists(user_data_folder));
        // The last editor gone, the editor offered the runtime back.
        EXPECT_EQ(runtime->unload_asked, asked + 1);
    }
    expect_counts_returned(before, process_counts_now());
}

}  // namespace
