// Space, then Ctrl+S, as the page reports keys it leaves to the host, and
// the key messages the host's window gets for them had it had the keyboard
// itself (US layout scan codes: Space 39, Ctrl 1d, S 1f).
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "editor_host.h"

static const wchar_t* const page_space_and_ctrl_s[] = {
    L"k d 20 0 Space", L"k u 20 0 Space",
    L"k d 11 2 ControlLeft", L"k d 53 2 KeyS", L"k u 53 2 KeyS", L"k u 11 0 ControlLeft",
};

static const editor_host_key host_space_and_ctrl_s[] = {
    {WM_KEYDOWN, VK_SPACE, 0x00390001},   {WM_KEYUP, VK_SPACE, 0xc0390001},
    {WM_KEYDOWN, VK_CONTROL, 0x001d0001}, {WM_KEYDOWN, 'S', 0x001f0001},
    {WM_KEYUP, 'S', 0xc01f0001},          {WM_KEYUP, VK_CONTROL, 0xc01d0001},
};

static inline bool operator==(const editor_host_key& a, const editor_host_key& b)
{
    return a.message == b.message && a.virtual_key == b.virtual_key && a.flags == b.flags;
}

// How a failed comparison shows one.
static inline void PrintTo(const editor_host_key& key, std::ostream* out)
{
    *out << std::hex << "{message " << key.message << ", key " << key.virtual_key << ", flags " << key.flags << "}"
         << std::dec;
}

// The key messages the host's window has taken since the last call.
static inline std::vector<editor_host_key> host_keys_taken(editor_host* host)
{
    editor_host_key keys[editor_host_key_capacity];
    int count = editor_host_keys(host, keys);
    EXPECT_GE(count, 0) << "the host thread is stuck";
    return std::vector<editor_host_key>(keys, keys + (count > 0 ? count : 0));
}

// The page reports Space and Ctrl+S through page_sends; the host's window
// gets their key messages in order, and nothing else.
static inline void expect_space_and_ctrl_s_reach(editor_host* host,
                                                 const std::function<void(const wchar_t*)>& page_sends)
{
    host_keys_taken(host);
    for (const wchar_t* text : page_space_and_ctrl_s)
        page_sends(text);
    EXPECT_EQ(host_keys_taken(host),
              std::vector<editor_host_key>(std::begin(host_space_and_ctrl_s), std::end(host_space_and_ctrl_s)));
}
