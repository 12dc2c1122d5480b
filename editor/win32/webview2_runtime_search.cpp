/*
 * Decides, from texts already read off the system, which runtime folders are worth loading, and
 * builds the library path inside a folder. webview2_runtime_candidates puts an absolute
 * fixed-version folder first, then each registered folder, in table order, whose last component
 * passes webview2_runtime_version_accepted. Candidates borrow the readings' pointers, so the
 * readings must outlive them.
 */
#include "webview2_runtime_search.h"

#include <cstdlib>
#include <cwchar>

#define CLIENT_STATE L"Software\\Microsoft\\EdgeUpdate\\ClientState\\"
#define STABLE CLIENT_STATE L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
#define BETA CLIENT_STATE L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
#define DEV CLIENT_STATE L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"
#define CANARY CLIENT_STATE L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"

const webview2_registry_place webview2_registry_places[webview2_registry_place_count] = {
    {HKEY_LOCAL_MACHINE, STABLE}, {HKEY_CURRENT_USER, STABLE},
    {HKEY_LOCAL_MACHINE, BETA},   {HKEY_CURRENT_USER, BETA},
    {HKEY_LOCAL_MACHINE, DEV},    {HKEY_CURRENT_USER, DEV},
    {HKEY_LOCAL_MACHINE, CANARY}, {HKEY_CURRENT_USER, CANARY},
};

static int is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The folder's length without its trailing separators.
static size_t trimmed_length(const wchar_t* folder)
{
    size_t length = wcslen(folder);
    while (length > 0 && is_separator(folder[length - 1]))
        --length;
    return length;
}

// A drive's root or below ("C:\..."), or a network path ("\\server\...").
static int is_absolute(const wchar_t* folder)
{
    // Short-circuiting never reads past the terminator: an empty or one-letter text fails before
    // folder[2] is looked at.
    if (is_separator(folder[0]) && is_separator(folder[1]))
        return 1;
    wchar_t drive = folder[0];
    return ((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) && folder[1] == L':' &&
           is_separator(folder[2]);
}

int webview2_runtime_version_accepted(const wchar_t* folder)
{
    static const unsigned long minimum[4] = {86, 0, 616, 0};
    size_t end = trimmed_length(folder);
    size_t start = end;
    while (start > 0 && !is_separator(folder[start - 1]))
        --start;
    // Four parts of one to nine digits each: longer ones are not versions.
    unsigned long parts[4];
    size_t at = start;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at == end || folder[at] != L'.')
                return 0;
            ++at;
        }
        size_t digits = 0;
        unsigned long value = 0;
        // Reading stops at a tenth digit, so an overlong part is rejected below; nine digits
        // always fit an unsigned long.
        while (at < end && folder[at] >= L'0' && folder[at] <= L'9' && digits < 10) {
            value = value * 10 + (unsigned long)(folder[at] - L'0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 9)
            return 0;
        parts[part] = value;
    }
    // Anything after the fourth part, such as 86.0.616.0.1, rejects the folder.
    if (at != end)
        return 0;
    for (int part = 0; part < 4; ++part) {
        if (parts[part] != minimum[part])
            return parts[part] > minimum[part];
    }
    return 1;
}

int webview2_runtime_candidates(const webview2_runtime_readings* readings,
                                webview2_runtime_candidate out[webview2_runtime_candidate_max])
{
    int count = 0;
    const wchar_t* fixed = readings->fixed_version_folder;
    // A relative fixed-version folder is skipped.
    if (fixed && is_absolute(fixed))
        out[count++] = {fixed, webview2_runtime_fixed_version};
    for (int i = 0; i < webview2_registry_place_count; ++i) {
        const wchar_t* folder = readings->registered[i];
        if (folder && webview2_runtime_version_accepted(folder))
            out[count++] = {folder, webview2_runtime_installed};
    }
    return count;
}

wchar_t* webview2_runtime_library_path(const wchar_t* folder)
{
    static const wchar_t tail[] = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    size_t length = trimmed_length(folder);
    size_t tail_length = sizeof tail / sizeof tail[0];  // with its terminator
    wchar_t* path = (wchar_t*)malloc((length + tail_length) * sizeof(wchar_t));
    if (!path)
        return nullptr;
    wmemcpy(path, folder, length);
    wmemcpy(path + length, tail, tail_length);
    return path;
}
