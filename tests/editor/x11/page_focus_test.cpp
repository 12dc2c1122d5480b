// The keyboard taken by a click on the page and given back as the pointer
// leaves, against the server's own focus.
#include "host_windows_fixture.h"

#include "page_focus.h"

namespace {

class page_focus_x11 : public host_windows_x11 {
protected:
    Window elsewhere = 0;  // another window of the host's
    page_focus focus = {};

    void SetUp() override
    {
        host_windows_x11::SetUp();
        elsewhere = x11_test_parent_window(display, 50, 50);
        page_focus_init(&focus, display, page);
    }

    void TearDown() override
    {
        XDestroyWindow(display, elsewhere);
        host_windows_x11::TearDown();
    }

    void focus_on(Window window)
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
};

TEST_F(page_focus_x11, a_click_takes_the_focus_and_leaving_gives_it_back_where_it_was)
{
    for (Window before : {elsewhere, (Window)PointerRoot}) {
        focus_on(before);
        page_focus_take(&focus, CurrentTime);
        EXPECT_EQ(x11_test_focus(display), page);
        page_focus_take(&focus, CurrentTime);  // a second click changes nothing
        page_focus_give_back(&focus, CurrentTime);
        EXPECT_EQ(x11_test_focus(display), before);
    }
}

TEST_F(page_focus_x11, the_host_keeps_the_focus_it_took_and_what_the_click_did_not_take_is_not_given)
{
    focus_on(elsewhere);
    page_focus_take(&focus, CurrentTime);
    focus_on(parent);  // the host takes it
    page_focus_give_back(&focus, CurrentTime);
    EXPECT_EQ(x11_test_focus(display), parent);

    focus_on(page);  // given by someone else: not the click's to give back
    page_focus_give_back(&focus, CurrentTime);
    EXPECT_EQ(x11_test_focus(display), page);
}

TEST_F(page_focus_x11, focus_that_came_from_a_window_now_gone_goes_to_the_host_top_level)
{
    Window gone = x11_test_parent_window(display, 50, 50);
    focus_on(gone);
    page_focus_take(&focus, CurrentTime);
    XDestroyWindow(display, gone);
    XSync(display, False);
    page_focus_give_back(&focus, CurrentTime);
    EXPECT_EQ(x11_test_focus(display), top);
}

TEST_F(page_focus_x11, a_page_in_a_top_level_window_of_its_own_leaves_the_focus_to_the_window_manager)
{
    page_focus own = {};
    page_focus_init(&own, display, top);
    focus_on(elsewhere);
    page_focus_take(&own, CurrentTime);
    EXPECT_EQ(x11_test_focus(display), elsewhere);
}

}  // namespace
