/*
 * Packs a variable argument list into one tagged buffer and reads it back. build runs
 * sys_argpack_encode twice over the same format, first to measure and then to write into a buffer
 * of exactly that length. read walks a format beside the buffer and checks tag and remaining
 * length before it touches a payload. Encoder and reader share the letter table and field sizes,
 * so a new type must be added to both.
 */
#include "platform/ArgPack.h"

#include "platform/sys_memory.h"

#include <cstdint>
#include <cstring>

namespace {

// These numbers are stored in the buffer; 0 stays free because tag_of returns it for letters that
// carry no value.
enum ArgPackTag {
    ARGPACK_INT = 1,
    ARGPACK_FLOAT = 2,
    ARGPACK_DOUBLE = 3,
    ARGPACK_STRING = 4,
};

constexpr long kLargestPack = 0x3FFFFFFF;

int tag_of(char letter) {
    switch (letter) {
    case 'i':
        return ARGPACK_INT;
    case 'f':
        return ARGPACK_FLOAT;
    case 'd':
        return ARGPACK_DOUBLE;
    case 's':
        return ARGPACK_STRING;
    default:
        return 0;
    }
}

// The string's length plus its zero, rounded up to whole 32-bit words.
long padded_size(std::size_t length) {
    // Length 3 gives 4 bytes, length 4 gives 8 and an empty string 4, so there is always room for
    // the zero.
    return static_cast<long>((length + 4) & ~static_cast<std::size_t>(3));
}

void put_word(unsigned char* at, std::uint32_t word) {
    std::memcpy(at, &word, 4);
}

std::uint32_t get_word(const unsigned char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

} // namespace

// Consumes args, so a caller needing two passes must copy the list first. A target must have room
// for the measured length.
int sys_argpack_encode(void* target, const char* format, va_list args) {
    if (format == nullptr) {
        return 0;
    }
    auto* out = static_cast<unsigned char*>(target);
    long total = 0;
    for (const char* letter = format; *letter != 0; ++letter) {
        int tag = tag_of(*letter);
        if (tag == 0) {
            // No argument is fetched for such a letter, so spaces or other separators in a format
            // do not shift the values.
            continue;
        }
        long bytes = 0;
        switch (tag) {
        case ARGPACK_INT: {
            int value = va_arg(args, int);
            bytes = 8;
            if (out != nullptr) {
                std::memcpy(out + total + 4, &value, 4);
            }
            break;
        }
        case ARGPACK_FLOAT: {
            // Variable arguments promote float to double, so it must be fetched as one.
            float value = static_cast<float>(va_arg(args, double));
            bytes = 8;
            if (out != nullptr) {
                std::memcpy(out + total + 4, &value, 4);
            }
            break;
        }
        case ARGPACK_DOUBLE: {
            double value = va_arg(args, double);
            bytes = 12;
            if (out != nullptr) {
                // Offsets are multiples of 4 only, so the double may be misaligned and is copied
                // bytewise.
                std::memcpy(out + total + 4, &value, 8);
            }
            break;
        }
        default: {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) {
                text = "";
            }
            std::size_t textLength = std::strlen(text);
            if (textLength > static_cast<std::size_t>(kLargestPack)) {
                return -1;
            }
            long size = padded_size(textLength);
            bytes = 8 + size;
            if (out != nullptr && total + bytes <= kLargestPack) {
                put_word(out + total + 4, static_cast<std::uint32_t>(size));
                // Clearing the whole field first supplies both the closing zero and the padding.
                std::memset(out + total + 8, 0, static_cast<std::size_t>(size));
                std::memcpy(out + total + 8, text, textLength);
            }
            break;
        }
        }
        if (total + bytes > kLargestPack) {
            return -1;
        }
        if (out != nullptr) {
            put_word(out + total, static_cast<std::uint32_t>(tag));
        }
        total += bytes;
    }
    return static_cast<int>(total);
}

ArgPack::~ArgPack() {
    clear();
}

void ArgPack::clear() {
    sys_free(buffer);
    buffer = nullptr;
    length = 0;
}

int ArgPack::build(const char* format, ...) {
    // The old buffer goes before the arguments are read, so a string argument must not point into
    // this pack's own data.
    clear();
    va_list args;
    va_start(args, format);
    // Measuring uses up its list, so it works on a copy and leaves args for the writing pass.
    va_list measure;
    va_copy(measure, args);
    int needed = sys_argpack_encode(nullptr, format, measure);
    va_end(measure);
    // Also catches -1 from an oversized pack, which leaves the pack empty with result 0.
    if (needed > 0) {
        buffer = static_cast<unsigned char*>(sys_alloc(needed));
        if (buffer != nullptr) {
            sys_argpack_encode(buffer, format, args);
            length = needed;
        }
    }
    va_end(args);
    return length;
}

int ArgPack::read(const char* format, ...) const {
    if (format == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    int position = 0;
    int values = 0;
    for (const char* letter = format; *letter != 0; ++letter) {
        int tag = tag_of(*letter);
        if (tag == 0) {
            continue;
        }
        // Every value takes at least 8 bytes. Testing the length first keeps the tag read inside
        // the buffer, and an empty pack stops here without touching its null pointer.
        if (length - position < 8 || static_cast<int>(get_word(buffer + position)) != tag) {
            break;
        }
        const unsigned char* payload = buffer + position + 4;
        int bytes = 8;
        if (tag == ARGPACK_DOUBLE) {
            if (length - position < 12) {
                // This break and the one in the string branch leave the loop over the format,
                // ending the read; those in the switch below merely end a case.
                break;
            }
            bytes = 12;
        } else if (tag == ARGPACK_STRING) {
            std::uint32_t size = get_word(payload);
            // The size is checked against the bytes left before memchr scans them, and the zero it
            // finds keeps strcpy within the field.
            if (size == 0 || size > static_cast<std::uint32_t>(length - position - 8) ||
                std::memchr(payload + 4, 0, size) == nullptr) {
                break;
            }
            bytes = 8 + static_cast<int>(size);
        }
        switch (tag) {
        case ARGPACK_INT:
            // The pointer is taken from the list even when null, so skipping a value keeps later
            // ones aligned with their letters.
            if (int* target = va_arg(args, int*)) {
                std::memcpy(target, payload, 4);
            }
            break;
        case ARGPACK_FLOAT:
            if (float* target = va_arg(args, float*)) {
                std::memcpy(target, payload, 4);
            }
            break;
        case ARGPACK_DOUBLE:
            if (double* target = va_arg(args, double*)) {
                std::memcpy(target, payload, 8);
            }
            break;
        default:
            if (char* target = va_arg(args, char*)) {
                std::strcpy(target, reinterpret_cast<const char*>(payload + 4));
            }
            break;
        }
        position += bytes;
        ++values;
    }
    va_end(args);
    return values;
}
