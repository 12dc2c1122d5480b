/*
 * Runs several worker processes at once, each adding its own entries to "kesta-news" by
 * check-and-replace, then reads the file back to check that every entry survived exactly once and
 * that the text is whole. The workers are released together so that their syncs collide: on
 * Windows they start suspended, and on other systems they block on a pipe. run_workers reports one
 * exit status per worker, and the test compares the stored entries with the full set of expected
 * entries.
 */
#include <gtest/gtest.h>

#include <set>

#include "news_sandbox.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#endif

namespace {

// With 4 workers of 40 rounds each, the file must end up with 160 entries, "w0.0" through "w3.39".
const int worker_count = 4;
const int round_count = 40;

#ifdef _WIN32
// The worker is a separate program expected in the same folder as the running test executable.
fs::path worker_program()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    return fs::path(self).parent_path() / "news_sync_worker.exe";
}

// Started suspended and then released together, so that they collide. The
// exit status of each, or -1 for one that did not finish.
std::vector<int> run_workers()
{
    fs::path program = worker_program();
    EXPECT_TRUE(fs::exists(program)) << program;
    PROCESS_INFORMATION workers[worker_count] = {};
    HANDLE processes[worker_count];
    for (int i = 0; i < worker_count; ++i) {
        std::wstring command = L"\"" + program.wstring() + L"\" " + std::to_wstring(i) + L" " +
                               std::to_wstring(round_count);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        // CREATE_SUSPENDED keeps each worker from running until all have been made. If one fails,
        // those already started are killed, and the empty result makes the size assertion in the
        // test fail.
        if (!CreateProcessW(program.c_str(), &command[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL,
                            &startup, &workers[i])) {
            ADD_FAILURE() << "CreateProcessW failed with " << GetLastError();
            for (int started = 0; started < i; ++started) {
                TerminateProcess(workers[started].hProcess, 1);
                CloseHandle(workers[started].hThread);
                CloseHandle(workers[started].hProcess);
            }
            return {};
        }
        processes[i] = workers[i].hProcess;
    }
    for (PROCESS_INFORMATION& w : workers)
        ResumeThread(w.hThread);

    // A guard against a hang, not a measure of speed.
    DWORD waited = WaitForMultipleObjects(worker_count, processes, TRUE, 300000);
    std::vector<int> statuses;
    for (int i = 0; i < worker_count; ++i) {
        DWORD status = 1;
        // A timeout or a failed wait kills every worker and reports -1 for each, even one that had
        // already exited.
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(workers[i].hProcess, 1);
        GetExitCodeProcess(workers[i].hProcess, &status);
        statuses.push_back(waited == WAIT_OBJECT_0 ? (int)status : -1);
        CloseHandle(workers[i].hThread);
        CloseHandle(workers[i].hProcess);
    }
    return statuses;
}
#else
fs::path worker_program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "news_sync_worker";
}

// Each child waits until the start pipe closes before it becomes a worker,
// so that they collide. The exit status of each, or -1 for one that did not
// finish.
std::vector<int> run_workers()
{
    fs::path program = worker_program();
    EXPECT_TRUE(fs::exists(program)) << program;
    // Each child blocks in read until every write end of the pipe is closed. Read then returns 0
    // and the children go on together.
    int start[2];
    if (pipe(start) != 0)
        return {};
    pid_t workers[worker_count];
    for (int i = 0; i < worker_count; ++i) {
        // A failed fork leaves -1 here. The worker > 0 checks below skip it, so its status stays
        // -1.
        workers[i] = fork();
        if (workers[i] == 0) {
            // A child must close its own copy of the write end. Otherwise its read would never see
            // end of file.
            close(start[1]);
            char released;
            while (read(start[0], &released, 1) < 0 && errno == EINTR) {
            }
            std::string worker = std::to_string(i);
            std::string rounds = std::to_string(round_count);
            execl(program.c_str(), program.c_str(), worker.c_str(), rounds.c_str(), (char*)NULL);
            // Reached only when execl fails; the test then sees status 127.
            _exit(127);
        }
    }
    close(start[0]);
    close(start[1]);

    // A guard against a hang, not a measure of speed.
    std::vector<int> statuses(worker_count, -1);
    // Polls every 10 ms for at most 300000 ms. A worker killed by a signal reports 128 plus its
    // number, so SIGKILL shows as 137.
    for (int waited_ms = 0, finished = 0; finished < worker_count && waited_ms < 300000; waited_ms += 10) {
        for (int i = 0; i < worker_count; ++i) {
            int status;
            if (statuses[i] == -1 && workers[i] > 0 && waitpid(workers[i], &status, WNOHANG) == workers[i]) {
                statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                ++finished;
            }
        }
        poll(NULL, 0, 10);
    }
    // Workers still running after the limit are killed and reaped, so none outlives the test.
    for (int i = 0; i < worker_count; ++i) {
        if (statuses[i] == -1 && workers[i] > 0) {
            kill(workers[i], SIGKILL);
            waitpid(workers[i], NULL, 0);
        }
    }
    return statuses;
}
#endif

// Several processes each add their entries by check-and-replace; every entry
// must end up in the file exactly once, and the file must be whole.
TEST(news_concurrency, processes_syncing_at_once_lose_no_entry)
{
    news_sandbox box = sandbox_create();
    std::vector<int> statuses = run_workers();
    ASSERT_EQ(statuses.size(), (size_t)worker_count) << "the workers could not be started";
    for (int i = 0; i < worker_count; ++i)
        EXPECT_EQ(statuses[i], 0) << "worker " << i << (statuses[i] == -1 ? " did not finish" : "");

    // The file should hold an 8-digit hex tag, one separator at index 8, then the entries, each
    // ending in CR LF.
    std::string bytes = file_bytes(box.base / "kesta-news");
    ASSERT_GE(bytes.size(), 9u);
    // A result of 8 means the first eight bytes are hex and the ninth is not.
    EXPECT_EQ(bytes.find_first_not_of("0123456789abcdef"), 8u) << "no tag at the start";
    std::multiset<std::string> entries;
    std::string rest = bytes.substr(9);
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find("\r\n", at);
        // Every entry, the last one included, must end in CR LF. A cut-off tail fails here.
        ASSERT_NE(end, std::string::npos) << "the text ends inside an entry";
        entries.insert(rest.substr(at, end - at));
        at = end + 2;
    }
    std::multiset<std::string> expected;
    for (int w = 0; w < worker_count; ++w)
        for (int r = 0; r < round_count; ++r)
            expected.insert("w" + std::to_string(w) + "." + std::to_string(r));
    // A multiset, so an entry written twice counts as an error just as a lost one does.
    EXPECT_TRUE(entries == expected) << "entries lost or doubled: " << entries.size() << " of " << expected.size();
    sandbox_remove(box);
}

}  // namespace
