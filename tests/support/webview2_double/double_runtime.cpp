// The double as an installed runtime's library: the runtime's own entry
// point, which the loader would call, and the answer to whether the library
// may be unloaded.  It records how it was called, for the search's tests.
#include "double_internal.h"

extern "C" HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR browser_folder, LPCWSTR user_data_folder, void* options, void* handler);
extern "C" const wv2_double_api* wv2_double_steering(void);

static wv2_runtime_double_state state;

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options, void* handler)
{
    InterlockedIncrement(&state.calls);
    state.check_running_instance = check_running_instance ? 1 : 0;
    state.runtime_type = runtime_type;
    return CreateCoreWebView2EnvironmentWithOptions(NULL, user_data_folder, options, handler);
}

// Not while any object of ours lives or holds one of the editor's, nor while a test says no.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow(void)
{
    InterlockedIncrement(&state.unload_asked);
    const wv2_double_api* api = wv2_double_steering();
    if (state.refuse_unload || api->live_objects() != 0 || api->client_references() != 0)
        return S_FALSE;
    return S_OK;
}

extern "C" __declspec(dllexport) wv2_runtime_double_state* wv2_runtime_double(void)
{
    return &state;
}
