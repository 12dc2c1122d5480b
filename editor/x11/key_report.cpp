/*
 * Reads the page's "k" line into a key_report and maps the report to an X keysym. Parsing is
 * strict: a phase letter, two lower-case hex fields and an optional name made only of ASCII
 * letters and digits. Mapping tries the layout-following key code for letters and digits first. It
 * then tries the physical name through the named table and the numbered patterns, and last the
 * key-code ranges and the coded table.
 */
#include "key_report.h"

#include <cstring>

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Lower-case hexadecimal as the page writes it, at most 8 digits, then one
// space or the end.
static const char* read_hex(const char* at, uint32_t* out)
{
    uint32_t value = 0;
    int digits = 0;
    // The loop stops at the first non-digit, which the caller checks. A ninth digit fails, so the
    // value cannot overflow: "ffffffff" gives 0xffffffff, while "100000000" is rejected.
    for (; hex_digit(*at) >= 0; ++at) {
        if (++digits > 8)
            return nullptr;
        value = value * 16 + (uint32_t)hex_digit(*at);
    }
    if (digits == 0)
        return nullptr;
    *out = value;
    return at;
}

bool key_report_parse(const char* text, key_report* report)
{
    // Short-circuit order keeps reads inside the string: a terminator at any of these positions
    // fails its comparison before the next character is read.
    if (text[0] != 'k' || text[1] != ' ' || (text[2] != 'd' && text[2] != 'u') || text[3] != ' ')
        return false;
    report->press = text[2] == 'd';
    const char* at = read_hex(text + 4, &report->key_code);
    if (!at || *at != ' ')
        return false;
    at = read_hex(at + 1, &report->modifiers);
    // The name is optional: "k d 41 0" ends after the modifiers and leaves code empty, while "k d
    // 41 0 KeyA" reads on past the space.
    if (!at || (*at != ' ' && *at != 0))
        return false;
    const char* code = *at ? at + 1 : at;
    size_t length = strlen(code);
    // A name must fit with its terminator in code's 32 bytes, so at most 31 characters. An empty
    // name passes every check and is copied as the terminator alone.
    if (length >= sizeof report->code)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!((code[i] >= 'A' && code[i] <= 'Z') || (code[i] >= 'a' && code[i] <= 'z') ||
              (code[i] >= '0' && code[i] <= '9')))
            return false;
    memcpy(report->code, code, length + 1);
    return true;
}

struct named_key {
    const char* code;
    unsigned long keysym;
};

// The physical keys by the names browsers give them, as a US layout types
// them; letters and digits are looked up by key code first.
static const named_key named_keys[] = {
    {"Space", XK_space},
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Escape", XK_Escape},
    {"Backspace", XK_BackSpace},
    {"Delete", XK_Delete},
    {"Insert", XK_Insert},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Prior},
    {"PageDown", XK_Next},
    {"ArrowLeft", XK_Left},
    {"ArrowUp", XK_Up},
    {"ArrowRight", XK_Right},
    {"ArrowDown", XK_Down},
    {"Minus", XK_minus},
    {"Equal", XK_equal},
    {"BracketLeft", XK_bracketleft},
    {"BracketRight", XK_bracketright},
    {"Backslash", XK_backslash},
    {"Semicolon", XK_semicolon},
    {"Quote", XK_apostrophe},
    {"Backquote", XK_grave},
    {"Comma", XK_comma},
    {"Period", XK_period},
    {"Slash", XK_slash},
    {"IntlBackslash", XK_less},
    {"ShiftLeft", XK_Shift_L},
    {"ShiftRight", XK_Shift_R},
    {"ControlLeft", XK_Control_L},
    {"ControlRight", XK_Control_R},
    {"AltLeft", XK_Alt_L},
    {"AltRight", XK_Alt_R},
    {"MetaLeft", XK_Super_L},
    {"MetaRight", XK_Super_R},
    {"CapsLock", XK_Caps_Lock},
    {"NumLock", XK_Num_Lock},
    {"ScrollLock", XK_Scroll_Lock},
    {"Pause", XK_Pause},
    {"PrintScreen", XK_Print},
    {"ContextMenu", XK_Menu},
    {"NumpadDivide", XK_KP_Divide},
    {"NumpadMultiply", XK_KP_Multiply},
    {"NumpadSubtract", XK_KP_Subtract},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadEnter", XK_KP_Enter},
    {"NumpadDecimal", XK_KP_Decimal},
    {"MediaPlayPause", XF86XK_AudioPlay},
    {"MediaStop", XF86XK_AudioStop},
    {"MediaTrackNext", XF86XK_AudioNext},
    {"MediaTrackPrevious", XF86XK_AudioPrev},
    {"AudioVolumeMute", XF86XK_AudioMute},
    {"AudioVolumeDown", XF86XK_AudioLowerVolume},
    {"AudioVolumeUp", XF86XK_AudioRaiseVolume},
};

// The numbered keys: "Key" and a letter, "Digit" or "Numpad" and a digit,
// "F" and 1 to 24.
static unsigned long numbered_keysym(const char* code)
{
    // Each pattern also needs the terminator right after its last character, so "KeyAB" and
    // "Digit10" match nothing.
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return XK_a + (unsigned long)(code[3] - 'A');
    if (strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return XK_0 + (unsigned long)(code[5] - '0');
    if (strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && !code[7])
        return XK_KP_0 + (unsigned long)(code[6] - '0');
    // F keys take one or two digits with no leading zero. "F12" gives 12, "F25" has the shape but
    // fails the range, "F123" fails at its third digit, and "F0" never starts.
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int number = code[1] - '0';
        if (code[2] >= '0' && code[2] <= '9' && !code[3])
            number = number * 10 + (code[2] - '0');
        else if (code[2])
            return NoSymbol;
        if (number <= 24)
            return XK_F1 + (unsigned long)(number - 1);
    }
    return NoSymbol;
}

struct coded_key {
    uint32_t key_code;
    unsigned long keysym;
};

// Windows virtual-key codes, for a key whose physical name is missing.
static const coded_key coded_keys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},      {0x0d, XK_Return},  {0x10, XK_Shift_L},
    {0x11, XK_Control_L}, {0x12, XK_Alt_L},    {0x13, XK_Pause},   {0x14, XK_Caps_Lock},
    {0x1b, XK_Escape},    {0x20, XK_space},    {0x21, XK_Prior},   {0x22, XK_Next},
    {0x23, XK_End},       {0x24, XK_Home},     {0x25, XK_Left},    {0x26, XK_Up},
    {0x27, XK_Right},     {0x28, XK_Down},     {0x2c, XK_Print},   {0x2d, XK_Insert},
    {0x2e, XK_Delete},    {0x5b, XK_Super_L},  {0x5c, XK_Super_R}, {0x5d, XK_Menu},
    {0x6a, XK_KP_Multiply}, {0x6b, XK_KP_Add}, {0x6d, XK_KP_Subtract}, {0x6e, XK_KP_Decimal},
    {0x6f, XK_KP_Divide}, {0x90, XK_Num_Lock}, {0x91, XK_Scroll_Lock},
    {0xad, XF86XK_AudioMute}, {0xae, XF86XK_AudioLowerVolume}, {0xaf, XF86XK_AudioRaiseVolume},
    {0xb0, XF86XK_AudioNext}, {0xb1, XF86XK_AudioPrev}, {0xb2, XF86XK_AudioStop},
    {0xb3, XF86XK_AudioPlay},
};

unsigned long key_report_keysym(const key_report* report)
{
    uint32_t key_code = report->key_code;
    // Key codes 'A' to 'Z' and '0' to '9' win over the name. For example, key code 0x41 gives XK_a
    // whatever code says.
    if (key_code >= 'A' && key_code <= 'Z')
        return XK_a + (key_code - 'A');
    if (key_code >= '0' && key_code <= '9')
        return XK_0 + (key_code - '0');
    // An empty code matches no table entry and no numbered pattern, so such a report falls through
    // to the key-code ranges.
    for (const named_key& key : named_keys)
        if (strcmp(report->code, key.code) == 0)
            return key.keysym;
    unsigned long numbered = numbered_keysym(report->code);
    if (numbered != NoSymbol)
        return numbered;
    // Numpad digits and the 24 function keys are matched by offset: key code 0x7B gives XK_F1 +
    // 11, which is F12.
    if (key_code >= 0x60 && key_code <= 0x69)
        return XK_KP_0 + (key_code - 0x60);
    if (key_code >= 0x70 && key_code <= 0x87)
        return XK_F1 + (key_code - 0x70);
    for (const coded_key& key : coded_keys)
        if (key.key_code == key_code)
            return key.keysym;
    return NoSymbol;
}
