// The editor as a VST3 host reaches it: the controller's views, attached to
// a host window, with the page's edits going to the component handler and
// the host's values coming back to every open page.
#include <string>
#include <vector>

#include "param_rules.h"
#include "process_counts.h"
#include "view_fixture.h"
#include "vst3_test_processor.h"
#include "vst3_test_changes.h"

namespace {

std::vector<std::wstring> tail(const std::vector<std::wstring>& all, size_t from)
{
    return from < all.size() ? std::vector<std::wstring>(all.begin() + (long)from, all.end())
                             : std::vector<std::wstring>();
}

// What the handler heard, written out so that a failure shows the order.
std::string calls_text(const std::vector<handler_call>& calls)
{
    std::string s;
    char line[96];
    for (const handler_call& c : calls) {
        snprintf(line, sizeof line, "%c %08x %.9g%s\n", c.kind, (unsigned)c.id, c.value,
                 c.on_host_thread ? "" : " (not on the host thread)");
        s += line;
    }
    return s;
}

std::string expected_text(const std::vector<handler_call>& calls)
{
    return calls_text(calls);
}

// What a host does with an edit: it sends it back, and every open page
// shows it.
void echo_to_controller(void* context, ParamID id, ParamValue value)
{
    IEditController* c = (IEditController*)context;
    c->vtbl->setParamNormalized(c, id, value);
}

TEST_F(vst3_view_test, the_page_gets_the_six_values_first_and_its_edits_reach_the_handler)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    const double normalized[param_count] = {0.1, 0.2, 0.3, 0.4, 0.8, 1.0};
    for (int i = 0; i < param_count; ++i)
        ASSERT_EQ(set_normalized(c, id_of(i), normalized[i]), kResultOk);
    IPlugView* v = create_view(c);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(attach(v), kResultOk);
    HWND window = view_window_of(v);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetAncestor(window, GA_PARENT), host.window);
    int page = double_view_of(v);
    ASSERT_GE(page, 0);
    std::vector<std::wstring> expected;
    for (int i = 0; i < param_count; ++i)
        expected.push_back(value_message((uint32_t)i, (float)param_plain_from_normalized(i, normalized[i])));
    EXPECT_EQ(sent(page), expected);

    // A drag of Drive: begin, moves, end, each on the host thread, in order.
    const float drag[] = {25.0f, 26.5f, 27.0f, 30.0f};
    EXPECT_EQ(wv2->deliver_string(page, edit_message('b', 0, drag[0]).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('s', 0, drag[1]).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('s', 0, drag[2]).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(page, edit_message('e', 0, drag[3]).c_str()), S_OK);
    std::vector<handler_call> want = {
        {'b', id_of(0), 0.0, true},           {'s', id_of(0), drag[0] / 100.0, true},
        {'s', id_of(0), drag[1] / 100.0, true}, {'s', id_of(0), drag[2] / 100.0, true},
        {'s', id_of(0), drag[3] / 100.0, true}, {'e', id_of(0), 0.0, true},
    };
    EXPECT_EQ(calls_text(recording_handler_calls(handler)), expected_text(want));

    // Values from the page are clamped, and Bypass snaps at one half.
    const struct {
        uint32_t index;
        float page_value;
        double normalized;
    } cases[] = {
        {4, 250.0f, 1.0}, {0, -5.0f, 0.0}, {1, 33.25f, 0.3325}, {5, 0.4f, 0.0}, {5, 0.5f, 1.0}, {5, 7.0f, 1.0},
    };
    for (const auto& k : cases) {
        handler.calls.clear();
        EXPECT_EQ(wv2->deliver_string(page, edit_message('s', k.index, k.page_value).c_str()), S_OK);
        std::vector<handler_call> one = {{'s', id_of((int)k.index), k.normalized, true}};
        EXPECT_EQ(calls_text(recording_handler_calls(handler)), expected_text(one)) << k.index << " " << k.page_value;
        double stored = -1.0;
        on_host([&] { stored = c->vtbl->getParamNormalized(c, id_of((int)k.index)); });
        EXPECT_EQ(stored, k.normalized);
    }
    // Nothing went back to the page: that is the host's echo to do.
    EXPECT_EQ(sent(page).size(), expected.size());

    // The news store answers the page through the same editor.
    EXPECT_EQ(wv2->deliver_string(page, L"m kestaV1 getNews "), S_OK);
    std::vector<std::wstring> replies = {L"m kestaV1 getNews "};
    EXPECT_EQ(tail(sent(page), expected.size()), replies);

    remove(v);
    EXPECT_FALSE(IsWindow(window));
    release(v);
}

TEST_F(vst3_view_test, the_host_echo_reaches_every_open_page)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* first = create_view(c);
    IPlugView* second = create_view(c);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    ASSERT_EQ(attach(first), kResultOk);
    ASSERT_EQ(attach(second), kResultOk);
    int pages[2] = {double_view_of(first), double_view_of(second)};
    ASSERT_NE(pages[0], pages[1]);
    for (int page : pages)
        ASSERT_EQ(sent(page).size(), (size_t)param_count);

    // The host answers each edit at once through setParamNormalized, from
    // inside the handler: the page that made the edit and the other one
    // both show it.
    handler.on_perform = echo_to_controller;
    handler.context = c;
    const float drag[] = {60.0f, 61.5f, 64.0f};
    EXPECT_EQ(wv2->deliver_string(pages[0], edit_message('b', 2, drag[0]).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(pages[0], edit_message('s', 2, drag[1]).c_str()), S_OK);
    EXPECT_EQ(wv2->deliver_string(pages[0], edit_message('e', 2, drag[2]).c_str()), S_OK);
    // Automation from the host, outside any edit.
    ASSERT_EQ(set_normalized(c, id_of(3), 0.25), kResultOk);
    std::vector<std::wstring> echoes;
    for (float x : drag)
        echoes.push_back(value_message(2, (float)param_plain_from_normalized(2, x / 100.0)));
    echoes.push_back(value_message(3, 25.0f));
    for (int page : pages)
        EXPECT_EQ(tail(sent(page), param_count), echoes) << page;
    for (const handler_call& call : recording_handler_calls(handler))
        EXPECT_TRUE(call.on_host_thread);
    EXPECT_EQ(recording_handler_calls(handler).size(), 5u);

    release(first);
    release(second);
}

TEST_F(vst3_view_test, a_processor_state_shows_on_every_open_page)
{
    test_processor processor = {};
    ASSERT_TRUE(test_processor_open(processor, factory, nullptr));
    test_processor_start(processor, 48000.0);
    test_changes changes;
    test_changes_init(changes);
    const double normalized[param_count] = {0.15, 0.35, 0.55, 0.65, 0.3, 1.0};
    for (int i = 0; i < param_count; ++i)
        test_changes_add_queue(changes, id_of(i), {{0, normalized[i]}});
    test_processor_flush(processor, &changes.face);
    saved_state state = {};
    ASSERT_TRUE(test_processor_saved(processor, state));
    test_processor_close(processor);

    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* views[2] = {create_view(c), create_view(c)};
    for (IPlugView* v : views)
        ASSERT_EQ(attach(v), kResultOk);
    tresult restored = -1;
    on_host([&] {
        test_stream stream;
        test_stream_init_with(stream, state.blob);
        restored = c->vtbl->setComponentState(c, &stream.face);
    });
    ASSERT_EQ(restored, kResultOk);
    std::vector<std::wstring> expected;
    for (int i = 0; i < param_count; ++i)
        expected.push_back(value_message((uint32_t)i, state.values[i]));
    for (IPlugView* v : views)
        EXPECT_EQ(tail(sent(double_view_of(v)), param_count), expected);
    // A refused state pushes nothing.
    on_host([&] {
        std::vector<char> cut(state.blob.begin(), state.blob.begin() + 100);
        test_stream stream;
        test_stream_init_with(stream, cut);
        restored = c->vtbl->setComponentState(c, &stream.face);
    });
    EXPECT_EQ(restored, kResultFalse);
    for (IPlugView* v : views) {
        EXPECT_EQ(sent(double_view_of(v)).size(), 2u * param_count);
        release(v);
    }
}

TEST_F(vst3_view_test, edits_without_a_component_handler_do_nothing)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    on_host([&] { c->vtbl->setComponentHandler(c, nullptr); });
    IPlugView* v = create_view(c);
    ASSERT_EQ(attach(v), kResultOk);
    int page = double_view_of(v);
    for (char kind : {'b', 's', 'e'})
        EXPECT_EQ(wv2->deliver_string(page, edit_message(kind, 0, 77.0f).c_str()), S_OK);
    double drive = -1.0;
    on_host([&] { drive = c->vtbl->getParamNormalized(c, id_of(0)); });
    EXPECT_EQ(drive, 0.5);
    EXPECT_TRUE(recording_handler_calls(handler).empty());

    // Once the host sets one, edits reach it.
    on_host([&] { c->vtbl->setComponentHandler(c, &handler.face); });
    EXPECT_EQ(wv2->deliver_string(page, edit_message('s', 0, 77.0f).c_str()), S_OK);
    EXPECT_EQ(recording_handler_calls(handler).size(), 1u);
    release(v);
}

}  // namespace
