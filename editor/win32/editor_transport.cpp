// Windows' transport: page messages posted to the WebView2 control as
// strings, on the UI thread that owns it.
#include "editor_transport.h"

#include <cstdlib>
#include <cstring>

#include "editor_platform.h"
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

void editor_transport_send(editor* e, const char* prefix, const char* text)
{
    size_t prefix_units = strlen(prefix);
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 0)
        return;
    // A value's message fits on the stack; only text takes the heap.
    wchar_t short_message[32];
    size_t length = prefix_units + (size_t)units;
    wchar_t* message = length <= 32 ? short_message : (wchar_t*)malloc(length * sizeof(wchar_t));
    if (!message)
        return;
    for (size_t i = 0; i < prefix_units; ++i)
        message[i] = (wchar_t)(unsigned char)prefix[i];
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, message + prefix_units, units);
    post_string(e, message);
    if (message != short_message)
        free(message);
}
