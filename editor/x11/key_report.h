// The page's report of a key it does not use, and the X key it stands for.
// The page sends "k <phase> <keyCode> <modifiers> <code>": phase "d" for a
// press and "u" for a release, keyCode (the browser's, a Windows virtual-key
// code) and the modifier bits in hexadecimal, code the physical key's name
// ("Space", "KeyS"), which may be empty.
#pragma once

#include <cstdint>

enum : uint32_t {
    key_report_shift = 0x1,
    key_report_ctrl = 0x2,
    key_report_alt = 0x4,
    key_report_meta = 0x8,
    key_report_repeat = 0x10,
};

struct key_report {
    bool press;
    uint32_t key_code;
    uint32_t modifiers;
    char code[32];
};

// Reads a "k" message; false when text is none or is malformed.
bool key_report_parse(const char* text, key_report* report);

// The X keysym of the key: letters and digits as the layout typed them (the
// key code follows the layout), every other key by its physical name, else
// by its key code. 0 (NoSymbol) when neither names a key X knows.
unsigned long key_report_keysym(const key_report* report);
