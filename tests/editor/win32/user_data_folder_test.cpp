// The user-data folder outlives the control until the browser has exited,
// and what an editor could not delete goes at a later editor's start, while
// folders in use and folders of other programs stay untouched.
#include <stdio.h>

#include "editor_fixture.h"
#include "windows_folders.h"

namespace {

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring temp_folder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

void write_file(const std::wstring& path, const char* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
    CloseHandle(file);
}

// Whether a file can be opened without sharing: no one holds it.
bool free_to_open(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// A name in the temporary folder like ours ("vin" and four hexadecimal
// digits) that nothing uses yet.
std::wstring unused_name_like_ours(unsigned start)
{
    for (unsigned n = start; n < start + 0x1000; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"vin%04X", n & 0xFFFF);
        std::wstring path = temp_folder() + name;
        if (!exists(path) && !exists(path + L".tmp"))
            return path;
    }
    return L"";
}

// A name like ours of the given number of hexadecimal digits, without
// leading zeros, that nothing uses yet.
std::wstring unused_name_of_digits(int digits)
{
    unsigned first = digits == 1 ? 1u : 1u << (4 * (digits - 1));
    for (unsigned n = first; n < 1u << (4 * digits); ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"vin%X", n);
        std::wstring path = temp_folder() + name;
        if (!exists(path) && !exists(path + L".tmp"))
            return path;
    }
    return L"";
}

// What another program keeps in the temporary folder under names like ours.
struct foreign_things {
    std::wstring with_placeholder;  // a folder and a "vin....tmp" file of its own, unheld
    std::wstring without_placeholder;
    std::wstring empty_placeholder;  // a "vin....tmp" file with no folder

    void make()
    {
        with_placeholder = unused_name_like_ours(0xA000 + (GetCurrentProcessId() & 0xFFF));
        ASSERT_TRUE(CreateDirectoryW(with_placeholder.c_str(), NULL));
        write_file(with_placeholder + L"\\data.txt", "theirs");
        write_file(with_placeholder + L".tmp", "theirs");
        without_placeholder = unused_name_like_ours(0xB000 + (GetCurrentProcessId() & 0xFFF));
        ASSERT_TRUE(CreateDirectoryW(without_placeholder.c_str(), NULL));
        write_file(without_placeholder + L"\\data.txt", "theirs");
        empty_placeholder = unused_name_like_ours(0xC000 + (GetCurrentProcessId() & 0xFFF));
        write_file(empty_placeholder + L".tmp", "");
    }

    void expect_untouched()
    {
        EXPECT_TRUE(exists(with_placeholder + L"\\data.txt"));
        EXPECT_TRUE(exists(with_placeholder + L".tmp"));
        EXPECT_TRUE(exists(without_placeholder + L"\\data.txt"));
        EXPECT_TRUE(exists(empty_placeholder + L".tmp"));
    }

    ~foreign_things()
    {
        for (const std::wstring& folder : {with_placeholder, without_placeholder})
            if (!folder.empty())
                folder_delete_tree(folder);
        for (const std::wstring& name : {with_placeholder, empty_placeholder})
            if (!name.empty())
                DeleteFileW((name + L".tmp").c_str());
    }
};

TEST_F(editor_fixture, the_folder_goes_once_the_browser_has_exited)
{
    world.wv2->hold_browser_exit(1);
    editor* e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    int view = view_of(e);
    const wv2_double_view* v = world.wv2->view(view);
    std::wstring folder = v->user_data_folder;
    EXPECT_EQ(v->browser_exit_handlers, 1);
    // While the editor lives, its placeholder is held.
    EXPECT_TRUE(exists(folder + L".tmp"));
    EXPECT_FALSE(free_to_open(folder + L".tmp"));

    begin_close(e);
    ASSERT_EQ(world.wv2->await_close(view, 10000), 1);
    // Closed, but the browser is still on its way out: everything stays.
    EXPECT_TRUE(exists(folder + L"\\EBWebView\\Local State"));
    EXPECT_TRUE(exists(folder + L".tmp"));
    EXPECT_EQ(world.wv2->end_browser(view), 1);
    ASSERT_TRUE(finish_close());
    EXPECT_EQ(v->browser_exits_reported, 1);
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(exists(folder + L".tmp"));
    EXPECT_EQ(v->browser_exit_handlers, 0);
    EXPECT_EQ(world.wv2->live_objects(), 0);
    EXPECT_EQ(world.wv2->client_references(), 0);
}

TEST_F(editor_fixture, what_a_closing_editor_leaves_goes_at_the_next_start_and_nothing_else_is_touched)
{
    foreign_things foreign;
    foreign.make();
    world.wv2->hold_browser_exit(1);

    // A browser that has not exited by the time its editor is done with
    // waiting: the folder stays for now, and its placeholder is let go.
    editor* left = open_editor(1);
    ASSERT_TRUE(left != NULL);
    std::wstring left_folder = world.wv2->view(view_of(left))->user_data_folder;
    close_editor(left);
    EXPECT_TRUE(exists(left_folder + L"\\EBWebView\\Local State"));
    EXPECT_TRUE(free_to_open(left_folder + L".tmp"));
    world.wv2->hold_browser_exit(0);

    // Another editor, alive while the next one starts.
    editor* living = open_editor(1);
    ASSERT_TRUE(living != NULL);
    std::wstring living_folder = world.wv2->view(view_of(living))->user_data_folder;

    editor* next = open_editor(1);
    ASSERT_TRUE(next != NULL);
    EXPECT_FALSE(exists(left_folder));
    EXPECT_FALSE(exists(left_folder + L".tmp"));
    EXPECT_TRUE(exists(living_folder + L"\\EBWebView\\Local State"));
    EXPECT_FALSE(free_to_open(living_folder + L".tmp"));
    foreign.expect_untouched();
    // No editor uses another program's folder of a name like ours.
    std::wstring next_folder = world.wv2->view(view_of(next))->user_data_folder;
    EXPECT_NE(next_folder, foreign.without_placeholder);
    EXPECT_NE(next_folder, foreign.with_placeholder);

    close_editor(next);
    close_editor(living);
    EXPECT_FALSE(exists(living_folder));
    EXPECT_FALSE(exists(next_folder));
    foreign.expect_untouched();
    EXPECT_EQ(world.wv2->live_objects(), 0);
}

TEST_F(editor_fixture, a_runtime_without_the_exit_event_deletes_at_once_and_a_held_file_waits_for_the_sweep)
{
    world.wv2->offer_newer_interfaces(0);
    world.wv2->hold_browser_exit(1);
    editor* e = open_editor(1);
    ASSERT_TRUE(e != NULL);
    const wv2_double_view* v = world.wv2->view(view_of(e));
    std::wstring folder = v->user_data_folder;
    EXPECT_EQ(v->browser_exit_handlers, 0);
    // A file the browser would still hold as the editor closes.
    std::wstring lingering = folder + L"\\EBWebView\\Local State";
    HANDLE held = CreateFileW(lingering.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    close_editor(e);
    EXPECT_EQ(v->browser_exits_reported, 0);
    // What could go went; the rest waits, with its placeholder let go.
    EXPECT_TRUE(exists(lingering));
    EXPECT_TRUE(free_to_open(folder + L".tmp"));
    CloseHandle(held);

    world.wv2->offer_newer_interfaces(1);
    world.wv2->hold_browser_exit(0);
    editor* next = open_editor(1);
    ASSERT_TRUE(next != NULL);
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(exists(folder + L".tmp"));
    close_editor(next);
    EXPECT_EQ(world.wv2->live_objects(), 0);
}

// GetTempFileName may write its unique number without leading zeros, as
// Wine does: a leftover of ours under a name of fewer digits goes too.
TEST_F(editor_fixture, leftovers_named_with_fewer_digits_go_at_the_next_start_too)
{
    // Each leftover is moved to its shorter name before the next start.
    std::vector<std::wstring> moved;
    for (int digits = 1; digits <= 3; ++digits) {
        SCOPED_TRACE(digits);
        world.wv2->hold_browser_exit(1);
        editor* left = open_editor(1);
        ASSERT_TRUE(left != NULL);
        std::wstring left_folder = world.wv2->view(view_of(left))->user_data_folder;
        close_editor(left);
        world.wv2->hold_browser_exit(0);
        ASSERT_TRUE(exists(left_folder + L"\\EBWebView\\Local State"));
        std::wstring shorter = unused_name_of_digits(digits);
        ASSERT_FALSE(shorter.empty());
        ASSERT_TRUE(MoveFileW(left_folder.c_str(), shorter.c_str()));
        ASSERT_TRUE(MoveFileW((left_folder + L".tmp").c_str(), (shorter + L".tmp").c_str()));
        moved.push_back(shorter);
    }

    editor* next = open_editor(1);
    ASSERT_TRUE(next != NULL);
    for (const std::wstring& leftover : moved) {
        EXPECT_FALSE(exists(leftover));
        EXPECT_FALSE(exists(leftover + L".tmp"));
    }
    close_editor(next);
    EXPECT_EQ(world.wv2->live_objects(), 0);
}

}  // namespace
