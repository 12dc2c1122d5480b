// The LV2 UI on Linux with a host of our own under Xvfb: the real binary
// and the real helper program in a bundle folder of the test's, beside a
// stand-in page that answers each value it is shown with a gesture
// (tests/support/web/echo_page).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helper_processes.h"
#include "lv2_ui_test_host_x11.h"

namespace fs = std::filesystem;

static const char helper_name[] = VMO_LV2_NAME "-editor";

static inline std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The helper among the processes that carry the test's TMPDIR; 0 if none.
static inline pid_t helper_pid(const std::string& tmpdir)
{
    for (pid_t pid : processes_with_environment(tmpdir)) {
        std::string command = file_text("/proc/" + std::to_string(pid) + "/cmdline");
        std::string program = command.substr(0, command.find('\0'));
        if (fs::path(program).filename() == helper_name)
            return pid;
    }
    return 0;
}

class lv2_ui_x11 : public ::testing::Test {
protected:
    private_tmpdir tmpdir;
    fs::path bundle;     // the built binary and helper beside the stand-in page
    fs::path data_home;  // the news store's XDG_DATA_HOME
    lv2_ui_test_host host = {};
    LV2UI_Widget widget = nullptr;

    void SetUp() override
    {
        fs::path outer = fs::path(tmpdir.path).parent_path();
        bundle = outer / ("vmo-echo-bundle-" + std::to_string(getpid()));
        data_home = outer / ("vmo-data-home-" + std::to_string(getpid()));
        fs::remove_all(bundle);
        fs::remove_all(data_home);
        fs::create_directories(bundle);
        fs::create_directories(data_home);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        fs::create_symlink(fs::path(VMO_LV2_BUNDLE_DIR) / VMO_LV2_BINARY_NAME, bundle / VMO_LV2_BINARY_NAME);
        fs::create_symlink(fs::path(VMO_LV2_BUNDLE_DIR) / helper_name, bundle / helper_name);
        fs::create_symlink(fs::path(VMO_ECHO_PAGE_DIR) / "index.html", bundle / "index.html");
        ASSERT_EQ(lv2_ui_test_host_start(&host, bundle.string(), VMO_LV2_BINARY_NAME), 0);
    }

    void TearDown() override
    {
        lv2_ui_test_host_stop(&host);
        fs::remove_all(bundle);
        fs::remove_all(data_home);
    }

    LV2UI_Handle open(int features)
    {
        widget = nullptr;
        return lv2_ui_test_open(&host, features, &widget);
    }

    // The page has loaded once the gestures answering its "g" are through:
    // the last one is Bypass, on port 7, three writes long.
    bool idle_until_loaded(LV2UI_Handle ui)
    {
        return lv2_ui_test_idle_until(&host, ui, [&] { return writes_to(7).size() == 3; });
    }

    std::vector<float> writes_to(uint32_t port)
    {
        std::vector<float> values;
        for (const lv2_ui_test_event& e : host.events)
            if (e.kind == 'w' && e.port == port)
                values.push_back(e.value);
        return values;
    }

    void expect_nothing_left()
    {
        EXPECT_TRUE(wait_until([&] { return processes_with_environment(tmpdir.path).empty(); }, 60000, nullptr))
            << "processes left behind";
        EXPECT_TRUE(tmpdir.entries().empty()) << "a temporary folder left behind";
    }
};
