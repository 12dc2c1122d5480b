// The plug view on Linux under Xvfb, built from the controller and view
// sources: the real helper program shows a stand-in page that answers each
// value it is shown with a gesture and turns a pointer drag into one on
// Drive (tests/support/web/echo_page).  The test is the host: its thread is
// the UI thread, and the run loop it lends the view is its own.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor_platform.h"
#include "helper_processes.h"
#include "module_entry.h"
#include "param_rules.h"
#include "param_table.h"
#include "vst3_controller.h"
#include "vst3_recording_handler.h"
#include "vst3_test_handler.h"
#include "vst3_test_run_loop.h"
#include "vst3_view.h"
#include "x11_test_window.h"

namespace fs = std::filesystem;

// The folders the module would have found beside itself: the helper
// program's, and the stand-in page's as Resources.
char* module_dir = (char*)VMO_HELPER_DIR;
char* resources_dir = (char*)VMO_ECHO_PAGE_DIR;

namespace {

const char x11_type[] = "X11EmbedWindowID";

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ParamID id_of(int index)
{
    return param_table[index].vst3_id;
}

class vst3_view_x11 : public ::testing::Test {
protected:
    private_tmpdir tmpdir;
    fs::path data_home;  // the news store's XDG_DATA_HOME: the page asks it
    Display* display = nullptr;
    Window parent = 0;
    test_run_loop loop;
    test_frame frame;
    test_unknown host_context;
    recording_handler handler;
    IEditController* controller = nullptr;

    void SetUp() override
    {
        data_home = fs::path(tmpdir.path).parent_path() / ("vmo-vst3-data-home-" + std::to_string(getpid()));
        fs::remove_all(data_home);
        fs::create_directories(data_home);
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        display = x11_test_open();
        ASSERT_NE(display, nullptr) << "no X display";
        parent = x11_test_parent_window(display, 800, 400);
        test_run_loop_init(loop);
        test_frame_init(frame, &loop);
        test_unknown_init(host_context);
        recording_handler_init(handler, handler_this_thread());
        controller = vst3_controller_create();
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->vtbl->initialize(controller, &host_context.face), kResultOk);
        ASSERT_EQ(controller->vtbl->setComponentHandler(controller, &handler.face), kResultOk);
    }

    void TearDown() override
    {
        // The run loop a test lent the factory goes with the test.
        vst3_view_set_host_context(nullptr);
        if (controller != nullptr) {
            controller->vtbl->terminate(controller);
            controller->vtbl->release(controller);
            EXPECT_EQ(handler.ref_count, 1) << "the controller holds the handler still";
        }
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
        fs::remove_all(data_home);
    }

    IPlugView* create_view(test_frame* lent_frame)
    {
        IPlugView* view = controller->vtbl->createView(controller, "editor");
        if (view != nullptr && lent_frame != nullptr)
            view->vtbl->setFrame(view, &lent_frame->face);
        return view;
    }

    tresult attach(IPlugView* view)
    {
        return view->vtbl->attached(view, (void*)(uintptr_t)parent, x11_type);
    }

    static editor* editor_of(IPlugView* view)
    {
        return ((vst3_view*)view)->editor;
    }

    // Runs the host's loop until done, for a minute at most.
    bool run_until(const std::function<bool()>& done)
    {
        return wait_until(done, 60000, [&] { test_run_loop_run_once(&loop, 10); });
    }

    bool has_edit(char kind, int index)
    {
        for (const handler_call& e : handler.calls)
            if (e.kind == kind && e.id == id_of(index))
                return true;
        return false;
    }

    // The page has loaded once the gesture for the last value that answers
    // its "g" has come through.
    bool run_until_loaded()
    {
        return run_until([&] { return has_edit('e', param_count - 1); });
    }

    // An upward drag in the middle of the page, through the X server as a
    // mouse makes it.
    void drag_on_page(Window window)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 400, 250, &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        for (int step = 1; step <= 5; ++step)
            XTestFakeMotionEvent(display, -1, x, y - 8 * step, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    void expect_run_loop_empty()
    {
        EXPECT_TRUE(loop.watches.empty()) << "a descriptor still watched";
        EXPECT_TRUE(loop.timers.empty()) << "a timer still running";
        EXPECT_EQ(loop.closed_fd_polls, 0) << "a descriptor closed while still watched";
        EXPECT_EQ(loop.ref_count, 1) << "the run loop still held";
    }

    void expect_nothing_left()
    {
        EXPECT_TRUE(wait_until([&] { return processes_with_environment(tmpdir.path).empty(); }, 60000, nullptr))
            << "processes left behind";
        EXPECT_TRUE(tmpdir.entries().empty()) << "a temporary folder left behind";
    }
};

// The core: the helper's window inside the host's, the page's
// gestures and a drag on it reaching the component handler as begin,
// perform and end, a host edit reaching the page, and the host's size
// followed.
TEST_F(vst3_view_x11, the_view_sits_in_the_parent_and_carries_edits_both_ways)
{
    IPlugView* view = create_view(&frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->vtbl->isPlatformTypeSupported(view, x11_type), kResultOk);
    EXPECT_EQ(view->vtbl->isPlatformTypeSupported(view, "HWND"), kResultFalse);
    EXPECT_EQ(view->vtbl->attached(view, (void*)(uintptr_t)parent, "HWND"), kInvalidArgument);
    ASSERT_EQ(attach(view), kResultOk);
    editor* e = editor_of(view);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(x11_test_parent_of(display, e->view_window), parent);
    // The editor's descriptor is watched, and a timer runs for its idle work.
    ASSERT_EQ(loop.watches.size(), 1u);
    EXPECT_EQ(loop.watches[0].fd, editor_event_fd(e));
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_GT(loop.timers[0].period_ms, 0u);
    // GTK and WebKit stay in the helper: none of it is in the host's process.
    std::string maps = file_text("/proc/self/maps");
    for (const char* library : {"libgtk", "libgdk", "libwebkit", "libjavascriptcore", "libglib"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
    ASSERT_TRUE(run_until_loaded());

    // A host edit reaches the page, whose answer comes back as a gesture:
    // begin, the value told with each of its three messages, end.
    handler.calls.clear();
    ASSERT_EQ(controller->vtbl->setParamNormalized(controller, id_of(1), 0.25), kResultOk);
    ASSERT_TRUE(run_until([&] { return has_edit('e', 1); }));
    ASSERT_EQ(handler.calls.size(), 5u);
    const char kinds[] = {'b', 's', 's', 's', 'e'};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(handler.calls[i].kind, kinds[i]);
        EXPECT_EQ(handler.calls[i].id, id_of(1));
        if (kinds[i] == 's') {
            EXPECT_NEAR(handler.calls[i].value, 0.25, 1e-6);
        }
    }

    // A drag on the page: Drive grabbed at 50, raised, released.
    int event_base, error_base, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event_base, &error_base, &major, &minor));
    handler.calls.clear();
    drag_on_page(e->view_window);
    ASSERT_TRUE(run_until([&] { return has_edit('e', 0); }));
    ASSERT_GE(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls.front().kind, 'b');
    EXPECT_EQ(handler.calls.back().kind, 'e');
    double start = param_normalized_from_plain(0, 50.0);
    bool raised = false;
    for (const handler_call& edit : handler.calls) {
        EXPECT_EQ(edit.id, id_of(0));
        EXPECT_TRUE(edit.on_host_thread) << "an edit came on another thread than the run loop's";
        raised |= edit.kind == 's' && edit.value > start;
    }
    EXPECT_TRUE(raised);

    // The host's size, in physical pixels, reaches the helper's window.
    ViewRect size = {10, 20, 610, 320};
    ASSERT_EQ(view->vtbl->onSize(view, &size), kResultOk);
    int width = 0, height = 0;
    EXPECT_TRUE(run_until([&] {
        return x11_test_size_of(display, e->view_window, &width, &height) && width == 600 && height == 300;
    })) << width << " x " << height;
    ViewRect reported = {};
    ASSERT_EQ(view->vtbl->getSize(view, &reported), kResultOk);
    EXPECT_EQ(reported.right - reported.left, 600);
    EXPECT_EQ(reported.bottom - reported.top, 300);
    EXPECT_TRUE(frame.resize_requests.empty()) << "the view asked for a size of its own";

    EXPECT_EQ(view->vtbl->removed(view), kResultOk);
    EXPECT_EQ(editor_of(view), nullptr);
    expect_run_loop_empty();
    view->vtbl->release(view);
    EXPECT_EQ(frame.ref_count, 1);
    EXPECT_EQ(x11_test_error_count(), 0);
    expect_nothing_left();
}

// Without the host's run loop nobody would idle the editor: the view
// refuses before any helper starts, and can attach later once one is lent,
// also through the context the factory was given.
TEST_F(vst3_view_x11, without_a_run_loop_the_view_refuses_to_attach_and_leaves_nothing)
{
    int descriptors = open_descriptor_count();
    test_frame bare_frame;
    test_frame_init(bare_frame, nullptr);
    IPlugView* framed = create_view(&bare_frame);
    IPlugView* unframed = create_view(nullptr);
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(unframed, nullptr);
    for (IPlugView* view : {framed, unframed}) {
        EXPECT_EQ(attach(view), kResultFalse);
        EXPECT_EQ(editor_of(view), nullptr);
    }
    EXPECT_TRUE(processes_with_environment(tmpdir.path).empty());
    EXPECT_TRUE(tmpdir.entries().empty());
    EXPECT_EQ(open_descriptor_count(), descriptors);
    EXPECT_EQ(bare_frame.ref_count, 1);

    // A context that lends nothing is not kept; a run loop lent through the
    // factory's host context serves both views.
    EXPECT_EQ(vst3_view_set_host_context(&host_context.face), kNotImplemented);
    EXPECT_EQ(attach(unframed), kResultFalse);
    test_host_context lending;
    test_host_context_init(lending, &loop);
    EXPECT_EQ(vst3_view_set_host_context(&lending.face), kResultOk);
    EXPECT_EQ(lending.ref_count, 1) << "the context itself is kept";
    for (IPlugView* view : {framed, unframed}) {
        ASSERT_EQ(attach(view), kResultOk);
        EXPECT_EQ(loop.watches.size(), 1u);
        EXPECT_EQ(loop.timers.size(), 1u);
        ASSERT_TRUE(run_until([&] { return has_edit('e', param_count - 1); }));
        handler.calls.clear();
        EXPECT_EQ(view->vtbl->removed(view), kResultOk);
        EXPECT_TRUE(loop.watches.empty());
        EXPECT_TRUE(loop.timers.empty());
        EXPECT_EQ(loop.ref_count, 2) << "the factory's reference, and only that";
    }
    EXPECT_EQ(vst3_view_set_host_context(nullptr), kNotImplemented);
    EXPECT_EQ(loop.ref_count, 1) << "the run loop is still held";
    framed->vtbl->release(framed);
    unframed->vtbl->release(unframed);
    expect_nothing_left();
}

TEST_F(vst3_view_x11, fifty_rounds_of_attach_and_remove_leave_nothing_behind)
{
    // One round first: whatever the libraries set up once is not a leak.
    IPlugView* view = create_view(&frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(attach(view), kResultOk);
    view->vtbl->removed(view);
    int descriptors = open_descriptor_count();

    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(attach(view), kResultOk) << "round " << round;
        // Some rounds run a little, so removal meets the page at every stage.
        for (int i = 0; i < round % 4; ++i)
            test_run_loop_run_once(&loop, 10);
        ASSERT_EQ(view->vtbl->removed(view), kResultOk) << "round " << round;
    }
    view->vtbl->release(view);
    EXPECT_EQ(open_descriptor_count(), descriptors);
    expect_run_loop_empty();
    expect_nothing_left();
}

// A helper that dies closes the editor's descriptor: the view stops the
// host watching it at once, before the number can name another file.
TEST_F(vst3_view_x11, a_helper_that_dies_is_no_longer_watched)
{
    IPlugView* view = create_view(&frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(attach(view), kResultOk);
    editor* e = editor_of(view);
    ASSERT_TRUE(run_until_loaded());
    ASSERT_EQ(kill(e->helper.pid, SIGKILL), 0);
    EXPECT_TRUE(run_until([&] { return loop.watches.empty(); }));
    EXPECT_FALSE(editor_is_alive(e));
    EXPECT_EQ(loop.closed_fd_polls, 0);
    // A host edit now goes nowhere, harmlessly.
    EXPECT_EQ(controller->vtbl->setParamNormalized(controller, id_of(2), 0.5), kResultOk);
    test_run_loop_run_once(&loop, 30);
    EXPECT_EQ(view->vtbl->removed(view), kResultOk);
    expect_run_loop_empty();
    view->vtbl->release(view);
    expect_nothing_left();
}

// A host that lets go of an attached view without removing it first: the
// view's last release closes the editor and gives the run loop back.
TEST_F(vst3_view_x11, a_view_released_while_attached_leaves_nothing)
{
    IPlugView* view = create_view(&frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(attach(view), kResultOk);
    EXPECT_EQ(attach(view), kInvalidArgument) << "attached twice";
    ASSERT_TRUE(run_until_loaded());
    view->vtbl->release(view);
    expect_run_loop_empty();
    EXPECT_EQ(frame.ref_count, 1);
    expect_nothing_left();
}

}  // namespace
