// The keyboard between the page and an X11 host, with our UI test host, the
// real helper and the stand-in page, which acts on no key and reports each
// one as the editor page reports the keys it does not use.
#include "lv2_ui_x11_keyboard_fixture.h"

namespace {

TEST_F(lv2_ui_x11_keyboard, a_click_gives_the_page_the_keys_and_what_it_reports_reaches_the_host_window)
{
    open_page();
    ASSERT_TRUE(idle_until_loaded(ui));
    ASSERT_EQ(x11_test_focus(host.display), elsewhere);
    x11_test_click(host.display, page, 400, 200);
    ASSERT_TRUE(idle_until_focus_is(page));

    expect_space_and_ctrl_key_at_the_host(XK_s);

    // The pointer leaves: the keyboard goes back where it was.
    x11_test_move_to(host.display, host.parent, 900, 600);
    EXPECT_TRUE(idle_until_focus_is(elsewhere));
}

TEST_F(lv2_ui_x11_keyboard, the_host_taking_the_keyboard_keeps_it_when_the_pointer_leaves)
{
    open_page();
    ASSERT_TRUE(idle_until_loaded(ui));
    x11_test_click(host.display, page, 400, 200);
    ASSERT_TRUE(idle_until_focus_is(page));
    XSetInputFocus(host.display, host.parent, RevertToPointerRoot, CurrentTime);
    x11_test_move_to(host.display, host.parent, 900, 600);
    // The page reports this key only after the helper has seen the pointer leave.
    pass_to_page(key_event(KeyPress, XK_b));
    ASSERT_TRUE(idle_until_host_keys(1));
    std::vector<x11_test_key> expected = {{KeyPress, XK_b, 0}};
    EXPECT_EQ(x11_test_keys_of(host.display, host_keys), expected);
    EXPECT_EQ(x11_test_focus(host.display), host.parent);
}

// Hosts built on GTK's sockets (suil's wrappers among them) pass the keys
// their window gets on to the plug-in's window: the page's reports come
// back, and answering them again would send them round for ever.
TEST_F(lv2_ui_x11_keyboard, a_host_that_passes_keys_back_gets_each_key_once)
{
    open_page();
    ASSERT_TRUE(idle_until_loaded(ui));
    x11_test_click(host.display, page, 400, 200);
    ASSERT_TRUE(idle_until_focus_is(page));
    x11_test_type(host.display, XK_space);
    ASSERT_TRUE(idle_until_host_keys(2));
    for (const XKeyEvent& key : host_keys)
        pass_to_page(key);
    // Typed after the keys went back, so it comes after anything they caused.
    x11_test_type(host.display, XK_b);
    ASSERT_TRUE(idle_until_host_keys(4));
    std::vector<x11_test_key> expected = {
        {KeyPress, XK_space, 0}, {KeyRelease, XK_space, 0}, {KeyPress, XK_b, 0}, {KeyRelease, XK_b, 0}};
    EXPECT_EQ(x11_test_keys_of(host.display, host_keys), expected);
}

// An XEmbed embedder above the page (the host gave the plug-in a window that
// is an XEmbed client) is asked for the focus too, so that its idea of the
// focus agrees with the server's.
TEST_F(lv2_ui_x11_keyboard, a_click_asks_an_xembed_embedder_for_the_focus)
{
    Window embedder = x11_test_parent_window(host.display, 800, 400);
    XReparentWindow(host.display, host.parent, embedder, 0, 0);
    Atom xembed_info = XInternAtom(host.display, "_XEMBED_INFO", False);
    long info[2] = {0, 1};
    XChangeProperty(host.display, host.parent, xembed_info, xembed_info, 32, PropModeReplace, (unsigned char*)info, 2);
    XSync(host.display, False);
    open_page();
    ASSERT_TRUE(idle_until_loaded(ui));
    x11_test_click(host.display, page, 400, 200);

    Atom xembed = XInternAtom(host.display, "_XEMBED", False);
    bool asked = false;
    EXPECT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(host.display, embedder, ClientMessage, &event))
            asked |= event.xclient.message_type == xembed && event.xclient.format == 32 &&
                     event.xclient.data.l[1] == 3 /* XEMBED_REQUEST_FOCUS */;
        return asked;
    }));
    EXPECT_TRUE(idle_until_focus_is(page));
    lv2_ui_test_close(&host, ui);
    ui = nullptr;
    XDestroyWindow(host.display, embedder);  // and the host's window in it
    XSync(host.display, False);
    host.parent = x11_test_parent_window(host.display, 800, 400);  // for TearDown
}

}  // namespace
