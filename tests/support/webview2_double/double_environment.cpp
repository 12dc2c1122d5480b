// The environment: it creates one controller, asynchronously, and reports
// its browser's exit to the one handler registered for it.
#include <stdlib.h>
#include <string.h>

#include "double_internal.h"

// Destroys the instance's task window and unregisters the window class when no task window is
// left.
void double_instance_window_gone(double_instance* instance);

// Any handler still registered is let go with the environment, as the runtime does.
static void drop_browser_exit_handler(double_instance* instance)
{
    // Clearing the pointer and the count together makes a repeated call harmless and keeps the
    // view's count in step with the reference held.
    if (instance->browser_exit_handler) {
        client_release(instance->browser_exit_handler);
        instance->browser_exit_handler = NULL;
        instance->view.browser_exit_handlers = 0;
    }
}

static void destroy_environment(double_object* self)
{
    // Clearing instance->environment makes any later browser-exit report return S_FALSE rather
    // than use the freed object.
    drop_browser_exit_handler(self->instance);
    self->instance->environment = NULL;
    double_instance_window_gone(self->instance);
    free(self);
}

static HRESULT STDMETHODCALLTYPE environment_query_interface(double_object* self, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    // Environment5, which carries the browser-exit events, is offered only when the instance was
    // created with newer interfaces.
    bool newer = self->instance->newer_interfaces && IsEqualIID(iid, *double_iid("Environment5"));
    if (IsEqualIID(iid, *double_iid("IUnknown")) || IsEqualIID(iid, *double_iid("Environment")) || newer) {
        InterlockedIncrement(&self->refs);
        *out = self;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE environment_create_controller_slot(double_object* self, HWND parent, void* handler)
{
    double_instance* instance = self->instance;
    if (!handler)
        return E_POINTER;
    // The parent's visibility and rectangle are recorded before the failure check, so the test can
    // inspect them even when creation is made to fail.
    instance->view.parent = parent;
    instance->view.parent_visible_at_creation = IsWindowVisible(parent) ? 1 : 0;
    GetWindowRect(parent, &instance->view.parent_rect_at_creation);
    if (double_is(wv2_fail_create_controller, instance))
        return E_FAIL;
    // The pending creation keeps the environment, as the runtime does.
    InterlockedIncrement(&self->refs);
    client_add_ref(handler);
    // When the task cannot be posted, both references taken for it are given back before E_FAIL is
    // returned.
    if (!double_post_task(instance, task_controller_completed, handler, NULL, NULL, NULL, NULL)) {
        client_release(handler);
        double_object_release(self);
        return E_FAIL;
    }
    return S_OK;
}

// Only one exit handler can be registered, so one fixed token is enough to identify it.
static const LONGLONG browser_exit_token = 0x5EB;

static HRESULT STDMETHODCALLTYPE environment_add_browser_exited_slot(double_object* self, void* handler,
                                                                    LONGLONG* token)
{
    double_instance* instance = self->instance;
    if (!handler || !token)
        return E_POINTER;
    if (instance->browser_exit_handler)
        return E_UNEXPECTED;  // the editor registers one handler, once
    client_add_ref(handler);
    instance->browser_exit_handler = handler;
    instance->view.browser_exit_handlers = 1;
    *token = browser_exit_token;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE environment_remove_browser_exited_slot(double_object* self, LONGLONG token)
{
    // Removal succeeds only with the issued token while a handler is registered; anything else
    // gives E_INVALIDARG.
    if (token != browser_exit_token || !self->instance->browser_exit_handler)
        return E_INVALIDARG;
    drop_browser_exit_handler(self->instance);
    return S_OK;
}

// On the UI thread, from the double's window.
HRESULT double_report_browser_exit(double_instance* instance)
{
    // Returns S_FALSE when nothing is registered or the environment is gone. Otherwise the handler
    // gets the environment as sender and null arguments.
    if (!instance->browser_exit_handler || !instance->environment)
        return S_FALSE;
    instance->view.browser_exits_reported++;
    return client_invoke(instance->browser_exit_handler, instance->environment, NULL);
}

// The initial reference belongs to run_task, which releases it after the completion handler
// returns. From then on, instance->environment lives only as long as the editor's references.
double_object* double_environment_create(double_instance* instance)
{
    static void** table;
    if (!table) {
        table = double_table(environment_slots);
        table[slot_query_interface] = (void*)environment_query_interface;
        table[environment_create_controller] = (void*)environment_create_controller_slot;
        table[environment5_add_browser_process_exited] = (void*)environment_add_browser_exited_slot;
        table[environment5_remove_browser_process_exited] = (void*)environment_remove_browser_exited_slot;
    }
    double_object* environment = (double_object*)calloc(1, sizeof *environment);
    double_object_init(environment, table, "ICoreWebView2Environment", instance, destroy_environment);
    instance->environment = environment;
    return environment;
}
