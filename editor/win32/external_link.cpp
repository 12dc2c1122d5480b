/*
 * Opens a web or mail address in the user's default handler by building a quoted rundll32 command
 * line and starting it with CreateProcessW. Addresses that fail the scheme check or the character
 * scan are dropped first, and the call waits for the started process to end.
 */
#include "external_link.h"

#include <cstdlib>
#include <cwchar>
#include <windows.h>

static int has_scheme(const wchar_t* uri, const wchar_t* scheme)
{
    size_t n = wcslen(scheme);
    return _wcsnicmp(uri, scheme, n) == 0;
}

// A double quote would end the quoted argument; control characters have no
// place in an address and may be read as separators.
static int is_safe_on_command_line(const wchar_t* uri)
{
    for (const wchar_t* c = uri; *c; ++c)
        if (*c == L'"' || *c < 0x20 || (*c >= 0x7F && *c <= 0x9F))
            return 0;
    return 1;
}

static int may_open(const wchar_t* uri)
{
    // The scheme match ignores case, so "HTTPS:" and "MailTo:" are let through as well.
    if (!has_scheme(uri, L"http:") && !has_scheme(uri, L"https:") && !has_scheme(uri, L"mailto:"))
        return 0;
    return is_safe_on_command_line(uri);
}

void open_link_externally(const wchar_t* uri)
{
    if (!uri || !may_open(uri))
        return;
    static const wchar_t prefix[] = L"rundll32 url.dll,FileProtocolHandler ";
    size_t length = wcslen(uri);
    // Size in bytes: 2*length for the address, 74 for the 37-character prefix, 4 for the two
    // quotes and 2 for the terminating NUL, which gives exactly 80.
    wchar_t* command = (wchar_t*)malloc(2 * length + 80);
    if (!command)
        return;
    wcscpy(command, prefix);
    wcscat(command, L"\"");
    wcscat(command, uri);
    wcscat(command, L"\"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command-line argument, so it gets this heap buffer rather
    // than a string literal.
    if (CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    free(command);
}
