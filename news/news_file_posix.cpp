// The news files on Linux: the same texts and the same bytes on disk as the
// Windows text streams make (a line feed stored as CR LF), so a news folder
// reads the same on either system. Each access holds flock's exclusive lock,
// which belongs to the open file and so also orders instances that share
// one process.
#include "news_file.h"

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

#include "news_path_posix.h"
#include "news_sync_payload.h"

// Opens path and waits for the exclusive lock; -1 with errno on failure.
static int open_locked(const char* path, int flags)
{
    int fd = open(path, flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    int locked;
    do
        locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Closing the file releases its lock.
static void close_locked(int fd)
{
    flock(fd, LOCK_UN);
    close(fd);
}

// The whole text of a locked file from its start, each CR LF read as LF.
static int read_locked_text(int fd, char** text)
{
    off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0 || size > 0x7FFFFFFF || lseek(fd, 0, SEEK_SET) != 0)
        return -1;
    char* buffer = (char*)malloc((size_t)size + 1);
    if (!buffer)
        return -1;
    size_t length = 0;
    while (length < (size_t)size) {
        ssize_t got = read(fd, buffer + length, (size_t)size - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            free(buffer);
            return -1;
        }
        if (got == 0)
            break;
        length += (size_t)got;
    }
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i)
        if (!(buffer[i] == '\r' && i + 1 < length && buffer[i + 1] == '\n'))
            buffer[kept++] = buffer[i];
    buffer[kept] = 0;
    *text = buffer;
    return 0;
}

static bool write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t put = write(fd, bytes, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        length -= (size_t)put;
    }
    return true;
}

// Empties the locked file and writes text in place of what it held, each
// LF stored as CR LF.
static bool replace_locked_text(int fd, const char* text)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return false;
    size_t line_feeds = 0;
    size_t length = 0;
    for (; text[length]; ++length)
        line_feeds += text[length] == '\n';
    char* bytes = (char*)malloc(length + line_feeds + 1);
    if (!bytes)
        return false;
    size_t at = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            bytes[at++] = '\r';
        bytes[at++] = text[i];
    }
    bool written = write_all(fd, bytes, at);
    free(bytes);
    return written;
}

int news_read_file(const char* const* components, int component_count, char** text)
{
    *text = nullptr;
    char* path = news_build_path(false, components, component_count);
    if (!path)
        return -1;
    int fd = open_locked(path, O_RDONLY);
    int open_error = errno;
    free(path);
    if (fd < 0)
        return open_error == ENOENT ? 0 : -1;
    int result = read_locked_text(fd, text);
    close_locked(fd);
    return result;
}

void news_write_file(const char* text, const char* const* components, int component_count)
{
    if (news_make_dirs(true, components, component_count) != 0)
        return;
    char* path = news_build_path(false, components, component_count);
    if (!path)
        return;
    // Opening must not discard the old text: that waits for the lock.
    int fd = open_locked(path, O_WRONLY | O_CREAT);
    free(path);
    if (fd < 0)
        return;
    replace_locked_text(fd, text);
    close_locked(fd);
}

news_sync_result news_sync_file(const char* folder, const char* name, const char* payload, char** stored_text)
{
    *stored_text = nullptr;
    if (!news_payload_has_room(payload))
        return news_sync_nothing;
    const char* components[2];
    int count = 0;
    if (folder)
        components[count++] = folder;
    if (news_make_dirs(false, components, count) != 0)
        return news_sync_nothing;
    components[count++] = name;
    char* path = news_build_path(false, components, count);
    if (!path)
        return news_sync_nothing;
    int fd = open_locked(path, O_RDWR | O_CREAT);
    free(path);
    if (fd < 0)
        return news_sync_nothing;

    // The tag is compared with the text as read, CR LF as LF, like the
    // Windows text stream does.
    news_sync_result result = news_sync_nothing;
    char* stored = nullptr;
    if (read_locked_text(fd, &stored) == 0) {
        bool expects_nothing = news_payload_expects_nothing(payload);
        const char* new_text = news_payload_text(payload);
        // A stored text shorter than the tag ends in a NUL, which differs.
        bool matches = stored[0] == 0 || (!expects_nothing && strncmp(stored, payload, news_tag_length) == 0);
        if (matches) {
            result = replace_locked_text(fd, new_text) ? news_sync_written : news_sync_nothing;
            free(stored);
        } else {
            result = news_sync_conflict;
            *stored_text = stored;
        }
    }
    close_locked(fd);
    return result;
}
