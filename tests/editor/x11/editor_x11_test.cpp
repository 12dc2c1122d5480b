// The Linux editor against a real X server and the real helper, which shows
// a stand-in page that answers what it is sent (tests/support/web/echo_page).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_platform.h"
#include "helper_processes.h"
#include "x11_test_window.h"

namespace fs = std::filesystem;

namespace {

struct recorder {
    std::string binary_dir = VMO_HELPER_DIR;
    std::string resources_dir = VMO_ECHO_PAGE_DIR;
    std::vector<std::string> events;  // "b 0 50", "m echo hi", ...
};

const char* binary_dir(void* user)
{
    return ((recorder*)user)->binary_dir.c_str();
}

const char* resources_dir(void* user)
{
    return ((recorder*)user)->resources_dir.c_str();
}

void record(void* user, const char* tag, uint32_t index, float value)
{
    char text[64];
    snprintf(text, sizeof text, "%s %u %g", tag, index, value);
    ((recorder*)user)->events.push_back(text);
}

void begin_edit(void* user, uint32_t index, float value)
{
    record(user, "b", index, value);
}

void perform_edit(void* user, uint32_t index, float value)
{
    record(user, "s", index, value);
}

void end_edit(void* user, uint32_t index, float value)
{
    record(user, "e", index, value);
}

recorder* handler_recorder;

void handle_text(const char* text, editor_reply, void*)
{
    handler_recorder->events.push_back(std::string("m ") + text);
}

class editor_x11 : public ::testing::Test {
protected:
    private_tmpdir tmpdir;
    Display* display = nullptr;
    Window parent = 0;
    recorder rec;
    editor_callbacks callbacks = {&rec, binary_dir, resources_dir, begin_edit, perform_edit, end_edit};

    void SetUp() override
    {
        display = x11_test_open();
        ASSERT_NE(display, nullptr) << "no X display";
        parent = x11_test_parent_window(display, 800, 400);
        handler_recorder = &rec;
    }

    void TearDown() override
    {
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    editor* create()
    {
        return editor_create(1, (void*)(uintptr_t)parent, &callbacks, handle_text, 800, 400, 6);
    }

    // Runs the host's idle until the event has arrived.
    bool idle_until_event(editor* e, const std::string& event)
    {
        return wait_until(
            [&] { return std::find(rec.events.begin(), rec.events.end(), event) != rec.events.end(); }, 60000,
            [&] {
                editor_idle(e);
                poll(NULL, 0, 5);
            });
    }

    // The page has loaded once the gesture for the last value that answers
    // its "g" has arrived.
    bool idle_until_loaded(editor* e)
    {
        return idle_until_event(e, "e 5 0");
    }

    // Nothing of the helper is left: no process, no temporary folder.
    void expect_nothing_left()
    {
        EXPECT_TRUE(wait_until([&] { return processes_with_environment(tmpdir.path).empty(); }, 60000, nullptr))
            << "processes left behind";
        EXPECT_TRUE(tmpdir.entries().empty()) << "a temporary folder left behind";
    }
};

TEST_F(editor_x11, the_helper_window_sits_in_the_parent_and_carries_messages_both_ways)
{
    editor* e = create();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(x11_test_parent_of(display, e->view_window), parent);
    int width = 0, height = 0;
    EXPECT_TRUE(x11_test_size_of(display, e->view_window, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 400);
    ASSERT_TRUE(idle_until_loaded(e));
    // Its texts reach the handler, in order; what it posted that was no
    // string never left the page.
    ASSERT_GE(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[0], "m kestaV1 newSid echo-user");
    EXPECT_EQ(rec.events[1], "m kestaV1 init echo");
    // The helper and the browser's processes: what must be gone at the end.
    EXPECT_GE(processes_with_environment(tmpdir.path).size(), 2u);

    // A value shown to the page comes back as its gesture, each edit
    // dispatched in editor_idle on this thread.
    rec.events.clear();
    EXPECT_EQ(editor_set_parameter(e, 0, 12.5f), 0);
    ASSERT_TRUE(idle_until_event(e, "e 0 12.5"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"b 0 12.5", "s 0 12.5", "e 0 12.5"}));

    // Texts: invalid UTF-8 is dropped, the rest arrives in order, unchanged.
    rec.events.clear();
    editor_send_message(e, "bad \xff");
    editor_send_message(e, "line one\nline two \xc3\xa9");
    editor_send_message(e, "last");
    ASSERT_TRUE(idle_until_event(e, "m echo last"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"m echo line one\nline two \xc3\xa9", "m echo last"}));

    editor_destroy(e);
    expect_nothing_left();
}

TEST_F(editor_x11, without_a_display_or_a_helper_there_is_no_editor_and_nothing_left)
{
    int descriptors = open_descriptor_count();
    std::string display_name = getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(create(), nullptr);
    setenv("DISPLAY", ":99999", 1);  // no server there: the helper cannot start
    EXPECT_EQ(create(), nullptr);
    setenv("DISPLAY", display_name.c_str(), 1);

    rec.binary_dir = tmpdir.path;  // no helper program there
    EXPECT_EQ(create(), nullptr);
    rec.binary_dir = VMO_HELPER_DIR;
    EXPECT_EQ(editor_create(1, 0, &callbacks, handle_text, 800, 400, 6), nullptr) << "a child needs a parent";

    EXPECT_EQ(open_descriptor_count(), descriptors);
    expect_nothing_left();
}

// Killed mid-session, the helper is noticed in idle; nothing blocks, no
// SIGPIPE ends the host, and closing still cleans up.
TEST_F(editor_x11, a_helper_killed_mid_session_leaves_the_editor_safe)
{
    editor* e = create();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(idle_until_loaded(e));
    ASSERT_EQ(kill(e->helper.pid, SIGKILL), 0);
    EXPECT_TRUE(wait_until([&] { return !editor_is_alive(e); }, 60000, [&] {
        editor_idle(e);
        editor_set_parameter(e, 1, 3.0f);
        editor_send_message(e, "still there?");
        poll(NULL, 0, 5);
    }));
    EXPECT_EQ(editor_set_parameter(e, 1, 4.0f), -1);
    editor_idle(e);
    editor_destroy(e);
    expect_nothing_left();
}

// Hosts may destroy their window before they close the UI: the helper,
// whose window went with it, ends, and closing finds nothing stuck.
TEST_F(editor_x11, a_host_that_destroys_its_window_first_ends_the_helper)
{
    editor* e = create();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(idle_until_loaded(e));
    XDestroyWindow(display, parent);
    XSync(display, False);
    parent = x11_test_parent_window(display, 800, 400);  // for TearDown
    EXPECT_TRUE(wait_until([&] { return !editor_is_alive(e); }, 60000, [&] {
        editor_idle(e);
        poll(NULL, 0, 5);
    }));
    editor_destroy(e);
    expect_nothing_left();
}

// A host that dies never calls editor_destroy: its end of the channel just
// closes. The helper then ends and removes its browser data itself.
TEST_F(editor_x11, a_host_that_dies_leaves_no_temporary_folder)
{
    editor* e = create();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(idle_until_loaded(e));
    close(e->helper.channel);
    e->helper.channel = -1;
    EXPECT_TRUE(wait_until([&] { return tmpdir.entries().empty(); }, 60000, nullptr));
    editor_destroy(e);
    expect_nothing_left();
}

}  // namespace
