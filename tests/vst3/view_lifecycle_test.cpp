// The plug view's own answers, its size, its life beside the controller's,
// and what attaching, failing and closing leave behind.
#include <string>
#include <vector>

#include "param_table.h"
#include "process_counts.h"
#include "view_fixture.h"
#include "vst3_controller.h"

namespace {

bool folder_exists(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ViewRect size_of(IPlugView* v, tresult* result = nullptr)
{
    // Filled with -1 so a getSize that writes nothing shows as a wrong size; the result code is
    // returned only when asked for.
    ViewRect r = {-1, -1, -1, -1};
    tresult t = v->vtbl->getSize(v, &r);
    if (result != nullptr)
        *result = t;
    return r;
}

bool same(const ViewRect& a, const ViewRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(vst3_view_test, the_view_answers_as_a_plug_view_before_during_and_after_attached)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_NE(v, nullptr);
    on_host([&] {
        const struct {
            const char* type;
            tresult result;
        } types[] = {{"HWND", kResultOk}, {"hwnd", kResultFalse}, {"HIView", kResultFalse}, {"NSView", kResultFalse},
                     {"X11EmbedWindowID", kResultFalse}, {"", kResultFalse}, {nullptr, kResultFalse}};
        for (const auto& t : types)
            EXPECT_EQ(v->vtbl->isPlatformTypeSupported(v, t.type), t.result) << (t.type ? t.type : "null");

        void* face = nullptr;
        // Each successful query adds a reference, and the two releases give them back: the count
        // goes from 3 to 2 to 1, the reference create_view returned.
        EXPECT_EQ(v->vtbl->queryInterface(v, iid_IPlugView.bytes, &face), kResultOk);
        EXPECT_EQ(face, (void*)v);
        EXPECT_EQ(v->vtbl->queryInterface(v, iid_FUnknown.bytes, &face), kResultOk);
        EXPECT_EQ(v->vtbl->queryInterface(v, iid_IEditController.bytes, &face), kNoInterface);
        // A refused query clears the out pointer.
        EXPECT_EQ(face, nullptr);
        EXPECT_EQ(v->vtbl->release(v), 2u);
        EXPECT_EQ(v->vtbl->release(v), 1u);

        // Detached: the initial size, no resizing, nothing to remove.
        tresult r = -1;
        // Before any attach the view reports its initial 800 by 400 size.
        ViewRect detached = {0, 0, 800, 400};
        EXPECT_TRUE(same(size_of(v, &r), detached));
        EXPECT_EQ(r, kResultOk);
        EXPECT_EQ(v->vtbl->getSize(v, nullptr), kInvalidArgument);
        ViewRect wanted = {0, 0, 640, 320};
        EXPECT_EQ(v->vtbl->onSize(v, &wanted), kResultFalse);
        EXPECT_EQ(v->vtbl->removed(v), kResultOk);
        ViewRect tiny = {0, 0, 1, 1};
        // The constraint check leaves a 1 by 1 rect as it is, so any size is allowed.
        EXPECT_EQ(v->vtbl->checkSizeConstraint(v, &tiny), kResultOk);
        EXPECT_TRUE(same(tiny, ViewRect{0, 0, 1, 1}));
        EXPECT_EQ(v->vtbl->canResize(v), kResultOk);
        EXPECT_EQ(v->vtbl->onWheel(v, 1.0f), kResultFalse);
        EXPECT_EQ(v->vtbl->onKeyDown(v, u'a', 0, 0), kResultFalse);
        EXPECT_EQ(v->vtbl->onKeyUp(v, u'a', 0, 0), kResultFalse);
        EXPECT_EQ(v->vtbl->onFocus(v, 1), kResultFalse);
        EXPECT_EQ(v->vtbl->setFrame(v, nullptr), kResultOk);
        // Only a real HWND parent.
        EXPECT_EQ(v->vtbl->attached(v, host.window, "hwnd"), kInvalidArgument);
        EXPECT_EQ(v->vtbl->attached(v, nullptr, "HWND"), kInvalidArgument);
    });
    // None of the refused attaches made a page in the double.
    EXPECT_EQ(wv2->view_count(), 0);

    ASSERT_EQ(attach(v), kResultOk);
    HWND window = view_window_of(v);
    int page = double_view_of(v);
    on_host([&] {
        EXPECT_TRUE(same(size_of(v), ViewRect{0, 0, 800, 400}));
        // A second attached changes nothing.
        EXPECT_EQ(v->vtbl->attached(v, host.window, "HWND"), kInvalidArgument);
    });
    EXPECT_EQ(wv2->view_count(), 1);
    EXPECT_EQ(view_window_of(v), window);
    EXPECT_TRUE(IsWindowVisible(window));

    // The host sizes the view: reported at once, in place once the editor's
    // thread has handled it (a value sent after it arrives after it).
    on_host([&] {
        // Only the width and height are kept: 650 - 10 = 640 and 340 - 20 = 320, reported from an
        // origin of 0, 0.
        ViewRect wanted = {10, 20, 650, 340};
        EXPECT_EQ(v->vtbl->onSize(v, &wanted), kResultOk);
        EXPECT_TRUE(same(size_of(v), ViewRect{0, 0, 640, 320}));
    });
    // The value is handled after the resize, so once this call returns the window and the double's
    // bounds can be checked.
    ASSERT_EQ(set_normalized(c, param_table[0].vst3_id, 0.5), kResultOk);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 320);
    // The double's record of the page outlives the page, so it can be read after the view is
    // removed.
    const wv2_double_view* shown = wv2->view(page);
    EXPECT_EQ(shown->bounds.right - shown->bounds.left, 640);
    EXPECT_EQ(shown->bounds.bottom - shown->bounds.top, 320);

    // Removed: the editor is gone and the view is detached again, and may
    // be attached anew.
    remove(v);
    EXPECT_FALSE(IsWindow(window));
    // The double's view record reads 1 in closed after the remove.
    EXPECT_EQ(shown->closed, 1);
    // Once detached, the view reports its initial size again, not the last size the host set.
    on_host([&] { EXPECT_TRUE(same(size_of(v), ViewRect{0, 0, 800, 400})); });
    ASSERT_EQ(attach(v), kResultOk);
    // The double counts every page ever opened, closed ones included, so the second attach makes
    // two.
    EXPECT_EQ(wv2->view_count(), 2);
    // A new page gets one message for each parameter when it opens.
    EXPECT_EQ(sent(double_view_of(v)).size(), (size_t)param_count);
    release(v);
}

TEST_F(vst3_view_test, released_views_give_their_slot_to_the_next)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    // The list is the controller's own; a host never sees it, this test looks.
    const vst3_controller* record = (const vst3_controller*)c;
    // The name is compared with its case, so "Editor" gives no view and uses no slot.
    on_host([&] { EXPECT_EQ(c->vtbl->createView(c, "Editor"), nullptr); });
    EXPECT_EQ(record->view_count, 0u);
    IPlugView* a = create_view(c);
    IPlugView* b = create_view(c);
    ASSERT_TRUE(a != nullptr && b != nullptr && a != b);
    EXPECT_EQ(record->view_count, 2u);
    ASSERT_EQ(attach(a), kResultOk);
    HWND window = view_window_of(a);
    int page = double_view_of(a);
    // Releasing an attached view closes its editor and frees its slot.
    release(a);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(wv2->view(page)->closed, 1);
    // Releasing a view empties its slot rather than moving the others down.
    EXPECT_EQ(record->views[0], nullptr);
    IPlugView* third = create_view(c);
    // The first empty slot is used again, and view_count stays 2: slots 0 and 1 hold third and b.
    EXPECT_EQ((void*)record->views[0], (void*)third);
    EXPECT_EQ(record->view_count, 2u);
    IPlugView* fourth = create_view(c);
    // With no slot free, the next view goes at the end and view_count becomes 3.
    EXPECT_EQ((void*)record->views[2], (void*)fourth);
    EXPECT_EQ(record->view_count, 3u);
    for (IPlugView* v : {b, third, fourth})
        release(v);
}

// The host changes the view's size from inside an edit, while the editor's
// thread waits for that edit in its relay.
void resize_during_edit(void* context, ParamID, ParamValue)
{
    IPlugView* v = (IPlugView*)context;
    ViewRect wanted = {0, 0, 700, 350};
    // Called by the recording handler for each perform of the edit, while the edit is still being
    // delivered.
    v->vtbl->onSize(v, &wanted);
}

TEST_F(vst3_view_test, resizing_while_an_edit_waits_in_a_relay)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_EQ(attach(v), kResultOk);
    handler.on_perform = resize_during_edit;
    handler.context = v;
    int page = double_view_of(v);
    // A begin and an end for index 1 yield four handler calls: begin, two performs and end.
    EXPECT_EQ(wv2->deliver_string(page, edit_message('b', 1, 40.0f).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('e', 1, 41.0f).c_str()), S_OK);
    EXPECT_EQ(recording_handler_calls(handler).size(), 4u);
    // A value sent now reaches the editor's thread after the resize.
    ASSERT_EQ(set_normalized(c, param_table[1].vst3_id, 0.41), kResultOk);
    RECT client;
    ASSERT_TRUE(GetClientRect(view_window_of(v), &client));
    // The client rect's origin is 0, 0, so right and bottom are the new width and height.
    EXPECT_EQ(client.right, 700);
    EXPECT_EQ(client.bottom, 350);
    on_host([&] { EXPECT_TRUE(same(size_of(v), ViewRect{0, 0, 700, 350})); });
    handler.on_perform = nullptr;
    release(v);
}

TEST_F(vst3_view_test, a_hundred_openings_leave_nothing_behind)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    // One opening first, so that what the system keeps for good is there.
    IPlugView* v = create_view(c);
    ASSERT_EQ(attach(v), kResultOk);
    release(v);
    process_counts before = process_counts_now();
    std::vector<std::wstring> folders;
    for (int round = 0; round < 100; ++round) {
        v = create_view(c);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(attach(v), kResultOk) << round;
        int page = double_view_of(v);
        folders.push_back(wv2->view(page)->user_data_folder);
        // One 's' message per round gives one handler call each, 100 in all.
        EXPECT_EQ(wv2->deliver_string(page, edit_message('s', 3, 12.0f).c_str()), S_OK);
        remove(v);
        release(v);
    }
    process_counts after = process_counts_now();
    expect_counts_returned(before, after);
    for (const std::wstring& folder : folders)
        EXPECT_FALSE(folder_exists(folder.c_str()));
    EXPECT_EQ(recording_handler_calls(handler).size(), 100u);
    // Each round's view reuses slot 0, freed by the warm-up view, so one slot is ever used.
    EXPECT_EQ(((const vst3_controller*)c)->view_count, 1u);
}

TEST_F(vst3_view_test, a_view_outlives_its_controller_safely)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* attached_view = create_view(c);
    IPlugView* detached_view = create_view(c);
    ASSERT_EQ(attach(attached_view), kResultOk);
    int page = double_view_of(attached_view);
    // A host that lets go of the controller first.
    release(c);
    // The controller gave its handler reference back, although views made by it are still open.
    EXPECT_EQ(handler.ref_count, 1);
    // The page still works; its edits go nowhere.
    EXPECT_EQ(wv2->deliver_string(page, edit_message('b', 0, 10.0f).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('e', 0, 11.0f).c_str()), S_OK);
    // With the controller gone, a begin and end from the page reach no handler.
    EXPECT_TRUE(recording_handler_calls(handler).empty());
    on_host([&] {
        ViewRect wanted = {0, 0, 500, 300};
        EXPECT_EQ(attached_view->vtbl->onSize(attached_view, &wanted), kResultOk);
        EXPECT_TRUE(same(size_of(attached_view), ViewRect{0, 0, 500, 300}));
        EXPECT_EQ(attached_view->vtbl->removed(attached_view), kResultOk);
        // Without a controller there are no values to show, but it opens.
        EXPECT_EQ(attached_view->vtbl->attached(attached_view, host.window, "HWND"), kResultOk);
        // The last reference is dropped while the view is attached, which closes its editor as it
        // goes.
        EXPECT_EQ(attached_view->vtbl->release(attached_view), 0u);
        EXPECT_EQ(detached_view->vtbl->attached(detached_view, host.window, "HWND"), kResultOk);
        EXPECT_EQ(detached_view->vtbl->removed(detached_view), kResultOk);
        EXPECT_EQ(detached_view->vtbl->release(detached_view), 0u);
    });
    // The first attach and the two attaches made without a controller give three pages.
    EXPECT_EQ(wv2->view_count(), 3);
    // Pages 1 and 2 are the two opened without a controller, and they received no values.
    EXPECT_EQ(sent(1).size(), 0u);
    EXPECT_EQ(sent(2).size(), 0u);
}

TEST_F(vst3_view_test, a_failed_attach_leaves_the_view_detached_and_a_later_one_succeeds)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_EQ(attach(v), kResultOk);
    remove(v);
    process_counts before = process_counts_now();
    // The double is set to fail the page's navigation, so the next attach fails part way through.
    wv2->fail_at(wv2_fail_navigate);
    EXPECT_EQ(attach(v), kResultFalse);
    process_counts after = process_counts_now();
    // The failed attach gave back every window, thread and handle it made.
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.handles, before.handles);
    // No child window is left under the host's window.
    EXPECT_TRUE(FindWindowExW(host.window, NULL, NULL, NULL) == NULL);
    EXPECT_EQ(view_window_of(v), (HWND)NULL);
    on_host([&] {
        // Detached: no editor to size or remove.
        ViewRect wanted = {0, 0, 300, 200};
        // The view is detached again, so onSize is refused and the initial size stands.
        EXPECT_EQ(v->vtbl->onSize(v, &wanted), kResultFalse);
        EXPECT_TRUE(same(size_of(v), ViewRect{0, 0, 800, 400}));
        EXPECT_EQ(v->vtbl->removed(v), kResultOk);
    });
    // With failures turned off, the same view attaches and its page gets one message per
    // parameter.
    wv2->fail_at(wv2_fail_nothing);
    ASSERT_EQ(attach(v), kResultOk);
    EXPECT_EQ(sent(double_view_of(v)).size(), (size_t)param_count);
    release(v);
}

}  // namespace
