// Users open and close a plug-in window hundreds of times a session: 200
// rounds of opening the UI, waiting for the page, dragging on it through the
// X server, and closing it leave the host process as they found it, with the
// same descriptors, threads and child processes, and its resident memory
// steady from round 10 on.
#include "lv2_ui_x11_fixture.h"

#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include "x11_test_window.h"

namespace {

const int rounds = 200;
const int steady_from_round = 10;
const long most_growth_kb = 2048;
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer keeps freed memory in quarantine and grows pools of
// its own, so resident memory says nothing about leaks there; its leak
// checker looks at exit instead.
const bool resident_memory_tells = false;
#else
const bool resident_memory_tells = true;
#endif

// One "Name: value" line of /proc/self/status, as a number.
long status_field(const char* name)
{
    std::string status = file_text("/proc/self/status");
    size_t at = status.find(std::string("\n") + name + ":");
    return at == std::string::npos ? -1 : strtol(status.c_str() + at + strlen(name) + 2, nullptr, 10);
}

// Processes whose parent is this one, zombies included.
int child_count()
{
    int children = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::string stat = file_text(std::string("/proc/") + entry->d_name + "/stat");
        size_t after_name = stat.rfind(')');
        int parent = 0;
        if (after_name != std::string::npos && sscanf(stat.c_str() + after_name + 1, " %*c %d", &parent) == 1 &&
            parent == getpid())
            ++children;
    }
    closedir(proc);
    return children;
}

struct process_figures {
    int descriptors;
    long threads;
    int children;
    long resident_kb;
};

process_figures figures_now()
{
    return {open_descriptor_count(), status_field("Threads"), child_count(), status_field("VmRSS")};
}

void print_figures(const char* when, const process_figures& f)
{
    printf("%s: %d descriptors, %ld threads, %d child processes, %ld kB resident\n", when, f.descriptors,
           f.threads, f.children, f.resident_kb);
    fflush(stdout);
}

class lv2_ui_x11_endurance : public lv2_ui_x11 {
protected:
    // An upward drag on the page, pressed, moved and released through the
    // X server as a mouse would, in the middle of the widget's window.
    void drag_on_page()
    {
        Window window = (Window)(uintptr_t)widget;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(host.display, window, DefaultRootWindow(host.display), 400, 250, &x, &y, &child);
        XTestFakeMotionEvent(host.display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(host.display, 1, True, CurrentTime);
        for (int step = 1; step <= 5; ++step)
            XTestFakeMotionEvent(host.display, -1, x, y - 8 * step, CurrentTime);
        XTestFakeButtonEvent(host.display, 1, False, CurrentTime);
        XFlush(host.display);
    }

    // The drag has come through: Drive grabbed, written above its start,
    // released.
    bool drag_arrived()
    {
        bool grabbed = false, raised = false;
        for (const lv2_ui_test_event& e : host.events) {
            if (e.port != 2)
                continue;
            grabbed |= e.kind == 't' && e.grabbed;
            raised |= grabbed && e.kind == 'w' && e.value > 50.0f;
            if (raised && e.kind == 't' && !e.grabbed)
                return true;
        }
        return false;
    }
};

TEST_F(lv2_ui_x11_endurance, two_hundred_rounds_leave_the_host_as_they_found_it)
{
    int event_base, error_base, major, minor;
    ASSERT_TRUE(XTestQueryExtension(host.display, &event_base, &error_base, &major, &minor));
    process_figures start = figures_now();
    print_figures("start", start);
    process_figures steady = {};
    long long began = lv2_ui_test_now_ms();

    for (int round = 1; round <= rounds; ++round) {
        host.events.clear();
        LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
        ASSERT_NE(ui, nullptr) << "round " << round;
        ASSERT_TRUE(idle_until_loaded(ui)) << "round " << round;
        drag_on_page();
        ASSERT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] { return drag_arrived(); })) << "round " << round;
        lv2_ui_test_close(&host, ui);
        if (round == steady_from_round) {
            steady = figures_now();
            print_figures("round 10", steady);
        }
    }
    process_figures end = figures_now();
    print_figures("round 200", end);
    printf("%d rounds in %.1f s\n", rounds, (double)(lv2_ui_test_now_ms() - began) / 1000.0);

    EXPECT_EQ(end.descriptors, start.descriptors);
    EXPECT_EQ(end.threads, start.threads);
    EXPECT_EQ(end.children, start.children);
    if (resident_memory_tells) {
        EXPECT_LE(end.resident_kb - steady.resident_kb, most_growth_kb);
    }
    EXPECT_EQ(x11_test_error_count(), 0);
    expect_nothing_left();
}

}  // namespace
