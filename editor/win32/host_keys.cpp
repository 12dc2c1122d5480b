#include "host_keys.h"

#include <cstring>

#include "editor_platform.h"
#include "page_key.h"

// The generic Shift, Ctrl and Alt codes a key message carries do not say
// which side; the physical key does, and the scan code follows it.
static UINT sided_virtual_key(const page_key* key)
{
    static const struct {
        const char* code;
        UINT virtual_key;
    } sides[] = {
        {"ShiftLeft", VK_LSHIFT},   {"ShiftRight", VK_RSHIFT}, {"ControlLeft", VK_LCONTROL},
        {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU},  {"AltRight", VK_RMENU},
    };
    for (const auto& side : sides)
        if (strcmp(key->code, side.code) == 0)
            return side.virtual_key;
    return key->key_code;
}

// The keys Windows marks as extended, by the published list rather than by
// the keyboard layout's scan codes, which not every system gives with their
// prefix. The keypad shares the arrows' and the editing block's codes when
// Num Lock is off, but of its keys only Enter and the slash are extended.
static bool is_extended(const page_key* key, UINT sided)
{
    if (strncmp(key->code, "Numpad", 6) == 0)
        return strcmp(key->code, "NumpadEnter") == 0 || strcmp(key->code, "NumpadDivide") == 0;
    switch (sided) {
    case VK_RCONTROL: case VK_RMENU: case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_NUMLOCK: case VK_CANCEL: case VK_SNAPSHOT: case VK_DIVIDE: case VK_LWIN: case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

host_key_message host_key_message_of(const page_key* key)
{
    UINT sided = sided_virtual_key(key);
    UINT scan = MapVirtualKeyW(sided, MAPVK_VK_TO_VSC) & 0xff;
    bool extended = is_extended(key, sided);
    bool alt = (key->modifiers & page_key_alt) != 0;
    bool ctrl = (key->modifiers & page_key_ctrl) != 0;
    // Alt without Ctrl, and F10, make the system's key messages.
    bool system = (alt && !ctrl) || key->key_code == VK_F10 || (key->key_code == VK_MENU && !ctrl);
    bool was_down = !key->pressed || (key->modifiers & page_key_repeat) != 0;

    host_key_message m;
    m.message = key->pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    m.virtual_key = key->key_code;
    uint32_t flags = 1 | scan << 16;
    if (extended)
        flags |= 1u << 24;
    if (alt && system)
        flags |= 1u << 29;
    if (was_down)
        flags |= 1u << 30;
    if (!key->pressed)
        flags |= 1u << 31;
    m.flags = (LPARAM)flags;
    return m;
}

void host_key_post(void* user_data, const page_key* key)
{
    editor* e = (editor*)user_data;
    // 0 and 0xff are no virtual keys: Windows never sends them.
    if (!e->host_window || key->key_code == 0 || key->key_code == 0xff)
        return;
    host_key_message m = host_key_message_of(key);
    PostMessageW(e->host_window, m.message, m.virtual_key, m.flags);
}
