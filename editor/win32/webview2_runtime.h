// The installed WebView2 runtime, reached without Microsoft's loader: for
// editors whose module has no "WebView2Loader.dll" beside it.  The module
// loads the runtime once and every editor shares it.
#pragma once

#include "webview2.h"

// Host thread; may block briefly on registry and disk reads.  Finds and
// loads the runtime unless it is loaded already, and counts the caller as
// one more holder: 0 and the function that starts an environment through it
// (in the loader's form), or -1 with nothing held when no runtime is found.
int webview2_runtime_acquire(create_environment_with_options_fn* create_environment);

// Host thread, once the holder's UI thread has ended; never blocks.  The
// last holder lets the library go, but only when the runtime says that none
// of its code can still run: until then it stays loaded.
void webview2_runtime_release(void);
