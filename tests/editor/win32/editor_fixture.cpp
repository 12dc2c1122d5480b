/*
 * Gives each editor test a fresh temporary folder, with a non-ASCII name, holding a copy of the
 * test double's loader and an index.html, plus the double's steering interface and a started host
 * thread. The editor's callbacks write into the shared editor_world under its critical section,
 * and each edit is tagged with whether it ran on the host thread. on_perform can react as
 * world.reaction selects. Opening and closing go through on_host, so editor_create and
 * editor_destroy always run on the host thread. world.current names the editor that callbacks act
 * on. TearDown checks the double saw no unexpected call, then stops the host, unloads the double
 * and deletes the folder.
 */
#include "editor_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "windows_folders.h"

std::wstring wide_of(const std::string& utf8)
{
    // The first call passes no buffer and -1 as the length, so it returns the size including the
    // terminating NUL. The string is sized one less, and the second call writes n characters, the
    // last being the NUL, onto the string's own terminator. For example, "ab" gives n = 3 and an
    // output of length 2. A failed conversion gives n = 0 and an empty result.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, NULL, 0);
    std::wstring out((size_t)(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
    return out;
}

std::string utf8_of(const std::wstring& wide)
{
    // Uses the same two-call sizing as wide_of, in the other direction.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    std::string out((size_t)(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &out[0], n, NULL, NULL);
    return out;
}

std::wstring exe_folder(void)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(NULL, path, MAX_PATH);
    // Cuts the module path at its last backslash, leaving the folder with no trailing separator.
    // With no backslash, the whole path is returned.
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash)
        *slash = 0;
    return path;
}

static const char* binary_dir_of(void* user_data)
{
    // The pointer is only good until binary_dir is next assigned. The failure test reassigns it
    // between opens, never during one.
    return ((editor_world*)user_data)->binary_dir.c_str();
}

static const char* resources_dir_of(void* user_data)
{
    return ((editor_world*)user_data)->resources_dir.c_str();
}

static void record_edit(editor_world* w, char kind, uint32_t index, float value)
{
    // Callbacks may arrive on threads other than the test's, so every access to edits and messages
    // takes the lock.
    EnterCriticalSection(&w->lock);
    w->edits.push_back({kind, index, value, GetCurrentThreadId() == w->host.thread_id});
    LeaveCriticalSection(&w->lock);
}

static void on_begin(void* user_data, uint32_t index, float value)
{
    record_edit((editor_world*)user_data, 'b', index, value);
}

static void on_perform(void* user_data, uint32_t index, float value)
{
    editor_world* w = (editor_world*)user_data;
    record_edit(w, 's', index, value);
    // react_nothing returns before the counter, so reaction_calls counts only the callbacks that
    // did something.
    switch (w->reaction) {
    case react_nothing:
        return;
    case react_echo_value:
        editor_set_parameter(w->current, index, value);
        break;
    case react_echo_twice:
        editor_set_parameter(w->current, index, value);
        // The second value is one higher, so a test can tell the two nested sets apart.
        editor_set_parameter(w->current, index, value + 1.0f);
        break;
    case react_resize_directly:
        SetWindowPos(w->current->view_window, NULL, 0, 0, 640, 320,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        break;
    case react_resize_via_editor:
        editor_set_size(w->current, 700, 350);
        break;
    }
    w->reaction_calls++;
}

static void on_end(void* user_data, uint32_t index, float value)
{
    record_edit((editor_world*)user_data, 'e', index, value);
}

// Set in SetUp, so only one fixture's world can be live at a time.
static editor_world* world_of_handler;  // the message handler gets no user data

static void on_message(const char* text, editor_reply reply, void* reply_context)
{
    editor_world* w = world_of_handler;
    EnterCriticalSection(&w->lock);
    w->messages.push_back(text);
    LeaveCriticalSection(&w->lock);
    if (w->handler_sets_parameter)
        w->handler_set_result = editor_set_parameter(w->current, 1, 25.0f);
    if (w->reply)
        reply(reply_context, w->reply);
}

static void write_file(const std::wstring& path, const char* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    // A failed ASSERT returns only from this function, not from SetUp.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
    CloseHandle(file);
}

void editor_fixture::SetUp()
{
    // Every field TearDown or a callback reads is reset first, so an early failed ASSERT leaves
    // NULLs rather than leftovers.
    world.double_module = NULL;
    world.wv2 = NULL;
    world.reaction = react_nothing;
    world.reaction_calls = 0;
    world.reply = NULL;
    world.handler_sets_parameter = 0;
    world.handler_set_result = -2;
    world.current = NULL;
    InitializeCriticalSection(&world.lock);
    world_of_handler = &world;

    // A folder of its own for each test, with a name that is not ASCII, as
    // an install path may be.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[64];
    // The process id and tick count keep concurrent runs and successive tests from sharing a
    // folder.
    swprintf(name, 64, L"vmo-editor-\u00e9\u4e2d-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    world.folder = std::wstring(temp) + name;
    ASSERT_TRUE(CreateDirectoryW(world.folder.c_str(), NULL));
    world.folder_utf8 = utf8_of(world.folder);
    world.resources_dir = world.folder_utf8;

    // The loader stands where the real one stands, in the folder the module names.
    std::wstring loader = world.folder + L"\\WebView2Loader.dll";
    // The editor loads its loader from binary_dir, so copying the double here makes it find the
    // double.
    ASSERT_TRUE(CopyFileW((exe_folder() + L"\\WebView2Loader.dll").c_str(), loader.c_str(), FALSE));
    write_file(world.folder + L"\\index.html", "<!doctype html><title>editor</title>\n");
    // Both folders go to the editor as UTF-8, whatever their letters.
    world.binary_dir = world.folder_utf8;

    // Loading the same path the editor will use gives one module per process, so the steering
    // interface sees the very calls the editor makes.
    world.double_module = LoadLibraryW(loader.c_str());
    ASSERT_TRUE(world.double_module != NULL);
    wv2_double_steering_fn steering =
        (wv2_double_steering_fn)(void*)GetProcAddress(world.double_module, "wv2_double_steering");
    ASSERT_TRUE(steering != NULL);
    world.wv2 = steering();
    // Clears whatever an earlier test left in the double.
    world.wv2->reset();

    wchar_t record[MAX_PATH];
    swprintf(record, MAX_PATH, L"%ls\\rundll32.txt", world.folder.c_str());
    SetEnvironmentVariableW(L"VMO_RUNDLL32_RECORD", record);

    // Started last. on_host can only be used after this succeeds.
    ASSERT_EQ(editor_host_start(&world.host), 0);
}

void editor_fixture::TearDown()
{
    if (world.wv2) {
        EXPECT_EQ(world.wv2->unexpected_calls(), 0) << world.wv2->last_unexpected_call();
    }
    // The host stops before the double is unloaded, and the folder is deleted only after
    // FreeLibrary, since Windows keeps a loaded DLL's file from being deleted.
    editor_host_stop(&world.host);
    if (world.double_module)
        FreeLibrary(world.double_module);
    SetEnvironmentVariableW(L"VMO_RUNDLL32_RECORD", NULL);
    folder_delete_tree(world.folder);
    DeleteCriticalSection(&world.lock);
}

void editor_fixture::on_host(editor_host_job job, void* context)
{
    // A 20000 ms limit. A false return ends the whole process with exit code 3.
    if (!editor_host_run(&world.host, job, context, 20000)) {
        // The host thread is stuck, most likely in a deadlock: nothing can be
        // cleaned up, so end the run with a clear word.
        fprintf(stderr, "FATAL: a call on the host thread did not return within 20 s\n");
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

// Carries the arguments into the host-thread job and brings the created editor back out.
struct create_call {
    editor_world* world;
    uint8_t is_child;
    HWND parent;
    editor_message_handler handler;
    editor* result;
};

static void create_job(void* context)
{
    create_call* call = (create_call*)context;
    editor_callbacks callbacks = {call->world, binary_dir_of, resources_dir_of, on_begin, on_perform, on_end};
    call->result = editor_create(call->is_child, call->parent, &callbacks, call->handler, 800, 400, 6);
}

editor* editor_fixture::open_editor_with(uint8_t is_child, HWND parent, editor_message_handler handler)
{
    create_call call = {&world, is_child, parent, handler, NULL};
    on_host(create_job, &call);
    // current changes only on success, so a failed open leaves earlier callbacks aimed at the
    // previous editor.
    if (call.result)
        world.current = call.result;
    return call.result;
}

editor* editor_fixture::open_editor(uint8_t is_child)
{
    // Child editors are parented to the host's window; top-level ones get no parent.
    return open_editor_with(is_child, is_child ? world.host.window : NULL, on_message);
}

static void destroy_job(void* context)
{
    editor_destroy((editor*)context);
}

void editor_fixture::close_editor(editor* e)
{
    on_host(destroy_job, e);
    // current is cleared only when it was this editor, so closing a second editor leaves the first
    // as target.
    if (world.current == e)
        world.current = NULL;
}

// Allocated on the heap because the thread may outlive begin_close's frame. The thread frees it,
// and returned points into the fixture.
struct async_close {
    editor_host* host;
    editor* e;
    int* returned;
};

static DWORD WINAPI close_thread(void* context)
{
    async_close* call = (async_close*)context;
    *call->returned = editor_host_run(call->host, destroy_job, call->e, 20000);
    free(call);
    return 0;
}

void editor_fixture::begin_close(editor* e)
{
    closing_editor = e;
    closing_returned = 0;
    async_close* call = (async_close*)malloc(sizeof(async_close));
    *call = {&world.host, e, &closing_returned};
    closing = CreateThread(NULL, 0, close_thread, call, 0, NULL);
    ASSERT_TRUE(closing != NULL);
}

bool editor_fixture::finish_close()
{
    // 25 s exceeds the 20 s limit given to editor_host_run, so a stuck job normally reports as a
    // zero result rather than a timeout. On timeout the thread handle stays open and current is
    // untouched.
    if (WaitForSingleObject(closing, 25000) != WAIT_OBJECT_0)
        return false;
    CloseHandle(closing);
    closing = NULL;
    if (world.current == closing_editor)
        world.current = NULL;
    return closing_returned != 0;
}

int editor_fixture::view_of(editor* e)
{
    return world.wv2->find_view(e->view_window);
}

std::vector<std::wstring> editor_fixture::sent(int view)
{
    std::vector<std::wstring> out;
    int count = world.wv2->sent_count(view);
    for (int i = 0; i < count; ++i) {
        std::vector<wchar_t> text(4096);
        int length = world.wv2->sent_text(view, i, text.data(), (int)text.size());
        // sent_text reports the full length. When that fills the 4096 buffer, the text is fetched
        // again into length + 1 characters; for example, 5000 characters get a buffer of 5001.
        if (length >= (int)text.size()) {
            text.resize((size_t)length + 1);
            world.wv2->sent_text(view, i, text.data(), (int)text.size());
        }
        out.push_back(text.data());
    }
    return out;
}

std::vector<edit_record> editor_fixture::edits()
{
    EnterCriticalSection(&world.lock);
    // The copy is taken under the lock, so callers get a snapshot while callbacks keep appending.
    std::vector<edit_record> copy = world.edits;
    LeaveCriticalSection(&world.lock);
    return copy;
}

std::vector<std::string> editor_fixture::messages()
{
    EnterCriticalSection(&world.lock);
    std::vector<std::string> copy = world.messages;
    LeaveCriticalSection(&world.lock);
    return copy;
}
