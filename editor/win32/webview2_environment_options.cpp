/*
 * Implements the environment-options COM object by hand. Each string option is a task-memory copy
 * that the object owns and frees in its destructor; getters hand the caller a fresh copy, and
 * setters replace the stored one. Reference counting starts at one for the creator, and the last
 * Release deletes the object. Every string passes through task_memory_copy.
 */
#include "webview2_environment_options.h"

#include <cstring>
#include <cwchar>

LPWSTR task_memory_copy(LPCWSTR text)
{
    // The size counts the terminator, so memcpy copies it too: three characters take (3 + 1) * 2 =
    // 8 bytes with the two-byte wchar_t of Windows.
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    LPWSTR copy = (LPWSTR)CoTaskMemAlloc(bytes);
    if (copy)
        memcpy(copy, text, bytes);
    return copy;
}

// Arguments and language start unset (null). The target version starts as a copy of the fixed
// string, and single sign-on starts off.
WebView2EnvironmentOptions::WebView2EnvironmentOptions()
    : additional_browser_arguments(nullptr),
      language(nullptr),
      target_compatible_browser_version(task_memory_copy(L"131.0.2903.40")),
      allow_single_sign_on(FALSE),
      ref_count(1)
{
}

WebView2EnvironmentOptions::~WebView2EnvironmentOptions()
{
    CoTaskMemFree(additional_browser_arguments);
    CoTaskMemFree(language);
    CoTaskMemFree(target_compatible_browser_version);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    // With a single base interface, IUnknown and the options interface share one pointer, and each
    // pointer handed out adds one reference.
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WebView2EnvironmentOptions::AddRef()
{
    return ++ref_count;
}

ULONG STDMETHODCALLTYPE WebView2EnvironmentOptions::Release()
{
    // The decremented value is kept in a local, so the return reads no member after delete.
    ULONG count = --ref_count;
    if (count == 0)
        delete this;
    return count;
}

// A failed copy reports E_OUTOFMEMORY: the task allocator sets no last
// error, so a code made from it could read as success.
static HRESULT get_string(LPCWSTR stored, LPWSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    // An unset option is reported as S_OK with a null value, not as an empty string.
    if (!stored)
        return S_OK;
    *value = task_memory_copy(stored);
    return *value ? S_OK : E_OUTOFMEMORY;
}

static HRESULT put_string(LPWSTR* stored, LPCWSTR value)
{
    // The old value is freed first. A null value clears the option, and a failed copy leaves it
    // unset while returning E_OUTOFMEMORY.
    CoTaskMemFree(*stored);
    *stored = nullptr;
    if (!value)
        return S_OK;
    *stored = task_memory_copy(value);
    return *stored ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value)
{
    return get_string(additional_browser_arguments, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value)
{
    return put_string(&additional_browser_arguments, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::get_Language(LPWSTR* value)
{
    return get_string(language, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::put_Language(LPCWSTR value)
{
    return put_string(&language, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value)
{
    return get_string(target_compatible_browser_version, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value)
{
    return put_string(&target_compatible_browser_version, value);
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow)
{
    if (!allow)
        return E_POINTER;
    *allow = allow_single_sign_on;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow)
{
    allow_single_sign_on = allow;
    return S_OK;
}
