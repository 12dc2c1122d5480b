// Where the helper finds the host's windows above its own.
#include "host_windows_fixture.h"

#include "host_window.h"

namespace {

using host_window_x11 = host_windows_x11;

TEST_F(host_window_x11, the_top_level_is_the_highest_window_a_window_manager_manages_else_the_child_of_the_root)
{
    EXPECT_EQ(host_window_top_level(display, page), top);
    EXPECT_EQ(host_window_top_level(display, top), top);
    // Under a window manager the child of the root is its frame; the host's
    // own window below it carries WM_STATE.
    Window frame = x11_test_parent_window(display, 500, 400);
    XReparentWindow(display, top, frame, 0, 20);
    set_property(top, "WM_STATE");
    EXPECT_EQ(host_window_top_level(display, page), top);
    XDestroyWindow(display, frame);
    XSync(display, False);
    EXPECT_EQ(host_window_top_level(display, page), None);
    top = x11_test_parent_window(display, 10, 10);  // for TearDown
}

TEST_F(host_window_x11, the_xembed_embedder_is_the_parent_of_the_nearest_xembed_client)
{
    EXPECT_EQ(host_window_xembed_embedder(display, page), None);
    set_property(parent, "_XEMBED_INFO");
    EXPECT_EQ(host_window_xembed_embedder(display, page), top);
}

}  // namespace
