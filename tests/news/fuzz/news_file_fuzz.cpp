// Any bytes as a news file, as any program may leave one in the news
// folder: the reader returns exactly the text (each CR LF as LF, up to a
// NUL), the page gets that text or, when it is not UTF-8, nothing, and a
// check-and-replace writes when the tag matches and otherwise reports the
// stored text as the conflict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "news_file.h"
#include "news_fuzz_world.h"
#include "news_messages.h"

static const char* const news_name[] = {"kesta-news"};

static void put_file(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || (size > 0 && write(fd, data, size) != (ssize_t)size))
        abort();
    close(fd);
}

static std::string file_bytes(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        abort();
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, (size_t)got);
    close(fd);
    return bytes;
}

static bool is_ascii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    news_fuzz_world& w = news_fuzz_world_get();
    socket_editor_reset(&w.page);
    const std::string path = w.home.base + "/kesta-news";
    put_file(path, data, size);

    // The text as the reader should give it: CR LF as LF, ending at a NUL.
    std::string expected;
    for (size_t i = 0; i < size && data[i] != 0; ++i)
        if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n'))
            expected += (char)data[i];

    char* text = nullptr;
    if (news_read_file(news_name, 1, &text) != 0 || !text || expected != text)
        abort();
    free(text);

    news_handle_message("kestaV1 getNews ", news_fuzz_reply, w.page.e);
    std::string shown = socket_editor_take(&w.page);
    std::string reply = "m kestaV1 getNews " + expected + std::string(1, '\0');
    if (shown.empty() ? is_ascii(expected) : shown != reply)
        abort();

    // Half the inputs carry their own tag, the others expect an empty file.
    // A tag cannot begin with '-', which marks the payload that expects nothing.
    bool tagged = expected.size() >= 8 && expected[0] != '-' && size % 2 == 0;
    std::string payload = (tagged ? expected.substr(0, 8) : std::string("-")) + " a\nb";
    char* stored = nullptr;
    news_sync_result result = news_sync_file(nullptr, "kesta-news", payload.c_str(), &stored);
    if (expected.empty() || tagged) {
        if (result != news_sync_written || stored || file_bytes(path) != "a\r\nb")
            abort();
    } else if (result != news_sync_conflict || !stored || expected != stored) {
        abort();
    }
    free(stored);
    return 0;
}
