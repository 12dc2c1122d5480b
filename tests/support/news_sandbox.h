// A fresh data folder for each news test (APPDATA on Windows,
// XDG_DATA_HOME on Linux), and ways to look at what the news store left in it.
#pragma once

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "news_messages.h"
#include "news_reply_capture.h"

namespace fs = std::filesystem;

// Everything a test may touch lies below root. The data folder sits three
// folders down, so that names climbing out of the news folder still land
// inside root, where a test sees them.
struct news_sandbox {
    fs::path root;
    fs::path appdata;  // root/outer/inner/appdata: APPDATA or XDG_DATA_HOME
    fs::path base;     // appdata/Morvo.PHONICS, not yet created
};

static inline int sandbox_process_id()
{
#ifdef _WIN32
    return (int)GetCurrentProcessId();
#else
    return (int)getpid();
#endif
}

// Points the news store at folder. An empty folder or null leaves it no
// folder at all: the variable empty, or unset (on Linux HOME too, which it
// would fall back to).
static inline void sandbox_set_data_home(const fs::path* folder)
{
#ifdef _WIN32
    SetEnvironmentVariableW(L"APPDATA", folder ? folder->c_str() : NULL);
#else
    if (folder) {
        setenv("XDG_DATA_HOME", folder->c_str(), 1);
        if (folder->empty())
            setenv("HOME", "", 1);
    } else {
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
    }
#endif
}

static inline news_sandbox sandbox_create()
{
    static int serial = 0;
    news_sandbox box;
    box.root = fs::temp_directory_path() /
               ("vmo-news-" + std::to_string(sandbox_process_id()) + "-" + std::to_string(++serial));
    fs::remove_all(box.root);
    box.appdata = box.root / "outer" / "inner" / "appdata";
    box.base = box.appdata / "Morvo.PHONICS";
    fs::create_directories(box.appdata);
    sandbox_set_data_home(&box.appdata);
    return box;
}

static inline void sandbox_remove(const news_sandbox& box)
{
    std::error_code ignored;
    fs::remove_all(box.root, ignored);
}

// Marks a folder in file listings.
static const char* const is_folder = "<folder>";

// The bytes as they are on disk (text mode turns "\n" into "\r\n").
static inline std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A file with exactly these bytes, or a folder for is_folder; parents made.
static inline void put_file(const fs::path& path, const std::string& bytes)
{
    if (bytes == is_folder) {
        fs::create_directories(path);
        return;
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every file (with its bytes) and folder below dir, by path relative to it
// with forward slashes; empty when dir does not exist.
static inline std::map<std::string, std::string> tree_listing(const fs::path& dir)
{
    std::map<std::string, std::string> listing;
    std::error_code missing;
    for (fs::recursive_directory_iterator it(dir, missing), end; !missing && it != end; ++it) {
        std::string name = it->path().lexically_relative(dir).generic_string();
        listing[name] = it->is_directory() ? std::string(is_folder) : file_bytes(it->path());
    }
    return listing;
}

#ifdef _WIN32
// Ends the test program with a failure when it crashes, instead of leaving
// it to a debugger that would wait for someone.
static inline LONG WINAPI report_crash(EXCEPTION_POINTERS* info)
{
    fprintf(stderr, "crashed with exception %08lx\n", (unsigned long)info->ExceptionRecord->ExceptionCode);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// size bytes of read-write memory directly followed by a page that may not
// be touched; size is a multiple of the page size.
static inline char* guarded_block(size_t size, size_t page)
{
    static const bool crash_filter_set = (SetUnhandledExceptionFilter(report_crash), true);
    (void)crash_filter_set;
    char* block = (char*)VirtualAlloc(NULL, size + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old_protection;
    VirtualProtect(block + size, page, PAGE_NOACCESS, &old_protection);
    return block;
}

static inline void guarded_block_free(char* block, size_t, size_t)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

static inline size_t page_size()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}
#else
static inline char* guarded_block(size_t size, size_t page)
{
    char* block = (char*)mmap(NULL, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(block + size, page, PROT_NONE);
    return block;
}

static inline void guarded_block_free(char* block, size_t size, size_t page)
{
    munmap(block, size + page);
}

static inline size_t page_size()
{
    return (size_t)sysconf(_SC_PAGESIZE);
}
#endif

// The handler reads a request with its terminator as the last byte of a
// page, followed by a page it may not touch: reading past the end of a
// request crashes the test.
static inline std::vector<std::string> handle_request(const std::string& request)
{
    static char test_page;
    void* page_context = &test_page;
    size_t page = page_size();
    size_t used = (request.size() + 1 + page - 1) / page * page;
    char* block = guarded_block(used, page);
    char* text = block + used - request.size() - 1;
    memcpy(text, request.c_str(), request.size() + 1);

    news_captured_replies().clear();
    news_handle_message(text, news_capture_reply, page_context);
    guarded_block_free(block, used, page);

    std::vector<std::string> replies;
    for (const captured_reply& reply : news_captured_replies()) {
        EXPECT_EQ(reply.to, page_context) << "a reply to another page, for " << request;
        replies.push_back(reply.text);
    }
    return replies;
}
