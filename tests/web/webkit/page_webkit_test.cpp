// The editor page in WebKitGTK, the engine of the Linux helper, behind the
// same bridge the helper gives it: it loads without script errors, asks for
// the values first, shows what it receives, frames a real mouse drag
// (xdotool on the Xvfb display) as "b", "s"..., "e", keeps the keys its
// focused control acts on and reports the others for the host, loses no
// step of fast arrow presses, and its preset selector edits, names and
// marks presets as in Chromium.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "webview_bridge.h"

namespace {

// Reports what the page's scripts get wrong: uncaught errors, rejected
// promises and console.error.
const char error_watch_script[] = R"js(
(function () {
  var report = function (text) { window.webkit.messageHandlers.vmotest.postMessage(String(text)); };
  window.addEventListener('error', function (e) { report('error: ' + e.message); });
  window.addEventListener('unhandledrejection', function (e) { report('rejection: ' + e.reason); });
  var console_error = console.error;
  console.error = function () {
    report('console.error: ' + Array.prototype.join.call(arguments, ' '));
    console_error.apply(console, arguments);
  };
})();
)js";

struct page_view {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    std::vector<std::string> posted;  // what the page sent to the plug-in
    std::vector<std::string> errors;
    guint echo_delay_ms = 0;  // when not 0, each edit comes back from the host this much later
    int echoes_pending = 0;
};

std::string value_message(uint32_t index, float value);
void deliver_later(page_view* p, const std::string& text, guint delay_ms);

std::string message_text(WebKitJavascriptResult* result)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return "<not a string>";
    char* text = jsc_value_to_string(value);
    std::string copy = text;
    g_free(text);
    return copy;
}

void on_posted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    page_view* p = (page_view*)data;
    std::string text = message_text(result);
    p->posted.push_back(text);
    unsigned index, bits;
    char tag;
    if (p->echo_delay_ms && sscanf(text.c_str(), "%c %x %x", &tag, &index, &bits) == 3 && strchr("bse", tag)) {
        float value;
        memcpy(&value, &bits, sizeof value);
        deliver_later(p, value_message(index, value), p->echo_delay_ms);
    }
}

void on_error(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    ((page_view*)data)->errors.push_back(message_text(result));
}

gint64 now_ms()
{
    return g_get_monotonic_time() / 1000;
}

// Runs the main loop until done, for at most timeout_ms.
template <typename condition>
bool spin_until(condition done, int timeout_ms = 20000)
{
    gint64 deadline = now_ms() + timeout_ms;
    while (!done()) {
        if (now_ms() > deadline)
            return false;
        g_main_context_iteration(NULL, FALSE);
        g_usleep(1000);
    }
    return true;
}

struct evaluation {
    bool done = false;
    std::string text;
};

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data)
{
    evaluation* out = (evaluation*)data;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
    if (value) {
        char* text = jsc_value_to_string(value);
        out->text = text;
        g_free(text);
        g_object_unref(value);
    } else {
        out->text = "<failed>";
    }
    out->done = true;
}

std::string evaluate(page_view& p, const std::string& script)
{
    evaluation out;
    webkit_web_view_evaluate_javascript(p.view, script.c_str(), -1, NULL, NULL, NULL, on_evaluated, &out);
    EXPECT_TRUE(spin_until([&] { return out.done; })) << script;
    return out.text;
}

void deliver(page_view& p, const std::string& text)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, NULL);
    g_variant_dict_insert(&arguments, "text", "s", text.c_str());
    evaluation out;
    webkit_web_view_call_async_javascript_function(
        p.view, WEBVIEW_BRIDGE_DELIVER " return new Promise((r) => requestAnimationFrame(() => r(1)));", -1,
        g_variant_dict_end(&arguments), NULL, NULL, NULL,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, NULL);
            if (value)
                g_object_unref(value);
            ((evaluation*)data)->done = true;
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.done; })) << text;
}

struct later_delivery {
    page_view* page;
    std::string text;
};

// A host's echo: handed to the page from the main loop, without waiting.
void deliver_later(page_view* p, const std::string& text, guint delay_ms)
{
    ++p->echoes_pending;
    g_timeout_add(delay_ms, [](gpointer data) -> gboolean {
        later_delivery* later = (later_delivery*)data;
        std::string script = "window.__vmo_deliver('" + later->text + "')";
        webkit_web_view_evaluate_javascript(later->page->view, script.c_str(), -1, NULL, NULL, NULL, NULL, NULL);
        --later->page->echoes_pending;
        delete later;
        return G_SOURCE_REMOVE;
    }, new later_delivery{p, text});
}

std::string value_message(uint32_t index, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    char text[20];
    snprintf(text, sizeof text, "s %08x %08x", index, bits);
    return text;
}

// Runs xdotool on the test's display to its end while the main loop keeps
// taking the events it makes; then every X event it made has been read and
// handed on. False when it could not run or failed.
bool xdotool(const std::string& arguments)
{
    gchar** argv = NULL;
    if (!g_shell_parse_argv(("xdotool " + arguments).c_str(), NULL, &argv, NULL))
        return false;
    GPid pid = 0;
    bool started = g_spawn_async(NULL, argv, NULL, (GSpawnFlags)(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), NULL,
                                 NULL, &pid, NULL);
    g_strfreev(argv);
    if (!started)
        return false;
    struct exit_status {
        bool done = false;
        gint status = 0;
    } exit;
    g_child_watch_add(pid, [](GPid, gint status, gpointer data) {
        ((exit_status*)data)->status = status;
        ((exit_status*)data)->done = true;
    }, &exit);
    bool ended = spin_until([&] { return exit.done; });
    if (!ended) {
        // Its watch must not outlive this frame.
        kill(pid, SIGKILL);
        spin_until([&] { return exit.done; });
    }
    g_spawn_close_pid(pid);
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_pending(NULL))
        g_main_context_iteration(NULL, FALSE);
    return ended && g_spawn_check_wait_status(exit.status, NULL);
}

class page_webkit : public ::testing::Test {
protected:
    page_view page;

    void SetUp() override
    {
        ASSERT_TRUE(gtk_init_check(NULL, NULL)) << "no X display";
        // Nothing leaves the machine: the news feed's requests fail at once.
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        WebKitNetworkProxySettings* nowhere = webkit_network_proxy_settings_new("http://127.0.0.1:9", NULL);
        webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, nowhere);
        webkit_network_proxy_settings_free(nowhere);
        WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        g_signal_connect(content, "script-message-received::" WEBVIEW_BRIDGE_HANDLER, G_CALLBACK(on_posted), &page);
        g_signal_connect(content, "script-message-received::vmotest", G_CALLBACK(on_error), &page);
        webkit_user_content_manager_register_script_message_handler(content, WEBVIEW_BRIDGE_HANDLER);
        webkit_user_content_manager_register_script_message_handler(content, "vmotest");
        for (const char* script : {error_watch_script, webview_bridge_script}) {
            WebKitUserScript* user = webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
            webkit_user_content_manager_add_script(content, user);
            webkit_user_script_unref(user);
        }
        page.view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
        g_object_unref(content);
        g_object_unref(context);
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(page.view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

        page.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(page.window), 800, 400);
        gtk_container_add(GTK_CONTAINER(page.window), GTK_WIDGET(page.view));
        gtk_widget_show_all(page.window);
        char* uri = g_filename_to_uri(VMO_WEB_DIR "/index.html", NULL, NULL);
        webkit_web_view_load_uri(page.view, uri);
        g_free(uri);
        ASSERT_TRUE(spin_until([&] { return !page.posted.empty(); })) << "the page posted nothing";
    }

    void TearDown() override
    {
        EXPECT_EQ(page.errors, std::vector<std::string>()) << "the page reported errors";
        gtk_widget_destroy(page.window);
        spin_until([] { return false; }, 50);
    }

    // Whether a message with this start arrives (the page posts on its own time).
    bool posted_starting(const char* start)
    {
        return spin_until([&] {
            for (const std::string& m : page.posted)
                if (m.rfind(start, 0) == 0)
                    return true;
            return false;
        });
    }

    // Posted since the last take.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(page.posted);
        return taken;
    }

    // WebKit's innerText ends a block with a line feed that Chromium's does not.
    std::string readout(int index)
    {
        return evaluate(page, "document.querySelector('.control[data-index=\"" + std::to_string(index) +
                                  "\"] .readout').innerText.replace(/\\n+$/, '')");
    }
};

TEST_F(page_webkit, asks_for_the_values_first_and_shows_what_it_receives)
{
    EXPECT_EQ(page.posted.at(0), "g");
    // The values the plug-in answers "g" with.
    const float values[] = {12.5f, 0.0f, 100.0f, 33.3f, 50.0f, 1.0f};
    for (uint32_t i = 0; i < 6; ++i)
        deliver(page, value_message(i, values[i]));
    EXPECT_EQ(readout(0), "12.5 %");
    EXPECT_EQ(readout(1), "0.0 %");
    EXPECT_EQ(readout(2), "100.0 %");
    EXPECT_EQ(readout(3), "33.3 %");
    EXPECT_EQ(readout(4), "50.0 %\n\u221212.0 dB");
    EXPECT_EQ(evaluate(page, "document.querySelector('[role=switch]').getAttribute('aria-checked')"), "true");
    deliver(page, value_message(5, 0.0f));
    EXPECT_EQ(evaluate(page, "document.querySelector('[role=switch]').getAttribute('aria-checked')"), "false");
    // Malformed or out-of-range values change nothing.
    for (const char* text : {"s 00000006 42480000", "s 1 42480000", "x 00000001 42480000"})
        deliver(page, text);
    EXPECT_EQ(readout(1), "0.0 %");
    // Showing values is no edit.
    for (const std::string& m : take())
        EXPECT_FALSE(m.size() > 1 && (m[0] == 'b' || m[0] == 's' || m[0] == 'e') && m[1] == ' ') << m;
}

struct edit {
    char tag;
    uint32_t index;
    float value;
};

bool parse_edit(const std::string& text, edit* out)
{
    unsigned index, bits;
    char tag;
    if (sscanf(text.c_str(), "%c %x %x", &tag, &index, &bits) != 3 || !strchr("bse", tag))
        return false;
    out->tag = tag;
    out->index = index;
    memcpy(&out->value, &bits, sizeof out->value);
    return true;
}

// A real pointer drag upwards on the Drive knob, through the X server.
TEST_F(page_webkit, a_mouse_drag_on_a_knob_sends_a_whole_gesture)
{
    deliver(page, value_message(0, 50.0f));
    take();
    std::string box = evaluate(page,
                               "(() => { const r = document.querySelector('.control[data-index=\"0\"] "
                               "[role=slider]').getBoundingClientRect(); return Math.round(r.x + r.width / 2) + "
                               "' ' + Math.round(r.y + r.height / 2); })()");
    int x = 0, y = 0;
    ASSERT_EQ(sscanf(box.c_str(), "%d %d", &x, &y), 2) << box;
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(page.view)), &origin_x, &origin_y);
    x += origin_x;
    y += origin_y;

    std::string command = "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1";
    for (int step = 1; step <= 10; ++step)
        command += " mousemove " + std::to_string(x) + " " + std::to_string(y - 8 * step) + " sleep 0.02";
    command += " mouseup 1";
    ASSERT_TRUE(xdotool(command));
    ASSERT_TRUE(posted_starting("e ")) << "no end of gesture";

    std::vector<edit> edits;
    for (const std::string& m : take()) {
        edit parsed;
        ASSERT_TRUE(parse_edit(m, &parsed)) << m;
        edits.push_back(parsed);
    }
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().tag, 'b');
    EXPECT_EQ(edits.back().tag, 'e');
    for (size_t i = 1; i + 1 < edits.size(); ++i)
        EXPECT_EQ(edits[i].tag, 's');
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].index, 0u);
        EXPECT_GT(edits[i].value, 50.0f) << "an upward drag raises Drive";
        EXPECT_LE(edits[i].value, 100.0f);
    }
}

std::vector<edit> edits_of(const std::vector<std::string>& messages)
{
    std::vector<edit> edits;
    for (const std::string& m : messages) {
        edit parsed;
        if (parse_edit(m, &parsed))
            edits.push_back(parsed);
    }
    return edits;
}

class page_webkit_presets : public page_webkit {};

// The option the selector shows: a preset's name, perhaps marked modified.
const char shown_preset[] =
    "(() => { const s = document.getElementById('preset-select'); return s.options[s.selectedIndex].textContent; })()";

// A choice in the selector as the page receives it from the list.
std::string choose_preset(const char* id)
{
    return std::string("(() => { const s = document.getElementById('preset-select'); s.value = '") + id +
           "'; s.dispatchEvent(new Event('change')); return s.value; })()";
}

TEST_F(page_webkit_presets, a_preset_is_edited_named_and_marked_modified)
{
    // Drive, Tone and Mix already stand where Crunch puts them.
    const float values[] = {60.0f, 55.0f, 50.0f, 100.0f, 100.0f, 1.0f};
    for (uint32_t i = 0; i < 6; ++i)
        deliver(page, value_message(i, values[i]));
    EXPECT_EQ(evaluate(page, shown_preset), "Custom");
    take();

    EXPECT_EQ(evaluate(page, choose_preset("crunch")), "crunch");
    ASSERT_TRUE(posted_starting("e 4 ")) << "no end of the Volume gesture";
    std::vector<edit> sent = edits_of(take());
    ASSERT_EQ(sent.size(), 4u);
    const edit expected[] = {{'b', 2, 40.0f}, {'e', 2, 40.0f}, {'b', 4, 93.0f}, {'e', 4, 93.0f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].tag, expected[i].tag) << i;
        EXPECT_EQ(sent[i].index, expected[i].index) << i;
        EXPECT_EQ(sent[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(evaluate(page, shown_preset), "Crunch");

    // A key step on Heat moves it away from the preset.
    evaluate(page, "document.querySelector('.control[data-index=\"2\"] [role=slider]').dispatchEvent("
                   "new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true })), 1");
    ASSERT_TRUE(posted_starting("e 2 ")) << "no end of the Heat gesture";
    EXPECT_EQ(edits_of(take()).size(), 2u);
    EXPECT_EQ(evaluate(page, shown_preset), "Crunch (modified)");
    EXPECT_EQ(evaluate(page, "String(document.getElementById('preset').classList.contains('is-modified'))"), "true");

    // The host's values that are another preset show its name, and send nothing.
    const float bright_lead[] = {85.0f, 80.0f, 30.0f, 100.0f, 103.0f};
    for (uint32_t i = 0; i < 5; ++i)
        deliver(page, value_message(i, bright_lead[i]));
    EXPECT_EQ(evaluate(page, shown_preset), "Bright Lead");
    EXPECT_EQ(evaluate(page, "String(document.getElementById('preset').classList.contains('is-modified'))"), "false");
    EXPECT_TRUE(edits_of(take()).empty());
}


class page_webkit_keys : public page_webkit {
protected:
    void SetUp() override
    {
        page_webkit::SetUp();
        if (HasFatalFailure())
            return;
        // Without a window manager nobody gives the window the keyboard.
        Window xid = GDK_WINDOW_XID(gtk_widget_get_window(page.window));
        ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(xid)));
        gtk_widget_grab_focus(GTK_WIDGET(page.view));
        for (uint32_t i = 0; i < 6; ++i)
            deliver(page, value_message(i, i == 5 ? 0.0f : 50.0f));
        take();
    }

    // Where the keys go: "nothing", "knob" (Drive), "field" (Drive's value
    // field, open) or "footswitch"; then an empty log.
    void focus_on(const std::string& where)
    {
        // Leaving a value field focuses its knob: that goes too.
        evaluate(page, "for (let i = 0; i < 3 && document.activeElement !== document.body; i++) "
                       "document.activeElement.blur(); 1");
        const char* const knob = "document.querySelector('.control[data-index=\"0\"] [role=slider]')";
        if (where == "knob")
            evaluate(page, std::string(knob) + ".focus(), 1");
        else if (where == "field")
            evaluate(page, std::string(knob) + ".focus(), document.querySelector('.control[data-index=\"0\"] "
                           ".readout').dispatchEvent(new MouseEvent('dblclick', { bubbles: true })), 1");
        else if (where == "footswitch")
            evaluate(page, "document.querySelector('[role=switch]').focus(), 1");
        posted_so_far();
    }

    // What the page has posted up to a marker it posts after all else.
    std::vector<std::string> posted_so_far()
    {
        evaluate(page, "window.vo.post('marker'), 1");
        EXPECT_TRUE(spin_until([&] {
            for (const std::string& m : page.posted)
                if (m == "marker")
                    return true;
            return false;
        }));
        std::vector<std::string> before;
        for (const std::string& m : take()) {
            if (m == "marker")
                break;
            if (m.rfind("m ", 0) != 0)
                before.push_back(m);
        }
        return before;
    }

    std::string field_text()
    {
        return evaluate(page, "document.querySelector('.readout-entry') ? "
                              "document.querySelector('.readout-entry').value : '<closed>'");
    }
};

std::vector<std::string> keys_of(const std::vector<std::string>& messages)
{
    std::vector<std::string> keys;
    for (const std::string& m : messages)
        if (m.rfind("k ", 0) == 0)
            keys.push_back(m);
    return keys;
}

// Real key presses through the X server, as the helper's page gets them.
TEST_F(page_webkit_keys, the_focused_control_keeps_the_keys_it_acts_on_and_the_page_reports_the_rest)
{
    const std::vector<std::string> space = {"k d 20 0 Space", "k u 20 0 Space"};
    const std::vector<std::string> up = {"k d 26 0 ArrowUp", "k u 26 0 ArrowUp"};
    const std::vector<std::string> ctrl_q = {"k d 11 2 ControlLeft", "k d 51 2 KeyQ", "k u 51 2 KeyQ",
                                             "k u 11 0 ControlLeft"};
    const char* const typed_ctrl_q = "keydown ctrl key q keyup ctrl";
    struct key_case {
        const char* where;
        const char* keys;                   // xdotool's commands
        std::vector<std::string> reported;  // empty: the page keeps them
        const char* sign_of_use;            // kept: the message that shows the page acted, or null
    };
    const key_case cases[] = {
        {"nothing", "key space", space, nullptr},
        {"nothing", "key Up", up, nullptr},
        {"nothing", typed_ctrl_q, ctrl_q, nullptr},
        {"knob", "key Up", {}, "b 0 "},
        {"knob", "key space", space, nullptr},
        {"knob", typed_ctrl_q, ctrl_q, nullptr},
        {"field", "key 5", {}, nullptr},
        {"field", typed_ctrl_q, ctrl_q, nullptr},
        {"footswitch", "key space", {}, "b 5 "},
        {"footswitch", "key Up", up, nullptr},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " with " + c.where + " focused");
        focus_on(c.where);
        std::string field_before = field_text();
        ASSERT_TRUE(xdotool(c.keys));
        if (!c.reported.empty()) {
            ASSERT_TRUE(spin_until([&] { return keys_of(page.posted).size() >= c.reported.size(); }))
                << "reported: " << keys_of(page.posted).size();
            std::vector<std::string> posted = posted_so_far();
            EXPECT_EQ(keys_of(posted), c.reported);
            EXPECT_EQ(posted.size(), c.reported.size()) << "the page acted on a key it reported";
            EXPECT_EQ(field_text(), field_before);
            continue;
        }
        if (c.sign_of_use)
            ASSERT_TRUE(posted_starting(c.sign_of_use));
        else
            ASSERT_TRUE(spin_until([&] { return field_text() == "5"; })) << field_text();
        EXPECT_EQ(keys_of(posted_so_far()), std::vector<std::string>());
    }
}

TEST_F(page_webkit_keys, twenty_arrow_presses_10_ms_apart_move_the_knob_twenty_steps)
{
    // A host that echoes each value 35 ms later, as one redrawing its
    // controls at about 30 frames a second.
    page.echo_delay_ms = 35;
    focus_on("knob");
    std::string presses = "key --delay 10";
    for (int i = 0; i < 20; ++i)
        presses += " Up";
    ASSERT_TRUE(xdotool(presses));
    ASSERT_TRUE(posted_starting("e 0 428c0000")) << "no end of the run at 70";
    // One step a press. The steps make one gesture; a machine that stalls a
    // press past the pause that ends a run makes several, each whole.
    std::vector<edit> sent = edits_of(take());
    std::vector<float> steps;
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].index, 0u);
        EXPECT_EQ(sent[i].tag == 'b', i == 0 || sent[i - 1].tag == 'e') << i << ": " << sent[i].tag;
        if (sent[i].tag == 'e')
            EXPECT_TRUE(i > 0 && sent[i].value == sent[i - 1].value) << i;
        else
            steps.push_back(sent[i].value);
    }
    std::vector<float> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(51.0f + (float)i);
    EXPECT_EQ(steps, expected);
    page.echo_delay_ms = 0;
    EXPECT_TRUE(spin_until([&] { return page.echoes_pending == 0; }));
}

}  // namespace
