/*
 * Counts what the process holds (handles, USER and GDI objects, windows, threads and
 * temporary-folder entries), so a test can take counts before and after an editor and compare
 * them. process_counts_now gathers one snapshot from separate helpers. For handles it falls back
 * to scanning the system handle table when GetProcessHandleCount reports 0. expect_counts_returned
 * compares two snapshots field by field and leaves out the GUI counts where the system reports
 * none.
 */
#include "process_counts.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <tlhelp32.h>
#include <winternl.h>

// Wine answers GetProcessHandleCount with 0 and success; its system handle
// table is kept, so count this process's entries there instead.
struct system_handle_entry {
    ULONG process_id;
    UCHAR type;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};

static long handles_from_system_table(void)
{
    typedef NTSTATUS(NTAPI * query_fn)(ULONG, PVOID, ULONG, PULONG);
    query_fn query = (query_fn)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");
    if (!query)
        return -1;
    const ULONG system_handle_information = 16;
    // The buffer starts at 64 KiB and doubles on each length mismatch, up to 128 MiB at most; if
    // even that is too small the result is -1.
    for (ULONG size = 1 << 16; size < (1u << 28); size *= 2) {
        ULONG* buffer = (ULONG*)malloc(size);
        ULONG needed = 0;
        NTSTATUS status = query(system_handle_information, buffer, size, &needed);
        if (status == (NTSTATUS)0xC0000004L) {  // length mismatch: try larger
            free(buffer);
            continue;
        }
        long count = -1;
        // Any other failure status gives -1. On success the first ULONG is the entry count, and
        // the entries are read from two ULONGs in.
        if (status >= 0) {
            ULONG entries = buffer[0];
            system_handle_entry* entry = (system_handle_entry*)(buffer + 2);
            count = 0;
            for (ULONG i = 0; i < entries; ++i)
                if (entry[i].process_id == GetCurrentProcessId())
                    ++count;
        }
        free(buffer);
        return count;
    }
    return -1;
}

static BOOL CALLBACK count_own_window(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
        ++*(long*)count;
    // TRUE keeps the enumeration going over every window.
    return TRUE;
}

static long windows_of_process(void)
{
    long count = 0;
    EnumWindows(count_own_window, (LPARAM)&count);
    // EnumWindows reaches only top-level windows, so message-only windows are walked separately
    // under HWND_MESSAGE.
    for (HWND w = FindWindowExW(HWND_MESSAGE, NULL, NULL, NULL); w; w = FindWindowExW(HWND_MESSAGE, w, NULL, NULL))
        count_own_window(w, (LPARAM)&count);
    return count;
}

static long threads_of_process(void)
{
    // The snapshot holds every thread on the system; only those owned by this process are counted.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    long count = 0;
    if (Thread32First(snapshot, &entry)) {
        do {
            if (entry.th32OwnerProcessID == GetCurrentProcessId())
                ++count;
        } while (Thread32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return count;
}

// The entries of the temporary folder that GetTempFileName's names for our
// prefix ("vin" and hexadecimal digits) may take: the placeholder files, or
// the user-data folders named after them.
static long ours_in_temp(const wchar_t* pattern, bool folders)
{
    wchar_t path[MAX_PATH + 16];
    DWORD n = GetTempPathW(MAX_PATH, path);
    // GetTempPathW's result ends with a separator, so the pattern is appended directly; the 16
    // extra characters leave it room.
    wcscpy(path + n, pattern);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    long count = 0;
    do
        count += ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders ? 1 : 0;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

process_counts process_counts_now(void)
{
    process_counts counts;
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    // A count of 0 is taken as not reported, as on Wine, and replaced by the system table count,
    // which may itself be -1.
    counts.handles = handles ? (long)handles : handles_from_system_table();
    counts.user_objects = (long)GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    counts.gdi_objects = (long)GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    counts.windows = windows_of_process();
    counts.threads = threads_of_process();
    counts.placeholders = ours_in_temp(L"vin*.tmp", false);
    counts.user_data_folders = ours_in_temp(L"vin*", true);
    return counts;
}

bool gui_counts_reported(void)
{
    // Every process that has a window owns USER objects.
    return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) != 0;
}

void expect_counts_returned(const process_counts& before, const process_counts& after)
{
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.placeholders, before.placeholders);
    if (gui_counts_reported()) {
        EXPECT_EQ(after.user_objects, before.user_objects);
        EXPECT_EQ(after.gdi_objects, before.gdi_objects);
    }
}
