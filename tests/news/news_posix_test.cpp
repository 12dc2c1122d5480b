// The Linux side of the news files: where the folder lies, and the locks.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "news_file.h"
#include "news_path_posix.h"
#include "news_sandbox.h"

namespace {

const char* const system_file[] = {"kesta-system"};

std::string built_path(bool directory_only, std::vector<const char*> components)
{
    char* path = news_build_path(directory_only, components.data(), (int)components.size());
    std::string result = path ? path : "<none>";
    free(path);
    return result;
}

struct data_home_case {
    const char* xdg_data_home;  // null: unset
    const char* home;
    const char* base;
};

TEST(news_path_posix, the_news_folder_follows_the_data_home_of_the_user)
{
    const data_home_case cases[] = {
        {"/data", "/home/u", "/data/Morvo.PHONICS"},
        {NULL, "/home/u", "/home/u/.local/share/Morvo.PHONICS"},
        {"", "/home/u", "/home/u/.local/share/Morvo.PHONICS"},
        {"relative/data", "/home/u", "/home/u/.local/share/Morvo.PHONICS"},
        {NULL, "relative", "<none>"},
        {NULL, "", "<none>"},
        {NULL, NULL, "<none>"},
    };
    for (const data_home_case& c : cases) {
        c.xdg_data_home ? setenv("XDG_DATA_HOME", c.xdg_data_home, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        std::string xdg = c.xdg_data_home ? c.xdg_data_home : "(unset)";
        EXPECT_EQ(built_path(false, {}), c.base) << "XDG_DATA_HOME " << xdg;
        if (std::string(c.base) != "<none>") {
            EXPECT_EQ(built_path(false, {"x", "latest"}), std::string(c.base) + "/x/latest");
            EXPECT_EQ(built_path(true, {"x", "latest"}), std::string(c.base) + "/x");
        }
    }
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(built_path(false, {"x", ""}), "<none>");
}

// A new user has no ~/.local/share yet: it is made, private to the user.
TEST(news_path_posix, a_missing_data_home_is_made_private)
{
    news_sandbox box = sandbox_create();
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", box.appdata.c_str(), 1);
    news_write_file("abc", system_file, 1);
    fs::path share = box.appdata / ".local" / "share";
    EXPECT_EQ(file_bytes(share / "Morvo.PHONICS" / "kesta-system"), "abc");
    struct stat info;
    ASSERT_EQ(stat((share / "Morvo.PHONICS").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((share / "Morvo.PHONICS" / "kesta-system").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
    sandbox_remove(box);
}

TEST(news_path_posix, a_file_in_the_way_of_a_folder_fails)
{
    const char* const components[] = {"x", "latest"};
    news_sandbox box = sandbox_create();
    put_file(box.base / "x", "a file");
    EXPECT_EQ(news_make_dirs(true, components, 2), -1);
    EXPECT_EQ(news_make_dirs(false, components, 1), -1);
    sandbox_remove(box);
}

TEST(news_file_posix, reads_tell_missing_from_empty_and_failed)
{
    news_sandbox box = sandbox_create();
    char* text = (char*)"untouched";
    EXPECT_EQ(news_read_file(system_file, 1, &text), 0);
    EXPECT_EQ(text, nullptr);

    put_file(box.base / "kesta-system", "");
    EXPECT_EQ(news_read_file(system_file, 1, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    free(text);

    // Only a CR directly before an LF belongs to the line end.
    put_file(box.base / "kesta-system", "a\r\nb\rc\r");
    EXPECT_EQ(news_read_file(system_file, 1, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a\nb\rc\r");
    free(text);

    fs::remove(box.base / "kesta-system");
    put_file(box.base / "kesta-system", is_folder);
    EXPECT_EQ(news_read_file(system_file, 1, &text), -1);
    EXPECT_EQ(text, nullptr);

    // A path that cannot be built is no missing file, whatever errno held.
    const char* const empty_name[] = {"", "latest"};
    errno = ENOENT;
    EXPECT_EQ(news_read_file(empty_name, 2, &text), -1);
    sandbox_remove(box);
}

// While another open file of this very process holds the lock, a replace
// waits, and the text stays whole until the lock is released: opening the
// file discards nothing. (A lock of the process, as fcntl's, would let it in.)
TEST(news_file_posix, a_replace_waits_for_the_lock_before_discarding)
{
    news_sandbox box = sandbox_create();
    put_file(box.base / "kesta-system", "old text");
    int holder = open((box.base / "kesta-system").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    std::atomic<bool> done(false);
    std::thread writer([&] {
        news_write_file("new", system_file, 1);
        done = true;
    });
    // The writer has had time to open the file and reach the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_EQ(file_bytes(box.base / "kesta-system"), "old text");

    flock(holder, LOCK_UN);
    close(holder);
    writer.join();
    EXPECT_EQ(file_bytes(box.base / "kesta-system"), "new");
    sandbox_remove(box);
}

}  // namespace
