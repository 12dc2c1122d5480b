// The keys the page leaves to the host: each "k" message becomes the key
// message Windows would have sent the host's window, posted to it so that
// the host's thread takes it, in the order the page reported them.
#include <vector>

#include "editor_fixture.h"
#include "host_keys.h"
#include "page_key.h"
#include "page_keys.h"

namespace {

TEST_F(editor_fixture, keys_the_page_reports_reach_the_hosts_window_in_order)
{
    editor* e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    int view = view_of(e);
    expect_space_and_ctrl_s_reach(&world.host,
                                  [&](const wchar_t* text) { EXPECT_EQ(world.wv2->deliver_string(view, text), S_OK); });
    // The page's other messages are no keys.
    EXPECT_EQ(world.wv2->deliver_string(view, L"b 0 42480000"), S_OK);
    EXPECT_EQ(world.wv2->deliver_string(view, L"e 0 42480000"), S_OK);
    EXPECT_EQ(host_keys_taken(&world.host), std::vector<editor_host_key>());
    close_editor(e);
}

TEST_F(editor_fixture, a_key_message_not_written_exactly_as_the_page_writes_it_is_ignored)
{
    editor* e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    int view = view_of(e);
    const wchar_t* const malformed[] = {
        L"k", L"k ", L"kd 20 0 Space", L"k x 20 0 Space", L"k D 20 0 Space", L"k d  20 0 Space",
        L"k d 120 0 Space", L"k d 020 0 Space", L"k d 4B 0 KeyK",
        L"k d 0x20 0 Space", L"k d -1 0 Space", L"k d 20 20 Space", L"k d 20 0", L"k d 20 0 Sp ace",
        L"k d 20 0 Space\n", L"k d 20 0 Space!", L"k d 20 0 \u00e9",
        L"k d 20 0 AnExtraordinarilyLongKeyName0123",
    };
    for (const wchar_t* text : malformed)
        EXPECT_EQ(world.wv2->deliver_string(view, text), S_OK);
    // Well written, but no virtual keys: nothing Windows would send.
    for (const wchar_t* text : {L"k d 0 0 Lang3", L"k d ff 0 Space"})
        EXPECT_EQ(world.wv2->deliver_string(view, text), S_OK);
    EXPECT_EQ(host_keys_taken(&world.host), std::vector<editor_host_key>());
    // At the limits: no code, and the longest name a key may have.
    EXPECT_EQ(world.wv2->deliver_string(view, L"k d 20 0 "), S_OK);
    EXPECT_EQ(world.wv2->deliver_string(view, L"k u fe 1f AnExtraordinarilyLongKeyName012"), S_OK);
    std::vector<editor_host_key> keys = host_keys_taken(&world.host);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].virtual_key, (WPARAM)VK_SPACE);
    EXPECT_EQ(keys[1].virtual_key, (WPARAM)0xfe);
    close_editor(e);
}

struct message_case {
    page_key key;
    UINT message;
    uint32_t flags;
};

// The flags bits: 29 Alt held, 30 down before, 31 released; 24 extended.
TEST(host_key_message, follows_what_windows_sends_for_each_kind_of_key)
{
    const message_case cases[] = {
        {{1, 'F', page_key_alt, "KeyF"}, WM_SYSKEYDOWN, 0x20210001},
        {{0, 'F', page_key_alt, "KeyF"}, WM_SYSKEYUP, 0xe0210001},
        {{1, VK_MENU, page_key_alt, "AltLeft"}, WM_SYSKEYDOWN, 0x20380001},
        {{0, VK_MENU, 0, "AltLeft"}, WM_SYSKEYUP, 0xc0380001},
        {{1, VK_MENU, page_key_alt, "AltRight"}, WM_SYSKEYDOWN, 0x21380001},
        {{1, 'X', page_key_ctrl | page_key_alt, "KeyX"}, WM_KEYDOWN, 0x002d0001},
        {{1, VK_F10, 0, "F10"}, WM_SYSKEYDOWN, 0x00440001},
        {{1, VK_F5, page_key_repeat, "F5"}, WM_KEYDOWN, 0x403f0001},
        {{1, VK_LEFT, 0, "ArrowLeft"}, WM_KEYDOWN, 0x014b0001},
        {{1, VK_LEFT, 0, "Numpad4"}, WM_KEYDOWN, 0x004b0001},
        {{1, VK_RETURN, 0, "NumpadEnter"}, WM_KEYDOWN, 0x011c0001},
        {{1, VK_CONTROL, page_key_ctrl, "ControlRight"}, WM_KEYDOWN, 0x011d0001},
        {{1, VK_SHIFT, page_key_shift, "ShiftRight"}, WM_KEYDOWN, 0x00360001},
        {{0, VK_SHIFT, 0, ""}, WM_KEYUP, 0xc02a0001},
    };
    for (const message_case& c : cases) {
        host_key_message m = host_key_message_of(&c.key);
        EXPECT_EQ(m.message, c.message) << c.key.code << " " << (int)c.key.pressed;
        EXPECT_EQ(m.virtual_key, (WPARAM)c.key.key_code) << c.key.code;
        EXPECT_EQ((uint64_t)m.flags, (uint64_t)c.flags) << std::hex << c.key.code << " " << (int)c.key.pressed;
    }
}

}  // namespace
