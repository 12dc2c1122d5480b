// The editor's helper program: shows the plug-in's page with WebKitGTK in a
// window that it puts inside the host's X11 window, and carries the page's
// messages to and from the plug-in over the channel it inherits as
// descriptor 3, each message a NUL-terminated UTF-8 text. The page meets
// the same window.chrome.webview interface as under WebView2. The page's
// reports of keys it does not use stay here (helper_keyboard.h).
// usage: morvo-vellomarquin-overdrive-editor PARENT WIDTH HEIGHT PAGE DATA_FOLDER
//   PARENT: the X11 window to sit in, 0 for a top-level window of its own.
// Its first message is "w <window id>" once its window is in place; it ends
// when the channel does. What the plug-in sends goes to the page, but for
// "z WIDTH HEIGHT", which resizes the window (physical pixels).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "helper_keyboard.h"
#include "temp_folder.h"
#include "webview_bridge.h"

static const int channel_fd = 3;


struct helper {
    GtkWidget* window;
    WebKitWebView* view;
    GString* incoming;   // the start of a message not yet whole
    helper_keyboard* keyboard;
    bool window_gone;    // destroyed with the host's window
};

// Blocking: the plug-in takes messages in its idle time.
static void send_to_plugin(const char* text)
{
    size_t length = strlen(text) + 1;
    while (length > 0) {
        ssize_t put = send(channel_fd, text, length, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;  // the channel has ended; its reader will notice
        text += put;
        length -= (size_t)put;
    }
}

static void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    helper* h = (helper*)data;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    char* text = jsc_value_to_string(value);
    if (!helper_keyboard_take_message(h->keyboard, text))
        send_to_plugin(text);
    g_free(text);
}

static void deliver_to_page(helper* h, const char* text)
{
    if (!g_utf8_validate(text, -1, nullptr))
        return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", text);
    webkit_web_view_call_async_javascript_function(h->view, WEBVIEW_BRIDGE_DELIVER, -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
}

// The host sizes its window in physical pixels, GTK ours in its own units.
static bool take_size(helper* h, const char* text)
{
    int width = 0, height = 0;
    char tail = 0;
    if (sscanf(text, "z %d %d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0)
        return false;
    if (h->window_gone)
        return true;
    int scale = gtk_widget_get_scale_factor(h->window);
    gtk_window_resize(GTK_WINDOW(h->window), MAX(1, width / scale), MAX(1, height / scale));
    return true;
}

static gboolean on_channel(gint fd, GIOCondition, gpointer data)
{
    helper* h = (helper*)data;
    char chunk[16384];
    ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return G_SOURCE_CONTINUE;
    if (got <= 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    g_string_append_len(h->incoming, chunk, got);
    size_t at = 0;
    while (at < h->incoming->len) {
        const char* end = (const char*)memchr(h->incoming->str + at, 0, h->incoming->len - at);
        if (!end)
            break;
        if (!take_size(h, h->incoming->str + at))
            deliver_to_page(h, h->incoming->str + at);
        at = (size_t)(end - h->incoming->str) + 1;
    }
    g_string_erase(h->incoming, 0, (gssize)at);
    return G_SOURCE_CONTINUE;
}

static bool is_web_address(const char* uri)
{
    return g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:");
}

static void open_in_browser(const char* uri)
{
    if (uri && is_web_address(uri))
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

// The page itself stays; links that leave it open in the user's browser.
static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && g_str_has_prefix(uri, "file:"))
        return FALSE;
    open_in_browser(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The host may destroy its window, and ours inside it, before it closes the
// plug-in's UI: there is nothing left to show then.
static void on_window_destroyed(GtkWidget*, gpointer data)
{
    ((helper*)data)->window_gone = true;
    gtk_main_quit();
}

static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

// The browser keeps its data (and the caches of the libraries it loads)
// in the folder the plug-in made, which the plug-in removes afterwards.
static WebKitWebContext* private_context(const char* data_folder)
{
    char* cache = g_build_filename(data_folder, "cache", nullptr);
    char* data = g_build_filename(data_folder, "data", nullptr);
    g_setenv("XDG_CACHE_HOME", cache, TRUE);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-cache-directory", cache, "base-data-directory", data, nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    g_free(cache);
    g_free(data);
    return context;
}

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    // Only the channel is ours to keep from whatever the host left open.
    close_range(channel_fd + 1, ~0u, 0);
    signal(SIGPIPE, SIG_IGN);
    unsigned long parent = strtoul(argv[1], nullptr, 10);
    int width = atoi(argv[2]);
    int height = atoi(argv[3]);
    const char* page = argv[4];
    const char* data_folder = argv[5];

    // The plug-in hands the host an X11 window, also under Wayland.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv))
        return 3;
    WebKitWebContext* context = private_context(data_folder);

    helper h = {};
    h.incoming = g_string_new(nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::" WEBVIEW_BRIDGE_HANDLER, G_CALLBACK(on_page_message), &h);
    webkit_user_content_manager_register_script_message_handler(content, WEBVIEW_BRIDGE_HANDLER);
    WebKitUserScript* bridge = webkit_user_script_new(webview_bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);

    h.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                          content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(h.view);
    // Drawn in software: GL surfaces do not follow a window into another
    // process's window reliably.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(h.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(h.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    h.window = window;
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), &h);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    // X11 hosts (through suil, for one) take the base size of the window's
    // size hints as its natural size; without it they squeeze the page.
    GdkGeometry natural = {};
    natural.base_width = width;
    natural.base_height = height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &natural, GDK_HINT_BASE_SIZE);
    gtk_window_set_title(GTK_WINDOW(window), "Vellomarquin Overdrive");
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(h.view));
    if (parent)
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_widget_realize(window);
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    Window xid = GDK_WINDOW_XID(gdk_window);
    if (parent) {
        // Moved inside the host's window before it is ever mapped, so no
        // window manager takes it for a window of its own.
        GdkDisplay* display = gdk_window_get_display(gdk_window);
        gdk_x11_display_error_trap_push(display);
        XReparentWindow(GDK_DISPLAY_XDISPLAY(display), xid, (Window)parent, 0, 0);
        XSync(GDK_DISPLAY_XDISPLAY(display), False);
        if (gdk_x11_display_error_trap_pop(display) != 0)
            return 4;
    }
    gtk_widget_show_all(window);
    gdk_display_sync(gtk_widget_get_display(window));
    h.keyboard = helper_keyboard_attach(window, GTK_WIDGET(h.view));

    char ready[40];
    snprintf(ready, sizeof ready, "w %lu", (unsigned long)xid);
    send_to_plugin(ready);
    g_unix_fd_add(channel_fd, (GIOCondition)(G_IO_IN | G_IO_HUP | G_IO_ERR), on_channel, &h);
    char* uri = g_filename_to_uri(page, nullptr, nullptr);
    if (!uri)
        return 5;
    webkit_web_view_load_uri(h.view, uri);
    g_free(uri);

    gtk_main();

    // The browser's own processes end with the view and its context.
    if (!h.window_gone) {
        g_signal_handlers_disconnect_by_func(window, (gpointer)on_window_destroyed, &h);
        webkit_web_view_terminate_web_process(h.view);
        gtk_widget_destroy(window);
    }
    helper_keyboard_free(h.keyboard);
    g_object_unref(content);
    g_object_unref(context);
    g_string_free(h.incoming, TRUE);
    // The plug-in removes the folder too, but only while its host lives.
    temp_folder_remove(data_folder);
    return 0;
}
