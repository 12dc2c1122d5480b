/*
 * Moves whole blobs through a host's IBStream in chunks that fit the int32 count. read_stream
 * finds the size by seeking to the end, rewinds to the absolute start, then reads into one
 * malloc'd buffer. read_state_values passes that buffer to plugin_state_restore and frees it
 * afterwards.
 */
#include "vst3_stream.h"

#include <cstdint>
#include <cstdlib>

#include "plugin_state.h"

static const size_t max_chunk = 0x7FFFFFFF;

// The remaining bytes, capped at max_chunk so the int32_t casts hold: 0x80000000 bytes go as
// 0x7FFFFFFF, then 1.
static size_t chunk_at(size_t done, size_t length)
{
    return length - done < max_chunk ? length - done : max_chunk;
}

bool read_stream(IBStream* stream, void** buffer, size_t* length)
{
    int64_t position = 0, size = 0;
    if (stream->vtbl->seek(stream, 0, kIBSeekEnd, &position) != kResultOk)
        return false;
    if (stream->vtbl->tell(stream, &size) != kResultOk)
        return false;
    if (stream->vtbl->seek(stream, 0, kIBSeekSet, &position) != kResultOk)
        return false;
    // An empty or negative size counts as success, with no buffer.
    if (size <= 0) {
        *buffer = nullptr;
        *length = 0;
        return true;
    }
    // A size beyond size_t would be truncated by the cast and malloc below.
    if ((uint64_t)size > SIZE_MAX)
        return false;

    size_t total = (size_t)size;
    char* bytes = (char*)malloc(total);
    if (bytes == nullptr)
        return false;
    for (size_t done = 0; done < total;) {
        size_t chunk = chunk_at(done, total);
        int32_t count = 0;
        // Only the count tells: some hosts report success for a short read.
        stream->vtbl->read(stream, bytes + done, (int32_t)chunk, &count);
        // A short read frees the buffer, so a failure leaves nothing allocated.
        if (count != (int32_t)chunk) {
            free(bytes);
            return false;
        }
        done += chunk;
    }
    *buffer = bytes;
    *length = total;
    return true;
}

bool write_stream(IBStream* stream, const void* bytes, size_t length)
{
    for (size_t done = 0; done < length;) {
        size_t chunk = chunk_at(done, length);
        int32_t count = 0;
        stream->vtbl->write(stream, (char*)bytes + done, (int32_t)chunk, &count);
        if (count != (int32_t)chunk)
            return false;
        done += chunk;
    }
    return true;
}

bool read_state_values(IBStream* stream, float values[param_count])
{
    void* blob = nullptr;
    size_t length = 0;
    if (!read_stream(stream, &blob, &length))
        return false;
    // The same format name the processor's getState saves with; any nonzero result refuses the
    // blob.
    int restored = plugin_state_restore("vst3", blob, length, values);
    free(blob);
    return restored == 0;
}
