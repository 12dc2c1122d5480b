#include "page_post.h"

#include <cstdlib>
#include <cwchar>

#include "editor.h"
#include "float_bits.h"
#include "hex_text.h"
#include "webview2.h"

// Without a control or its core view nothing is sent.
static void post_string(editor* e, const wchar_t* text)
{
    if (!e->controller)
        return;
    ICoreWebView2* webview = nullptr;
    if (FAILED(e->controller->get_CoreWebView2(&webview)) || !webview)
        return;
    webview->PostWebMessageAsString(text);
    webview->Release();
}

void page_post_value(editor* e, uint32_t index, float value)
{
    wchar_t text[20];
    text[0] = L's';
    text[1] = L' ';
    put_hex(text + 2, index, 8, hex_lower);
    text[10] = L' ';
    put_hex(text + 11, bits_of(value), 8, hex_lower);
    text[19] = 0;
    post_string(e, text);
}

void page_post_text(editor* e, const char* text)
{
    if (!text)
        return;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 0)
        return;
    wchar_t* message = (wchar_t*)malloc((size_t)units * sizeof(wchar_t) + 4);
    if (!message)
        return;
    message[0] = L'm';
    message[1] = L' ';
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, message + 2, units);
    post_string(e, message);
    free(message);
}
