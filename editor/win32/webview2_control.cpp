#include "webview2_control.h"

#include <new>

#include "browser_exit_watch.h"
#include "editor_platform.h"
#include "editor_startup.h"
#include "webview2_environment_options.h"
#include "webview2_handler.h"

// How long a closing editor waits for its browser to exit.  Browsers take a
// moment; one that takes longer leaves the folder to the next editor's sweep.
static const DWORD browser_exit_wait_ms = 3000;

int webview2_start(editor* e, webview2_session* session, const editor_startup* startup)
{
    if (!e->user_data.folder)
        return -1;
    session->options = new (std::nothrow) WebView2EnvironmentOptions();
    session->handler = new (std::nothrow) WebView2Handler(e, startup->page_path);
    session->browser_exit = browser_exit_watch_create();
    if (!session->options || !session->handler || !session->browser_exit)
        return -1;
    e->browser_exit = session->browser_exit;
    if (FAILED(session->options->put_AdditionalBrowserArguments(L"--allow-file-access-from-files")))
        return -1;
    HRESULT hr = startup->create_environment(
        nullptr, e->user_data.folder, session->options,
        static_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(session->handler));
    return FAILED(hr) ? -1 : 0;
}

void webview2_stop(editor* e, webview2_session* session)
{
    bool closed = false;
    if (e->controller) {
        e->controller->Close();
        e->controller->Release();
        e->controller = nullptr;
        closed = true;
    }
    // Closing the last control ends the browser, which lets go of the folder
    // when its processes have exited.  A runtime without the event, or an
    // editor whose control never came, deletes at once what it can.
    bool browser_gone = true;
    if (closed && session->browser_exit) {
        if (e->view_window)
            ShowWindow(e->view_window, SW_HIDE);
        browser_gone = browser_exit_watch_wait(session->browser_exit, browser_exit_wait_ms) != 0 ||
                       !session->browser_exit->environment;
    }
    if (browser_gone)
        user_data_folder_remove(&e->user_data);
    else
        user_data_folder_leave(&e->user_data);
    if (session->browser_exit)
        browser_exit_watch_release(session->browser_exit);
    e->browser_exit = nullptr;
    if (session->handler)
        session->handler->Release();
    if (session->options)
        session->options->Release();
    session->browser_exit = nullptr;
    session->handler = nullptr;
    session->options = nullptr;
}

int webview2_show(editor* e)
{
    return SUCCEEDED(e->controller->put_IsVisible(TRUE)) ? 0 : -1;
}

void webview2_focus(editor* e)
{
    if (e->controller)
        e->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void webview2_fit_to_window(editor* e)
{
    RECT client;
    if (e->controller && GetClientRect(e->view_window, &client))
        e->controller->put_Bounds(client);
}
