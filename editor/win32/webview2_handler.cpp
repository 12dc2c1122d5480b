/*
 * One reference-counted object completes both the environment and the controller creation, then
 * handles the page's messages, navigations and new-window requests. Control runs from the
 * environment Invoke to CreateCoreWebView2Controller, then the controller Invoke, configure and
 * Navigate. Any failure along that chain posts a ready value of 0, and a stored controller posts
 * 1. After that, page text is converted to UTF-8 for page_dispatch, and navigation events keep the
 * control on file: addresses.
 */
#include "webview2_handler.h"

#include <cstdlib>
#include <cwchar>

#include "browser_exit_watch.h"
#include "editor_platform.h"
#include "external_link.h"
#include "page_dispatch.h"
#include "webview2_environment_options.h"

WebView2Handler::WebView2Handler(editor* owner_editor, const wchar_t* path)
    : ref_count(1), owner(owner_editor), page_path(path ? task_memory_copy(path) : nullptr)
{
}

WebView2Handler::~WebView2Handler()
{
    CoTaskMemFree(page_path);
}

HRESULT STDMETHODCALLTYPE WebView2Handler::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    // All five interfaces share one ref_count, so a pointer to any of them holds the same object
    // alive.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler))
        *out = static_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(this);
    else if (IsEqualIID(iid, IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler))
        *out = static_cast<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*>(this);
    else if (IsEqualIID(iid, IID_ICoreWebView2WebMessageReceivedEventHandler))
        *out = static_cast<ICoreWebView2WebMessageReceivedEventHandler*>(this);
    else if (IsEqualIID(iid, IID_ICoreWebView2NavigationStartingEventHandler))
        *out = static_cast<ICoreWebView2NavigationStartingEventHandler*>(this);
    else if (IsEqualIID(iid, IID_ICoreWebView2NewWindowRequestedEventHandler))
        *out = static_cast<ICoreWebView2NewWindowRequestedEventHandler*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE WebView2Handler::AddRef()
{
    return ++ref_count;
}

ULONG STDMETHODCALLTYPE WebView2Handler::Release()
{
    ULONG count = --ref_count;
    if (count == 0)
        delete this;
    return count;
}

void WebView2Handler::report_ready(int ready)
{
    // wParam is normalized, so any nonzero ready value posts 1.
    PostMessageW(owner->view_window, EDITOR_MSG_READY, ready ? 1 : 0, 0);
}

HRESULT STDMETHODCALLTYPE WebView2Handler::Invoke(HRESULT result, ICoreWebView2Environment* environment)
{
    if (FAILED(result) || !environment) {
        report_ready(0);
        // A success code that arrives with a null environment is turned into E_POINTER, so the
        // result still reads as failure.
        return FAILED(result) ? result : E_POINTER;
    }
    // Watched from the start, so that no exit of the browser goes unseen.
    if (owner->browser_exit)
        browser_exit_watch_attach(owner->browser_exit, environment);
    // The same object is passed as the controller handler, so the chain continues in the
    // controller Invoke below.
    HRESULT hr = environment->CreateCoreWebView2Controller(
        owner->view_window, static_cast<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*>(this));
    if (FAILED(hr))
        report_ready(0);
    return hr;
}

// The page's settings are a plug-in's, not a browser's: no menus, tools,
// zoom, dialogs, autofill or gestures.  Only the calls after the optional
// ones must succeed.
HRESULT WebView2Handler::configure(ICoreWebView2Controller* controller, ICoreWebView2* webview,
                              ICoreWebView2Settings* settings)
{
    // The results of these puts are ignored, and a setting that fails keeps the runtime's default.
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreDefaultScriptDialogsEnabled(FALSE);

    ICoreWebView2Settings3* settings3 = nullptr;
    // Each newer settings interface is used only when QueryInterface returns it, and it is
    // released right after its puts.
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings3, (void**)&settings3)) && settings3) {
        settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
        settings3->Release();
    }
    ICoreWebView2Settings4* settings4 = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings4, (void**)&settings4)) && settings4) {
        settings4->put_IsPasswordAutosaveEnabled(FALSE);
        settings4->put_IsGeneralAutofillEnabled(FALSE);
        settings4->Release();
    }
    ICoreWebView2Settings5* settings5 = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings5, (void**)&settings5)) && settings5) {
        settings5->put_IsPinchZoomEnabled(FALSE);
        settings5->Release();
    }
    ICoreWebView2Settings6* settings6 = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings6, (void**)&settings6)) && settings6) {
        settings6->put_IsSwipeNavigationEnabled(FALSE);
        settings6->Release();
    }
    ICoreWebView2Controller4* controller4 = nullptr;
    if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller4, (void**)&controller4)) && controller4) {
        controller4->put_AllowExternalDrop(FALSE);
        controller4->Release();
    }

    // The result is compared with S_OK rather than tested with FAILED, so any other success code
    // also counts as failure.
    if (settings->put_IsScriptEnabled(TRUE) != S_OK)
        return E_FAIL;
    if (FAILED(settings->put_AreHostObjectsAllowed(TRUE)))
        return E_FAIL;
    RECT bounds;
    // The first bounds are the view window's client rectangle at this moment.
    if (!GetClientRect(owner->view_window, &bounds) || FAILED(controller->put_Bounds(bounds)))
        return E_FAIL;
    // The registrations last until the control is closed; their tokens are not needed.
    EventRegistrationToken token;
    if (FAILED(webview->add_WebMessageReceived(static_cast<ICoreWebView2WebMessageReceivedEventHandler*>(this), &token)))
        return E_FAIL;
    if (FAILED(webview->add_NavigationStarting(static_cast<ICoreWebView2NavigationStartingEventHandler*>(this), &token)))
        return E_FAIL;
    if (FAILED(webview->add_NewWindowRequested(static_cast<ICoreWebView2NewWindowRequestedEventHandler*>(this), &token)))
        return E_FAIL;
    // Navigate runs after NavigationStarting is registered, so even the first page load passes
    // through is_local.
    if (!page_path || FAILED(webview->Navigate(page_path)))
        return E_FAIL;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WebView2Handler::Invoke(HRESULT result, ICoreWebView2Controller* controller)
{
    if (FAILED(result) || !controller) {
        report_ready(0);
        return FAILED(result) ? result : E_POINTER;
    }
    ICoreWebView2* webview = nullptr;
    ICoreWebView2Settings* settings = nullptr;
    HRESULT hr = E_FAIL;
    // Through the short-circuit chain, configure runs only with both pointers present. Both are
    // released below on every path, because configure keeps neither.
    if (SUCCEEDED(controller->get_CoreWebView2(&webview)) && webview &&
        SUCCEEDED(webview->get_Settings(&settings)) && settings)
        hr = configure(controller, webview, settings);
    if (settings)
        settings->Release();
    if (webview)
        webview->Release();
    if (FAILED(hr)) {
        // A registered handler's events are not wanted: closing the control drops them.
        if (webview)
            controller->Close();
        report_ready(0);
        return E_FAIL;
    }
    // The controller argument is borrowed from the callback, so the owner takes its own reference,
    // dropped in webview2_stop.
    controller->AddRef();
    owner->controller = controller;
    report_ready(1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WebView2Handler::Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args)
{
    LPWSTR text = nullptr;
    // On a failed call or null text, the event ends without dispatch.
    HRESULT hr = args->TryGetWebMessageAsString(&text);
    if (FAILED(hr) || !text) {
        CoTaskMemFree(text);
        return FAILED(hr) ? hr : E_POINTER;
    }
    // A length of -1 includes the terminator in the count: L"ab" needs 3 bytes.
    // WC_ERR_INVALID_CHARS makes invalid UTF-16, such as a lone surrogate, return 0, which becomes
    // an HRESULT from the last error.
    int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        hr = HRESULT_FROM_WIN32(GetLastError());
        CoTaskMemFree(text);
        return hr;
    }
    // The dispatcher reads the text before anything it calls can wait, so a
    // page message dispatched meanwhile may reuse the buffer.
    char* utf8 = (size_t)bytes <= sizeof conversion_buffer ? conversion_buffer : (char*)malloc((size_t)bytes);
    // Only the malloc path can be null, for a text longer than the 1024-byte buffer.
    if (!utf8) {
        CoTaskMemFree(text);
        return E_OUTOFMEMORY;
    }
    // The same text and the measured size are used, so this call fills exactly bytes bytes.
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8, bytes, nullptr, nullptr);
    page_dispatch(owner, &owner->page_callbacks, utf8);
    if (utf8 != conversion_buffer)
        free(utf8);
    CoTaskMemFree(text);
    return S_OK;
}

static int is_local(LPCWSTR uri)
{
    return wcsncmp(uri, L"file:", 5) == 0;
}

HRESULT STDMETHODCALLTYPE WebView2Handler::Invoke(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args)
{
    LPWSTR uri = nullptr;
    HRESULT hr = args->get_Uri(&uri);
    if (FAILED(hr))
        return hr;
    // Only local files are shown here; every other address leaves for the browser, or nowhere.
    if (!uri || !is_local(uri)) {
        // A null address is cancelled as well, so nothing unknown loads in the control.
        args->put_Cancel(TRUE);
        open_link_externally(uri);
    }
    // Once get_Uri has succeeded, the address is freed on both paths.
    CoTaskMemFree(uri);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WebView2Handler::Invoke(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args)
{
    LPWSTR uri = nullptr;
    HRESULT hr = args->get_Uri(&uri);
    if (FAILED(hr))
        return hr;
    if (!uri || !is_local(uri)) {
        // Marking the request handled without supplying a window means no new window opens. A
        // local address is left unhandled, for the runtime to deal with.
        args->put_Handled(TRUE);
        open_link_externally(uri);
    }
    CoTaskMemFree(uri);
    return S_OK;
}
