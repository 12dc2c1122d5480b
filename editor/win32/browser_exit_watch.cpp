/*
 * Implements the browser-process-exited handler as a C-style COM object: a table of four functions
 * over the browser_exit_watch record, counted with interlocked operations so that the runtime's
 * references and the caller's can be dropped in any order. Attach registers the watch on the
 * environment's newer interface, wait pumps the UI thread's messages until the runtime's callback
 * sets the flag, and release unregisters the watch and drops the creator's reference.
 */
#include "browser_exit_watch.h"

#include <cstdlib>

static browser_exit_watch* watch_of(ICoreWebView2BrowserProcessExitedEventHandler* face)
{
    // The handler is the record's first member, so its address is the record's.
    return (browser_exit_watch*)face;
}

static ULONG STDMETHODCALLTYPE watch_add_ref(ICoreWebView2BrowserProcessExitedEventHandler* self)
{
    return (ULONG)InterlockedIncrement(&watch_of(self)->ref_count);
}

static ULONG STDMETHODCALLTYPE watch_release(ICoreWebView2BrowserProcessExitedEventHandler* self)
{
    LONG count = InterlockedDecrement(&watch_of(self)->ref_count);
    // Whoever drops the last reference frees the record.
    if (count == 0)
        free(watch_of(self));
    return (ULONG)count;
}

static HRESULT STDMETHODCALLTYPE watch_query_interface(ICoreWebView2BrowserProcessExitedEventHandler* self,
                                                       REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_ICoreWebView2BrowserProcessExitedEventHandler)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = self;
    watch_add_ref(self);
    return S_OK;
}

// UI thread, from its message loop.  A normal exit and a failed browser
// alike leave the folder free.
static HRESULT STDMETHODCALLTYPE watch_invoke(ICoreWebView2BrowserProcessExitedEventHandler* self,
                                              ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*)
{
    InterlockedExchange(&watch_of(self)->exited, 1);
    return S_OK;
}

static const ICoreWebView2BrowserProcessExitedEventHandlerVtbl watch_table = {
    watch_query_interface, watch_add_ref, watch_release, watch_invoke,
};

browser_exit_watch* browser_exit_watch_create(void)
{
    browser_exit_watch* w = (browser_exit_watch*)calloc(1, sizeof(browser_exit_watch));
    if (!w)
        return nullptr;
    w->handler.table = &watch_table;
    w->ref_count = 1;
    return w;
}

void browser_exit_watch_attach(browser_exit_watch* w, ICoreWebView2Environment* environment)
{
    // A second attach leaves the first registration as it is.
    if (w->environment)
        return;
    ICoreWebView2Environment5* environment5 = nullptr;
    if (FAILED(environment->QueryInterface(IID_ICoreWebView2Environment5, (void**)&environment5)) ||
        !environment5)
        return;
    if (FAILED(environment5->add_BrowserProcessExited(&w->handler, &w->token))) {
        environment5->Release();
        return;
    }
    w->environment = environment5;
}

int browser_exit_watch_wait(browser_exit_watch* w, DWORD timeout_ms)
{
    if (!w->environment)
        return 0;
    DWORD start = GetTickCount();
    while (!w->exited) {
        // Unsigned subtraction keeps elapsed correct across the tick counter's wrap.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout_ms)
            return 0;
        // Wakes on any queued input or when the remaining time runs out, whichever comes first.
        MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // The editor is closing: a quit or a command met here has nothing
        // left to act on, and the report arrives as an ordinary message.
        MSG msg;
        // Checking exited between messages ends the loop as soon as the report has been
        // dispatched.
        while (!w->exited && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 1;
}

void browser_exit_watch_release(browser_exit_watch* w)
{
    if (w->environment) {
        w->environment->remove_BrowserProcessExited(w->token);
        w->environment->Release();
        w->environment = nullptr;
    }
    // The runtime may still hold references, and the record lives until those are released too.
    watch_release(&w->handler);
}
