/*
 * Opens a RIFF sound file, checks its header and format, and then hands out the bytes of its data
 * chunk in order. The open call walks the chunks twice, once for the format and once for the data,
 * and leaves the file at the first data byte. Reading and rewinding share dataRead with the file's
 * position, so both must change together. A failed open leaves the stream in its closed state.
 */
#include "platform/sys_music_wave.h"

#include "host/dsound/DirectSound8.h"
#include "platform/sys_file.h"

#include <cstring>

namespace {

constexpr std::uint32_t kRiffHeader = 12;
constexpr std::uint32_t kChunkHeader = 8;
constexpr std::uint32_t kPcmFormatSize = 16;

// Assembles the value byte by byte, lowest byte first, so neither the host's byte order nor the
// pointer's alignment matters.
std::uint32_t read_u32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t read_u16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Finds the chunk named id among those from offset on inside the RIFF chunk
// (which ends at end); its contents' offset and size. False when it is not
// there.
bool find_chunk(int file, std::uint32_t offset, std::uint32_t end, const char* id,
                std::uint32_t* at, std::uint32_t* size) {
    // The first test keeps the unsigned subtraction from wrapping when offset is already past end,
    // as with a RIFF size of 0, where end is 8 and the walk starts at 12.
    while (offset <= end && end - offset >= kChunkHeader) {
        std::uint8_t header[kChunkHeader];
        if (sys_file_seek(file, static_cast<int>(offset)) < 0 ||
            sys_file_read(file, header, kChunkHeader) != static_cast<int>(kChunkHeader)) {
            return false;
        }
        std::uint32_t length = read_u32(header + 4);
        // A match is accepted before its length is compared with end, so size may reach past the
        // file; the caller has to limit it.
        if (std::memcmp(header, id, 4) == 0) {
            *at = offset + kChunkHeader;
            *size = length;
            return true;
        }
        // Computed in 64 bits because a length near 4 GB would wrap and send the walk backwards.
        // An odd length adds one pad byte: a chunk at 12 with length 5 puts the next at 12 + 8 + 5
        // + 1 = 26.
        std::uint64_t next =
            static_cast<std::uint64_t>(offset) + kChunkHeader + length + (length & 1);
        if (next > end) {
            return false;
        }
        offset = static_cast<std::uint32_t>(next);
    }
    return false;
}

int refuse(WaveStream* stream) {
    sys_music_close_wave(stream);
    return 3;
}

} // namespace

int sys_music_open_wave(const char* name, WaveStream* stream) {
    *stream = WaveStream();
    stream->file = sys_file_open_read(name);
    if (stream->file == 0) {
        return 3;
    }
    int fileSize = sys_file_size(stream->file);
    std::uint8_t riff[kRiffHeader];
    if (fileSize < static_cast<int>(kRiffHeader) ||
        sys_file_read(stream->file, riff, kRiffHeader) != static_cast<int>(kRiffHeader) ||
        std::memcmp(riff, "RIFF", 4) != 0 ||
        (std::memcmp(riff + 8, "WAVE", 4) != 0 && std::memcmp(riff + 8, "CDS ", 4) != 0)) {
        return refuse(stream);
    }
    // The RIFF chunk as far as the file reaches.
    std::uint64_t riffEnd = static_cast<std::uint64_t>(read_u32(riff + 4)) + kChunkHeader;
    // The size field does not count its own 8-byte header, so a field of 1036 ends the chunk at
    // 1044, or at the file's end if that comes first.
    auto end = static_cast<std::uint32_t>(riffEnd < static_cast<std::uint64_t>(fileSize)
                                              ? riffEnd
                                              : static_cast<std::uint64_t>(fileSize));
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    std::uint8_t fmt[kPcmFormatSize];
    if (!find_chunk(stream->file, kRiffHeader, end, "fmt ", &at, &size) || size < kPcmFormatSize ||
        sys_file_seek(stream->file, static_cast<int>(at)) < 0 ||
        sys_file_read(stream->file, fmt, kPcmFormatSize) != static_cast<int>(kPcmFormatSize)) {
        return refuse(stream);
    }
    stream->format = {read_u16(fmt),
                      read_u16(fmt + 2),
                      read_u32(fmt + 4),
                      read_u32(fmt + 8),
                      read_u16(fmt + 12),
                      read_u16(fmt + 14),
                      0};
    // This search starts again at the first chunk, so the data chunk may stand before the format
    // chunk.
    if (!ds_format_valid(&stream->format) ||
        !find_chunk(stream->file, kRiffHeader, end, "data", &at, &size)) {
        return refuse(stream);
    }
    stream->dataStart = at;
    // A found chunk has its whole header before end, so at never exceeds end and the subtraction
    // cannot wrap.
    stream->dataSize = size < end - at ? size : end - at;
    sys_music_rewind_wave(stream);
    return 0;
}

// Only bytes that really arrived advance dataRead. A result of 0 means the end, a failed read, a
// zero length or a closed stream.
std::uint32_t sys_music_read_wave(WaveStream* stream, std::uint8_t* into, std::uint32_t length) {
    std::uint32_t left = stream->dataSize - stream->dataRead;
    if (length > left) {
        length = left;
    }
    if (length == 0) {
        return 0;
    }
    int got = sys_file_read(stream->file, into, static_cast<int>(length));
    if (got <= 0) {
        return 0;
    }
    stream->dataRead += static_cast<std::uint32_t>(got);
    return static_cast<std::uint32_t>(got);
}

void sys_music_rewind_wave(WaveStream* stream) {
    sys_file_seek(stream->file, static_cast<int>(stream->dataStart));
    stream->dataRead = 0;
}

// Resetting the stream makes a second close harmless, since the handle is then 0.
void sys_music_close_wave(WaveStream* stream) {
    if (stream->file != 0) {
        sys_file_close(stream->file);
    }
    *stream = WaveStream();
}
