// The keys the page leaves to the host reach the window the host attached
// the view to; a value typed on the page is an edit, and no key reaches it;
// the keys a host offers the view stay the host's.
#include "page_keys.h"
#include "view_fixture.h"

TEST_F(vst3_view_test, keys_the_page_leaves_reach_the_window_the_view_is_attached_to)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_EQ(attach(v), kResultOk);
    int page = double_view_of(v);
    expect_space_and_ctrl_s_reach(&host, [&](const wchar_t* text) { EXPECT_EQ(wv2->deliver_string(page, text), S_OK); });
    on_host([&] {
        EXPECT_EQ(v->vtbl->onKeyDown(v, u' ', 0, 0), kResultFalse);
        EXPECT_EQ(v->vtbl->onKeyUp(v, u' ', 0, 0), kResultFalse);
    });

    // "75" typed into Drive's value field: the page sends the value alone.
    EXPECT_EQ(wv2->deliver_string(page, edit_message('b', 0, 75.0f).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('e', 0, 75.0f).c_str()), S_OK);
    EXPECT_EQ(recording_handler_calls(handler).size(), 4u);  // begin, perform, perform, end
    EXPECT_EQ(host_keys_taken(&host), std::vector<editor_host_key>());
    release(v);
}
