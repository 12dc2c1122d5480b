/*
 * Table-driven checks of the news request handler. Each case seeds files under the news folder of
 * a fresh sandbox and sends its requests in order. It then compares every reply and the whole tree
 * left below the news folder with what it expects. A second test clears the data home, first to an
 * empty value and then to none. With either, init and getNews must give no answer and no request
 * may write anything.
 */
#include <gtest/gtest.h>

#include "news_sandbox.h"

namespace {

// A file below the news folder and its bytes on disk, or is_folder.
struct stored_file {
    const char* path;
    const char* bytes;
};

struct request_case {
    // Printed with every failed expectation to name the case.
    const char* what;
    std::vector<stored_file> before;
    // Handled in order against the same sandbox, so a later request sees what an earlier one
    // wrote.
    std::vector<const char*> requests;
    // The replies of all requests joined in order. A request with no answer adds nothing, so only
    // the order of the replies is checked, not which request gave each one.
    std::vector<const char*> replies;
    // Collected into a map below, so the order of entries in this list does not matter.
    std::vector<stored_file> after;  // everything below the news folder
};

// Tags are the first 8 characters of a text. "syncNews 0000000a 0000000b new\nline" compares
// "0000000a" with the start of the stored text, then stores "0000000b new\r\nline". A "-" tag
// expects a missing or empty file. A stored text shorter than 8, such as "0000", cannot match and
// conflicts.
const request_case request_cases[] = {
    {"init with no files answers only initDone",
     {}, {"kestaV1 init x"}, {"kestaV1 initDone "}, {}},
    {"init with all three files answers in order, line feeds read back",
     {{"kesta-system", "s1"}, {"kesta-news", "n1\r\nn2"}, {"x/latest", "l1"}},
     {"kestaV1 init x"},
     {"kestaV1 initSid s1", "kestaV1 initNews n1\nn2", "kestaV1 initLatest l1", "kestaV1 initDone "},
     {{"kesta-system", "s1"}, {"kesta-news", "n1\r\nn2"}, {"x", is_folder}, {"x/latest", "l1"}}},
    {"init answers for empty files, unlike missing ones",
     {{"kesta-system", ""}, {"kesta-news", ""}, {"x/latest", ""}},
     {"kestaV1 init x"},
     {"kestaV1 initSid ", "kestaV1 initNews ", "kestaV1 initLatest ", "kestaV1 initDone "},
     {{"kesta-system", ""}, {"kesta-news", ""}, {"x", is_folder}, {"x/latest", ""}}},
    {"init reads the latest of its own name only",
     {{"y/latest", "other"}}, {"kestaV1 init x"}, {"kestaV1 initDone "},
     {{"y", is_folder}, {"y/latest", "other"}}},
    {"init whose sid cannot be read answers nothing at all",
     {{"kesta-system", is_folder}, {"kesta-news", "n"}}, {"kestaV1 init x"}, {},
     {{"kesta-system", is_folder}, {"kesta-news", "n"}}},
    {"init whose latest cannot be read answers nothing at all",
     {{"kesta-system", "s"}, {"x/latest", is_folder}}, {"kestaV1 init x"}, {},
     {{"kesta-system", "s"}, {"x", is_folder}, {"x/latest", is_folder}}},
    {"getNews without a news file answers the bare prefix",
     {}, {"kestaV1 getNews "}, {"kestaV1 getNews "}, {}},
    {"getNews answers the news text and ignores the rest",
     {{"kesta-news", "a\r\nb"}}, {"kestaV1 getNews anything"}, {"kestaV1 getNews a\nb"},
     {{"kesta-news", "a\r\nb"}}},
    {"getNews whose news cannot be read answers nothing",
     {{"kesta-news", is_folder}}, {"kestaV1 getNews "}, {}, {{"kesta-news", is_folder}}},
    {"newSid creates the news folder and the file, without a reply",
     {}, {"kestaV1 newSid abc"}, {}, {{"kesta-system", "abc"}}},
    {"newSid leaves nothing of a longer sid",
     {{"kesta-system", "0123456789"}}, {"kestaV1 newSid ab"}, {}, {{"kesta-system", "ab"}}},
    {"syncNews expecting nothing writes, then conflicts with what it wrote",
     {}, {"kestaV1 syncNews - first", "kestaV1 syncNews - second"},
     {"kestaV1 syncNewsConflict first"}, {{"kesta-news", "first"}}},
    {"syncNews expecting nothing writes over an empty file",
     {{"kesta-news", ""}}, {"kestaV1 syncNews - x"}, {}, {{"kesta-news", "x"}}},
    {"syncNews with the stored tag replaces a longer text, line feeds stored as CR LF",
     {{"kesta-news", "0000000a the old and longer text"}},
     {"kestaV1 syncNews 0000000a 0000000b new\nline"}, {}, {{"kesta-news", "0000000b new\r\nline"}}},
    {"syncNews with another tag conflicts, carrying the stored text",
     {{"kesta-news", "0000000b x\r\ny"}}, {"kestaV1 syncNews 0000000a 0000000c new"},
     {"kestaV1 syncNewsConflict 0000000b x\ny"}, {{"kesta-news", "0000000b x\r\ny"}}},
    {"syncNews on a text shorter than a tag conflicts",
     {{"kesta-news", "0000"}}, {"kestaV1 syncNews 0000000a 0000000c new"},
     {"kestaV1 syncNewsConflict 0000"}, {{"kesta-news", "0000"}}},
    {"syncNews with a tag writes a missing file",
     {}, {"kestaV1 syncNews 0000000a 0000000c new"}, {}, {{"kesta-news", "0000000c new"}}},
    {"syncNews with a tag writes an empty file",
     {{"kesta-news", ""}}, {"kestaV1 syncNews 0000000a 0000000c new"}, {}, {{"kesta-news", "0000000c new"}}},
    {"syncNewsForce is never taken for syncNews: replaced without check or reply",
     {{"kesta-news", "0000000a a much longer old text"}}, {"kestaV1 syncNewsForce 0000000a new"}, {},
     {{"kesta-news", "0000000a new"}}},
    {"syncLatest creates the name's folder; init then reads it",
     {}, {"kestaV1 syncLatest x - hello there", "kestaV1 init x"},
     {"kestaV1 initLatest hello there", "kestaV1 initDone "},
     {{"x", is_folder}, {"x/latest", "hello there"}}},
    {"syncLatest with the stored tag writes",
     {{"x/latest", "0000000a old"}}, {"kestaV1 syncLatest x 0000000a 0000000c new"}, {},
     {{"x", is_folder}, {"x/latest", "0000000c new"}}},
    {"syncLatest with another tag conflicts, carrying the stored text",
     {{"x/latest", "0000000b old"}}, {"kestaV1 syncLatest x 0000000a 0000000c new"},
     {"kestaV1 syncLatestConflict 0000000b old"}, {{"x", is_folder}, {"x/latest", "0000000b old"}}},
    {"syncLatestForce creates the folder and replaces a longer text, splitting at the first space",
     {{"y/latest", "a long old latest"}}, {"kestaV1 syncLatestForce x a b", "kestaV1 syncLatestForce y short"}, {},
     {{"x", is_folder}, {"x/latest", "a b"}, {"y", is_folder}, {"y/latest", "short"}}},
    {"texts that are no request are ignored",
     {{"kesta-news", "n"}},
     {"kestaV1 init", "kestaV1 getNews", "kestaV1 unknown x", "kestav1 init x", " kestaV1 init x", "hello", "",
      "kestaV1 ", "kestaV1 syncNewsForc x"},
     {}, {{"kesta-news", "n"}}},
    {"payloads too short for their form write nothing, not even a folder",
     {}, {"kestaV1 syncNews ", "kestaV1 syncNews -", "kestaV1 syncNews 0000000a", "kestaV1 syncLatest x -",
          "kestaV1 syncLatest x 0000000a"},
     {}, {}},
    {"payloads too short for their form are no conflict either",
     {{"kesta-news", "0000000a old"}, {"x/latest", "0000000a old"}},
     {"kestaV1 syncNews -", "kestaV1 syncNews 0000000a", "kestaV1 syncLatest x 0000000"},
     {}, {{"kesta-news", "0000000a old"}, {"x", is_folder}, {"x/latest", "0000000a old"}}},
    {"syncLatest and syncLatestForce without a space after the name do nothing",
     {}, {"kestaV1 syncLatest x", "kestaV1 syncLatestForce x"}, {}, {}},
};

TEST(news_messages, requests_answer_and_leave_the_files_as_expected)
{
    for (const request_case& c : request_cases) {
        // A new sandbox for each case, so files left by one case never reach the next.
        news_sandbox box = sandbox_create();
        for (const stored_file& f : c.before)
            put_file(box.base / f.path, f.bytes);

        std::vector<std::string> replies;
        // handle_request returns the replies of one request, flattened here into one list for the
        // whole case.
        for (const char* request : c.requests)
            for (const std::string& reply : handle_request(request))
                replies.push_back(reply);

        EXPECT_EQ(replies, std::vector<std::string>(c.replies.begin(), c.replies.end())) << c.what;
        std::map<std::string, std::string> expected;
        for (const stored_file& f : c.after)
            expected[f.path] = f.bytes;
        // Compares the whole tree below the news folder. A file or folder the case does not list
        // fails, as does a missing one.
        EXPECT_EQ(tree_listing(box.base), expected) << c.what;
        sandbox_remove(box);
    }
}

// Without a place for the files, init must not pretend that none exist.
TEST(news_messages, without_appdata_init_answers_nothing_and_nothing_is_written)
{
    news_sandbox box = sandbox_create();
    // An empty value, then none at all.
    const fs::path empty;
    // The null pointer leaves the data home unset, after the empty path has been tried.
    for (const fs::path* data_home : {&empty, (const fs::path*)NULL}) {
        sandbox_set_data_home(data_home);
        EXPECT_TRUE(handle_request("kestaV1 init x").empty());
        EXPECT_TRUE(handle_request("kestaV1 getNews ").empty());
        handle_request("kestaV1 newSid abc");
        handle_request("kestaV1 syncNews - abc");
        // Checks that an empty base led to no folder at the root of the drive or in the current
        // folder.
        EXPECT_FALSE(fs::exists("\\Morvo.PHONICS"));
        EXPECT_FALSE(fs::exists("Morvo.PHONICS"));
    }
    // The sandbox root must still hold only its three empty folders. Nothing was written anywhere
    // inside it.
    EXPECT_TRUE(tree_listing(box.root) == (std::map<std::string, std::string>{
        {"outer", is_folder}, {"outer/inner", is_folder}, {"outer/inner/appdata", is_folder}}));
    sandbox_remove(box);
}

}  // namespace
