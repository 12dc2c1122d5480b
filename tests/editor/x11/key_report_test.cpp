// The page's "k" reports as the helper reads them, and the X keys they name.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <string>

#include "key_report.h"

namespace {

// Each text follows the page's form: k, then d for a press or u for a release, then the key code
// and modifiers in hex, then the code, which may be empty or absent. For example, "1f" reads as
// 0x1f, and a modifier of 2 equals key_report_ctrl.
TEST(key_report, reads_the_reports_the_page_writes)
{
    struct {
        const char* text;
        bool press;
        uint32_t key_code;
        uint32_t modifiers;
        const char* code;
    } cases[] = {
        {"k d 20 0 Space", true, 0x20, 0, "Space"},
        {"k u 53 2 KeyS", false, 0x53, key_report_ctrl, "KeyS"},
        {"k d 41 1f KeyA", true, 0x41, 0x1f, "KeyA"},
        {"k d e5 0 ", true, 0xe5, 0, ""},
        {"k u e5 0", false, 0xe5, 0, ""},
        {"k d ffffffff 0 F24", true, 0xffffffff, 0, "F24"},
    };
    for (const auto& c : cases) {
        // Zeroed first, so a field the parser leaves alone reads as zero rather than the previous
        // case's value.
        key_report report = {};
        ASSERT_TRUE(key_report_parse(c.text, &report)) << c.text;
        EXPECT_EQ(report.press, c.press) << c.text;
        EXPECT_EQ(report.key_code, c.key_code) << c.text;
        EXPECT_EQ(report.modifiers, c.modifiers) << c.text;
        EXPECT_STREQ(report.code, c.code) << c.text;
    }
}

TEST(key_report, refuses_what_the_page_never_writes)
{
    // A code of 32 letters is refused, so codes must be shorter than that.
    std::string long_code = "k d 20 0 " + std::string(32, 'A');
    // Among those refused are upper-case hex digits, a doubled space, a key code longer than eight
    // hex digits, a code holding é or a hyphen, and a report that is not "k".
    const char* refused[] = {
        "",
        "k",
        "k ",
        "k d",
        "k d 20",
        "k x 20 0 Space",
        "kd 20 0 Space",
        "k d  20 0 Space",
        "k d zz 0 Space",
        "k d 4A 0 KeyJ",
        "k d 123456789 0 KeyA",
        "k d 20 0 Space Space",
        "k d 20 0 Spa\xc3\xa9",
        "k d 20 0 Key-A",
        long_code.c_str(),
        "s 0 42480000",
    };
    for (const char* text : refused) {
        key_report report = {};
        EXPECT_FALSE(key_report_parse(text, &report)) << text;
    }
}

// Letter keys go by the key code, which is the letter the layout types, so 0x51 with KeyA yields
// XK_q. Other keys go by their code, or by the key code when the code is empty, so 0x70 yields
// XK_F1. Names past F24, F0 and unknown keys yield NoSymbol.
TEST(key_report, names_the_x_key_by_layout_letter_then_physical_key_then_key_code)
{
    struct {
        uint32_t key_code;
        const char* code;
        unsigned long keysym;
    } cases[] = {
        {0x20, "Space", XK_space},
        {0x53, "KeyS", XK_s},
        {0x51, "KeyA", XK_q},  // an AZERTY Q: the letter the layout types
        {0x31, "Digit1", XK_1},
        {0x61, "Numpad1", XK_KP_1},
        {0x6b, "NumpadAdd", XK_KP_Add},
        {0x74, "F5", XK_F5},
        {0, "F12", XK_F12},
        {0, "F24", XK_F24},
        {0x70, "", XK_F1},
        {0x20, "", XK_space},
        {0x0d, "NumpadEnter", XK_KP_Enter},
        {0x25, "ArrowLeft", XK_Left},
        {0x11, "ControlLeft", XK_Control_L},
        {0x12, "AltRight", XK_Alt_R},
        {0x5b, "MetaLeft", XK_Super_L},
        {0xbd, "Minus", XK_minus},
        {0xb3, "MediaPlayPause", XF86XK_AudioPlay},
        {0xb3, "", XF86XK_AudioPlay},
        {0xe5, "", NoSymbol},
        {0, "F25", NoSymbol},
        {0, "F0", NoSymbol},
        {0, "Unidentified", NoSymbol},
    };
    for (const auto& c : cases) {
        // The fields are, in order, press, key_code, modifiers and code. snprintf fills code and
        // cuts it to the array's size.
        key_report report = {true, c.key_code, 0, {}};
        snprintf(report.code, sizeof report.code, "%s", c.code);
        EXPECT_EQ(key_report_keysym(&report), c.keysym) << std::hex << c.key_code << " " << c.code;
    }
}

}  // namespace
