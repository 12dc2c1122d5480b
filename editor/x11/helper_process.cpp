#include "helper_process.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "monotonic_clock.h"

extern char** environ;

// Called through syscall: this C library's header for them lacks C++ linkage.
static int pidfd_open(pid_t pid)
{
    return (int)syscall(SYS_pidfd_open, pid, 0);
}

static int pidfd_kill(int pidfd)
{
    return (int)syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
}

static const int helper_channel_fd = 3;
// A killed process ends at once, unless the system is stuck itself.
static const int killed_timeout_ms = 2000;

int helper_start(helper_process* helper, const char* program, char* const* argv)
{
    helper->pid = 0;
    helper->pidfd = -1;
    helper->channel = -1;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // dup2 onto itself would keep close-on-exec, so the child's end is first
    // moved clear of the number it gets.
    int child_end = fcntl(ends[1], F_DUPFD_CLOEXEC, helper_channel_fd + 1);
    close(ends[1]);
    if (child_end < 0) {
        close(ends[0]);
        return -1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, child_end, helper_channel_fd);
    // The host may block or ignore signals; the helper starts plain.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(child_end);
    if (spawned != 0) {
        close(ends[0]);
        return -1;
    }
    helper->pid = pid;
    helper->channel = ends[0];
    // A host that reaps children itself may take the helper before us; a
    // pidfd keeps its id from being mistaken for a later process's.
    helper->pidfd = pidfd_open(pid);
    if (helper->pidfd < 0 && errno != ENOSYS) {
        helper_end(helper, 0);
        return -1;
    }
    if (fcntl(helper->channel, F_SETFL, O_NONBLOCK) != 0) {
        helper_end(helper, 0);
        return -1;
    }
    return 0;
}

// Reaps the helper if it has ended: true then, and also when the host has
// reaped it already.
static bool reap(helper_process* helper)
{
    if (helper->pid == 0)
        return true;
    int got;
    if (helper->pidfd >= 0) {
        siginfo_t info;
        info.si_pid = 0;
        do
            got = waitid(P_PIDFD, (id_t)helper->pidfd, &info, WEXITED | WNOHANG);
        while (got != 0 && errno == EINTR);
        if (got == 0 && info.si_pid == 0)
            return false;
    } else {
        do
            got = waitpid(helper->pid, nullptr, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == 0)
            return false;
    }
    // Ended and reaped now, or reaped by the host already (ECHILD).
    helper->pid = 0;
    if (helper->pidfd >= 0)
        close(helper->pidfd);
    helper->pidfd = -1;
    return true;
}

bool helper_has_ended(helper_process* helper)
{
    return reap(helper);
}

// Whether the helper ended (and was reaped) within timeout_ms.
static bool wait_for_end(helper_process* helper, int timeout_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
    while (!reap(helper)) {
        long long left = deadline - monotonic_ms();
        if (left <= 0)
            return false;
        if (helper->pidfd >= 0) {
            struct pollfd ended = {helper->pidfd, POLLIN, 0};
            poll(&ended, 1, (int)left);
        } else {
            poll(nullptr, 0, left < 10 ? (int)left : 10);
        }
    }
    return true;
}

void helper_end(helper_process* helper, int timeout_ms)
{
    if (helper->channel >= 0) {
        // The helper ends when its channel does.
        close(helper->channel);
        helper->channel = -1;
    }
    if (wait_for_end(helper, timeout_ms))
        return;
    // Not reaped, so the group still exists: the id names no other process.
    // The whole group goes, the browser's own processes too.
    kill(-helper->pid, SIGKILL);
    if (helper->pidfd >= 0)
        pidfd_kill(helper->pidfd);
    wait_for_end(helper, killed_timeout_ms);
}
