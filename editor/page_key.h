// A key the page leaves to the host, as the page reports it:
//   "k <phase> <keyCode> <modifiers> <code>"
// phase "d" for a press, "u" for a release; keyCode the browser's, which is
// the Windows virtual-key code, and the modifiers (page_key_*), both in
// lower-case hexadecimal; code the physical key's name ("Space", "KeyS",
// "ControlLeft"), which may be empty. E.g. "k d 53 2 KeyS" for Ctrl+S.
// Each platform hands such a key to the host's window as if typed there.
#pragma once

#include <cstdint>

enum {
    page_key_shift = 0x1,
    page_key_ctrl = 0x2,
    page_key_alt = 0x4,
    page_key_meta = 0x8,
    page_key_repeat = 0x10,  // a press repeated by the keyboard while held
};

struct page_key {
    uint8_t pressed;     // 1 press, 0 release
    uint32_t key_code;   // 0 to 0xff; 0 when the browser knows no code for the key
    uint32_t modifiers;  // page_key_* bits
    char code[32];       // letters and digits only; may be empty
};

// 0 and the key from what follows "k " in a page message; -1 for anything
// not written exactly as above, out of range or longer than a key's name.
int page_key_parse(const char* text, page_key* out);
