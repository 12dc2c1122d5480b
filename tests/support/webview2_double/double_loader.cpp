// The double's entry point, its state, the window through which its
// completions and events reach the UI thread, and the steering table.
#include <stdlib.h>
#include <wchar.h>

#include "double_internal.h"

int double_unexpected_calls(void);
const char* double_last_unexpected_call(void);

// The private message that carries a task record to window_proc through lparam.
enum { max_instances = 1024, task_message = WM_USER + 0x51 };
static const wchar_t window_class[] = L"vmo_webview2_double";

static CRITICAL_SECTION lock;
// Instances are kept until steer_reset, including those whose creation failed, and their index is
// the view number the test uses.
static double_instance* instances[max_instances];
static int instance_count;
// Copied into each new instance; changing it does not affect instances that already exist.
static int armed_failure;
static int newer_interfaces = 1;
static LONG live_objects;
static LONG client_references;
static HINSTANCE module;
// Counts the live task windows, so the class is registered with the first window and unregistered
// with the last.
static LONG windows_alive;
// While nonzero, closing a control does not post a browser exit; steer_end_browser can still post
// one.
static int browser_exit_held;
static HANDLE control_closed;  // pulsed for every control closed; one handle for the whole run

void double_lock(void)
{
    EnterCriticalSection(&lock);
}

void double_unlock(void)
{
    LeaveCriticalSection(&lock);
}

void double_count_object(int delta)
{
    InterlockedExchangeAdd(&live_objects, delta);
}

void double_count_client_reference(int delta)
{
    InterlockedExchangeAdd(&client_references, delta);
}

int double_is(int failure, const double_instance* instance)
{
    return instance->failure == failure;
}

// The task owns its text copy. Results go back through result and flag only when done is set.
struct double_task {
    int kind;
    double_instance* instance;
    void* handler;
    wchar_t* text;
    HANDLE done;  // null: nobody waits, the task frees itself
    HRESULT* result;
    BOOL* flag;
};

// Runs on the thread that owns the instance's window, which is the thread that created the
// environment.
static void run_task(double_task* task)
{
    double_instance* instance = task->instance;
    HRESULT hr = S_OK;
    BOOL flag = FALSE;
    switch (task->kind) {
    case task_environment_completed: {
        if (double_is(wv2_fail_environment_completed, instance)) {
            // The failure arrives as the HRESULT argument with a null object, as a failed runtime
            // creation would.
            hr = client_invoke(task->handler, (void*)(intptr_t)E_FAIL, NULL);
        } else {
            double_object* environment = double_environment_create(instance);
            hr = client_invoke(task->handler, (void*)(intptr_t)S_OK, environment);
            // Drops run_task's own reference, so only the references the editor took in the
            // handler keep the environment alive.
            double_object_release(environment);
        }
        // Balances the client_add_ref taken when the creation was posted.
        client_release(task->handler);
        break;
    }
    case task_controller_completed:
        if (double_is(wv2_fail_controller_completed, instance)) {
            hr = client_invoke(task->handler, (void*)(intptr_t)E_FAIL, NULL);
            double_object_release(instance->environment);  // the creation's reference
        } else {
            double_control_create(instance);
            hr = client_invoke(task->handler, (void*)(intptr_t)S_OK, instance->controller);
            double_object_release(instance->controller);  // the creation's own reference
        }
        client_release(task->handler);
        break;
    case task_web_message_string:
    case task_web_message_json:
        hr = double_raise_message(instance, task->text, task->kind == task_web_message_json);
        break;
    case task_navigation:
        hr = double_raise_navigation(instance, task->text, &flag);
        break;
    case task_new_window:
        hr = double_raise_new_window(instance, task->text, &flag);
        break;
    case task_browser_exited:
        hr = double_report_browser_exit(instance);
        break;
    }
    // The results are written before the event is set, so the waiting thread reads final values. A
    // task without an event simply discards them.
    free(task->text);
    if (task->done) {
        if (task->result)
            *task->result = hr;
        if (task->flag)
            *task->flag = flag;
        SetEvent(task->done);
    }
    free(task);
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == task_message) {
        run_task((double_task*)lparam);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The text is copied, so the caller's buffer need not outlive the call. Returns 0 and frees the
// task when there is no window or the post fails; the caller then gives back any references it
// took for the task.
int double_post_task(double_instance* instance, int kind, void* handler, const wchar_t* text, HANDLE done,
                     HRESULT* result, BOOL* flag)
{
    double_task* task = (double_task*)calloc(1, sizeof *task);
    task->kind = kind;
    task->instance = instance;
    task->handler = handler;
    task->text = text ? _wcsdup(text) : NULL;
    task->done = done;
    task->result = result;
    task->flag = flag;
    if (!instance->window || !PostMessageW(instance->window, task_message, 0, (LPARAM)task)) {
        free(task->text);
        free(task);
        return 0;
    }
    return 1;
}

// The environment's window goes with the last environment reference.
void double_instance_window_gone(double_instance* instance)
{
    // The null check makes this safe to call twice, as from both a failed post and the
    // environment's destruction.
    if (instance->window) {
        DestroyWindow(instance->window);
        instance->window = NULL;
        if (InterlockedDecrement(&windows_alive) == 0)
            UnregisterClassW(window_class, module);
    }
}

static HWND create_task_window(void)
{
    if (InterlockedIncrement(&windows_alive) == 1) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = window_proc;
        wc.hInstance = module;
        wc.lpszClassName = window_class;
        RegisterClassExW(&wc);
    }
    // A message-only window, which is never shown. It exists to run tasks on the thread that
    // created it.
    HWND window = CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, module, NULL);
    // A failed creation undoes its count, and unregisters the class if no other window uses it.
    if (!window && InterlockedDecrement(&windows_alive) == 0)
        UnregisterClassW(window_class, module);
    return window;
}

// Copies the class name of the first window on this thread that is not the double's own, then
// stops the enumeration.
static BOOL CALLBACK find_caller_window(HWND window, LPARAM out)
{
    wchar_t name[64];
    if (GetClassNameW(window, name, 64) && wcscmp(name, window_class) != 0) {
        wcscpy((wchar_t*)out, name);
        return FALSE;
    }
    return TRUE;
}

// The editor's options, read through their getters as the runtime would.
static void read_options(double_instance* instance, void* options)
{
    typedef HRESULT(STDMETHODCALLTYPE * get_string_fn)(void*, LPWSTR*);
    typedef HRESULT(STDMETHODCALLTYPE * get_bool_fn)(void*, BOOL*);
    LPWSTR text = NULL;
    if (SUCCEEDED(((get_string_fn)client_slot(options, options_get_browser_arguments))(options, &text)) && text)
        wcsncpy(instance->view.browser_arguments, text, 255);
    CoTaskMemFree(text);
    text = NULL;
    if (SUCCEEDED(((get_string_fn)client_slot(options, options_get_language))(options, &text)))
        instance->view.language_set = text != NULL;
    CoTaskMemFree(text);
    text = NULL;
    if (SUCCEEDED(((get_string_fn)client_slot(options, options_get_target_version))(options, &text)) && text)
        wcsncpy(instance->view.target_version, text, 63);
    CoTaskMemFree(text);
    ((get_bool_fn)client_slot(options, options_get_single_sign_on))(options, &instance->view.single_sign_on);
}

// The runtime makes the user-data folder and fills it; so does the double.
static void fill_user_data_folder(const wchar_t* folder)
{
    // Creates the folder, its EBWebView subfolder and a Local State file holding "{}". A folder
    // that already exists only makes CreateDirectoryW fail, without effect.
    wchar_t path[MAX_PATH + 40];
    CreateDirectoryW(folder, NULL);
    swprintf(path, MAX_PATH + 40, L"%ls\\EBWebView", folder);
    CreateDirectoryW(path, NULL);
    swprintf(path, MAX_PATH + 40, L"%ls\\EBWebView\\Local State", folder);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, "{}", 2, &written, NULL);
        CloseHandle(file);
    }
}

// The instance is recorded under the lock before any failure can occur, so even a failed creation
// appears as a view to the test.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, void* options, void* handler)
{
    (void)browser_folder;
    if (!handler)
        return E_POINTER;
    double_lock();
    if (instance_count == max_instances) {
        double_unlock();
        return E_OUTOFMEMORY;
    }
    double_instance* instance = (double_instance*)calloc(1, sizeof *instance);
    instance->failure = armed_failure;
    instance->newer_interfaces = newer_interfaces;
    // Fills every setting with all-ones bits, so a setting the editor never writes stands apart
    // from one written as 0 or 1.
    memset(&instance->view.settings, 0xFF, sizeof instance->view.settings);
    instances[instance_count++] = instance;
    double_unlock();

    // Uses the calling thread's windows, which is the thread the editor creates the environment
    // on.
    EnumThreadWindows(GetCurrentThreadId(), find_caller_window, (LPARAM)instance->view.caller_window_class);
    if (options)
        read_options(instance, options);
    // The armed failure is checked after the options are read, so the test sees them even when
    // creation fails.
    if (double_is(wv2_fail_create_environment, instance))
        return E_FAIL;
    if (user_data_folder) {
        wcsncpy(instance->view.user_data_folder, user_data_folder, MAX_PATH - 1);
        fill_user_data_folder(user_data_folder);
    }
    // The window belongs to this thread, so every completion and event of this instance later runs
    // on it.
    instance->window = create_task_window();
    client_add_ref(handler);
    if (!double_post_task(instance, task_environment_completed, handler, NULL, NULL, NULL, NULL)) {
        client_release(handler);
        double_instance_window_gone(instance);
        return E_FAIL;
    }
    return S_OK;
}

// control_closed is an auto-reset event, so each close wakes at most one waiter, which then checks
// its own view.
void double_control_closed(double_instance* instance)
{
    if (!browser_exit_held)
        double_post_task(instance, task_browser_exited, NULL, NULL, NULL, NULL, NULL);
    SetEvent(control_closed);
}

static void steer_hold_browser_exit(int held)
{
    browser_exit_held = held;
}

// Frees every instance and its sent strings, and restores the steering defaults. The live object
// and client reference counters are not reset.
static void steer_reset(void)
{
    double_lock();
    for (int i = 0; i < instance_count; ++i) {
        for (int n = 0; n < instances[i]->sent_count; ++n)
            free(instances[i]->sent[n]);
        free(instances[i]->sent);
        free(instances[i]);
        instances[i] = NULL;
    }
    instance_count = 0;
    armed_failure = wv2_fail_nothing;
    newer_interfaces = 1;
    browser_exit_held = 0;
    double_unlock();
}

static void steer_fail_at(int failure)
{
    armed_failure = failure;
}

static void steer_offer_newer_interfaces(int offered)
{
    newer_interfaces = offered;
}

static int steer_view_count(void)
{
    return instance_count;
}

static double_instance* instance_at(int index)
{
    return index >= 0 && index < instance_count ? instances[index] : NULL;
}

// Searches from the newest view, so when views 0 and 2 share a parent window, 2 is returned.
static int steer_find_view(HWND view_window)
{
    for (int i = instance_count - 1; i >= 0; --i)
        if (instances[i]->view.parent == view_window)
            return i;
    return -1;
}

static const wv2_double_view* steer_view(int index)
{
    double_instance* instance = instance_at(index);
    return instance ? &instance->view : NULL;
}

// Runs one event on the UI thread and waits for the editor's answer.
static HRESULT raise_and_wait(int index, int kind, const wchar_t* text, BOOL* flag)
{
    double_instance* instance = instance_at(index);
    if (!instance)
        return E_INVALIDARG;
    // A manual-reset event that run_task sets once the results are written. The result stays
    // E_FAIL unless the task overwrites it.
    HANDLE done = CreateEventW(NULL, TRUE, FALSE, NULL);
    HRESULT result = E_FAIL;
    BOOL answer = FALSE;
    if (!double_post_task(instance, kind, NULL, text, done, &result, &answer)) {
        CloseHandle(done);
        // The only way a post fails is a missing window or a refused PostMessageW, reported as an
        // invalid window handle.
        return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    }
    if (WaitForSingleObject(done, 10000) != WAIT_OBJECT_0)
        return HRESULT_FROM_WIN32(WAIT_TIMEOUT);  // the task still owns its event and results
    CloseHandle(done);
    if (flag)
        *flag = answer;
    return result;
}

static HRESULT steer_deliver_string(int view, const wchar_t* text)
{
    return raise_and_wait(view, task_web_message_string, text, NULL);
}

static HRESULT steer_deliver_json(int view, const wchar_t* json)
{
    return raise_and_wait(view, task_web_message_json, json, NULL);
}

static HRESULT steer_navigate(int view, const wchar_t* uri, BOOL* cancelled)
{
    return raise_and_wait(view, task_navigation, uri, cancelled);
}

static HRESULT steer_request_new_window(int view, const wchar_t* uri, BOOL* handled)
{
    return raise_and_wait(view, task_new_window, uri, handled);
}

// Posts without waiting; the test learns nothing about the editor's answer.
static int steer_post_string(int view, const wchar_t* text)
{
    double_instance* instance = instance_at(view);
    return instance && double_post_task(instance, task_web_message_string, NULL, text, NULL, NULL, NULL);
}

void double_record_sent(double_instance* instance, const wchar_t* text)
{
    double_lock();
    // Capacity doubles from 64, giving 64, 128, 256 and so on. The lock is held because the test
    // reads the list from its own thread.
    if (instance->sent_count == instance->sent_capacity) {
        instance->sent_capacity = instance->sent_capacity ? instance->sent_capacity * 2 : 64;
        instance->sent = (wchar_t**)realloc(instance->sent, sizeof(wchar_t*) * (size_t)instance->sent_capacity);
    }
    instance->sent[instance->sent_count++] = _wcsdup(text);
    double_unlock();
}

static int steer_sent_count(int view)
{
    double_lock();
    double_instance* instance = instance_at(view);
    int count = instance ? instance->sent_count : 0;
    double_unlock();
    return count;
}

// Returns the full length even when the copy is cut short. For example, "hello" with capacity 4
// gives "hel" and returns 5. A bad index or a capacity of zero returns -1 and leaves out
// untouched.
static int steer_sent_text(int view, int n, wchar_t* out, int capacity)
{
    double_lock();
    double_instance* instance = instance_at(view);
    int length = -1;
    if (instance && n >= 0 && n < instance->sent_count && capacity > 0) {
        length = (int)wcslen(instance->sent[n]);
        wcsncpy(out, instance->sent[n], (size_t)capacity - 1);
        out[capacity - 1] = 0;
    }
    double_unlock();
    return length;
}

// Frees the strings but keeps the array and its capacity for later messages.
static void steer_clear_sent(int view)
{
    double_lock();
    double_instance* instance = instance_at(view);
    if (instance) {
        for (int n = 0; n < instance->sent_count; ++n)
            free(instance->sent[n]);
        instance->sent_count = 0;
    }
    double_unlock();
}

static int steer_live_objects(void)
{
    return (int)live_objects;
}

static int steer_client_references(void)
{
    return (int)client_references;
}

// Posts the exit even while it is held, which lets the test choose when the browser ends.
static int steer_end_browser(int view)
{
    double_instance* instance = instance_at(view);
    return instance && double_post_task(instance, task_browser_exited, NULL, NULL, NULL, NULL, NULL);
}

// Checks the view's closed flag, then sleeps on the shared event for the time left. A wake for
// another view only leads to a fresh check. For example, with a timeout of 1000 ms and a wake
// after 300 ms, the next wait lasts at most 700 ms. Unsigned subtraction keeps elapsed right
// across a GetTickCount wrap.
static int steer_await_close(int view, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        double_instance* instance = instance_at(view);
        if (instance && instance->view.closed)
            return 1;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout_ms)
            return 0;
        WaitForSingleObject(control_closed, timeout_ms - elapsed);
    }
}

// Initialised by position, so the order must follow the member order of wv2_double_api.
static const wv2_double_api api = {
    steer_reset,
    steer_fail_at,
    steer_offer_newer_interfaces,
    steer_view_count,
    steer_find_view,
    steer_view,
    steer_deliver_string,
    steer_deliver_json,
    steer_navigate,
    steer_request_new_window,
    steer_post_string,
    steer_sent_count,
    steer_sent_text,
    steer_clear_sent,
    steer_live_objects,
    steer_client_references,
    double_unexpected_calls,
    double_last_unexpected_call,
    steer_hold_browser_exit,
    steer_end_browser,
    steer_await_close,
};

extern "C" __declspec(dllexport) const wv2_double_api* wv2_double_steering(void)
{
    return &api;
}

// The lock and the close event exist for the whole time the module is loaded, and each is created
// once per process.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        InitializeCriticalSection(&lock);
        control_closed = CreateEventW(NULL, FALSE, FALSE, NULL);
    } else if (reason == DLL_PROCESS_DETACH) {
        CloseHandle(control_closed);
        DeleteCriticalSection(&lock);
    }
    return TRUE;
}
