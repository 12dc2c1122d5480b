// The view on screens of any density: the host's content scale sizes the
// editor until the host sizes it itself, and the host's own size wins.
#include <cmath>

#include "param_table.h"
#include "view_fixture.h"

namespace {

struct size_seen {
    ViewRect reported;  // getSize
    RECT client;        // the view window, once the editor's thread has caught up
    RECT bounds;        // the control's, as the double last saw them
};

IPlugViewContentScaleSupport* content_scale_of(IPlugView* v)
{
    void* face = nullptr;
    if (v->vtbl->queryInterface(v, iid_IPlugViewContentScaleSupport.bytes, &face) != kResultOk)
        return nullptr;
    v->vtbl->release(v);  // the view's own reference stays; the test keeps the face only as long
    return (IPlugViewContentScaleSupport*)face;
}

class vst3_view_scale_test : public vst3_view_test {
protected:
    // The size after everything sent so far has reached the editor's thread:
    // a value sent now arrives after any resize before it.
    size_seen seen(IEditController* c, IPlugView* v)
    {
        size_seen s = {};
        on_host([&] { v->vtbl->getSize(v, &s.reported); });
        EXPECT_EQ(set_normalized(c, param_table[0].vst3_id, 0.5), kResultOk);
        GetClientRect(view_window_of(v), &s.client);
        s.bounds = wv2->view(double_view_of(v))->bounds;
        return s;
    }

    tresult set_scale(IPlugView* v, float factor)
    {
        tresult r = -1;
        on_host([&] {
            IPlugViewContentScaleSupport* face = content_scale_of(v);
            r = face != nullptr ? face->vtbl->setContentScaleFactor(face, factor) : kNoInterface;
        });
        return r;
    }
};

void expect_size(const size_seen& s, int width, int height)
{
    EXPECT_EQ(s.reported.left, 0);
    EXPECT_EQ(s.reported.top, 0);
    EXPECT_EQ(s.reported.right, width);
    EXPECT_EQ(s.reported.bottom, height);
    EXPECT_EQ(s.client.right - s.client.left, width);
    EXPECT_EQ(s.client.bottom - s.client.top, height);
    EXPECT_EQ(s.bounds.right - s.bounds.left, width);
    EXPECT_EQ(s.bounds.bottom - s.bounds.top, height);
}

TEST_F(vst3_view_scale_test, the_content_scale_face_belongs_to_the_view)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_NE(v, nullptr);
    on_host([&] {
        void* face = nullptr;
        ASSERT_EQ(v->vtbl->queryInterface(v, iid_IPlugViewContentScaleSupport.bytes, &face), kResultOk);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(face, (void*)v);
        IPlugViewContentScaleSupport* scale = (IPlugViewContentScaleSupport*)face;
        // Every face answers for the same object and its one count.
        void* back = nullptr;
        EXPECT_EQ(scale->vtbl->queryInterface(scale, iid_IPlugView.bytes, &back), kResultOk);
        EXPECT_EQ(back, (void*)v);
        EXPECT_EQ(scale->vtbl->queryInterface(scale, iid_FUnknown.bytes, &back), kResultOk);
        EXPECT_EQ(back, (void*)v);
        EXPECT_EQ(scale->vtbl->queryInterface(scale, iid_IEditController.bytes, &back), kNoInterface);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(scale->vtbl->addRef(scale), 5u);
        EXPECT_EQ(scale->vtbl->release(scale), 4u);
        EXPECT_EQ(v->vtbl->release(v), 3u);
        EXPECT_EQ(scale->vtbl->release(scale), 2u);
        EXPECT_EQ(v->vtbl->release(v), 1u);
    });
    // Factors no screen has change nothing.
    const float refused[] = {0.0f, -1.0f, 0.1f, 9.0f, NAN, INFINITY};
    for (float factor : refused)
        EXPECT_EQ(set_scale(v, factor), kInvalidArgument) << factor;
    ViewRect detached = {};
    on_host([&] { v->vtbl->getSize(v, &detached); });
    EXPECT_EQ(detached.right, 800);
    EXPECT_EQ(detached.bottom, 400);
    release(v);
}

TEST_F(vst3_view_scale_test, a_scale_set_before_attached_sizes_the_editor_and_the_host_size_wins)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    ASSERT_EQ(set_scale(v, 2.0f), kResultOk);
    ViewRect detached = {};
    on_host([&] { v->vtbl->getSize(v, &detached); });
    EXPECT_EQ(detached.right, 1600);
    EXPECT_EQ(detached.bottom, 800);

    ASSERT_EQ(attach(v), kResultOk);
    expect_size(seen(c, v), 1600, 800);

    // The host sizes the view: its size holds, also against a later scale.
    on_host([&] {
        ViewRect wanted = {0, 0, 1000, 500};
        EXPECT_EQ(v->vtbl->onSize(v, &wanted), kResultOk);
    });
    expect_size(seen(c, v), 1000, 500);
    EXPECT_EQ(set_scale(v, 1.5f), kResultOk);
    expect_size(seen(c, v), 1000, 500);

    // Opened anew, the editor takes the scale last set.
    remove(v);
    ASSERT_EQ(attach(v), kResultOk);
    expect_size(seen(c, v), 1200, 600);
    release(v);
}

TEST_F(vst3_view_scale_test, a_scale_set_while_attached_resizes_an_editor_the_host_has_not_sized)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* v = create_view(c);
    // Without a scale from the host, the monitor's: 96 dots per inch here.
    ASSERT_EQ(attach(v), kResultOk);
    expect_size(seen(c, v), 800, 400);
    EXPECT_EQ(set_scale(v, 1.5f), kResultOk);
    expect_size(seen(c, v), 1200, 600);
    EXPECT_EQ(set_scale(v, 1.25f), kResultOk);
    expect_size(seen(c, v), 1000, 500);
    release(v);
}

}  // namespace
