/*
 * Turns a format string and its arguments into text through one engine that sends every character
 * to a counting sink. The public functions differ in the room they give the sink and in their use
 * of its count: sys_vsprintf puts the terminator there, while sys_vsnprintf clips that position to
 * the buffer and returns the count as the needed length. The integer functions skip the format and
 * drive the same digit writer directly.
 */
#include "platform/sys_text.h"

#include "platform/sys_text_conversion.h"

#include <climits>

namespace {

// Where the formatting engine writes: the first room bytes of target, while
// count runs on over the whole text. The unbounded form has room without end;
// the bounded form keeps the last byte for the terminator.
struct TextSink {
    char* target;
    long long room;
    long long count;

    void put(char c) {
        // The count grows even when the byte is dropped, which is how the full length becomes
        // known. With room 0 the target is not touched and may be null.
        if (count < room) {
            target[count] = c;
        }
        ++count;
    }
    // A negative times writes nothing, so callers can pass width minus length without checking it.
    void repeat(char c, long long times) {
        for (long long i = 0; i < times; ++i) {
            put(c);
        }
    }
};

constexpr long long kUnbounded = LLONG_MAX;

// Decimal digits of magnitude right-aligned in width. A '-' counts in the
// width; it stands before '0' fill and after any other fill.
void put_decimal(TextSink& sink, unsigned magnitude, bool negative, int width, char fill) {
    // Ten digits hold the largest 32-bit value, 4294967295. They are produced lowest first and
    // written back to front.
    char digits[10];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    long long pad = static_cast<long long>(width) - length - (negative ? 1 : 0);
    if (fill == '0') {
        if (negative) {
            sink.put('-');
        }
        sink.repeat('0', pad);
    } else {
        sink.repeat(fill, pad);
        if (negative) {
            sink.put('-');
        }
    }
    while (length > 0) {
        sink.put(digits[--length]);
    }
}

void put_int(TextSink& sink, int value, int width, char fill) {
    // The magnitude in unsigned arithmetic, so INT_MIN needs no special case.
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        // For INT_MIN the cast gives 2147483648, and 0 minus that wraps to the same value, which
        // is the right magnitude.
        magnitude = 0u - magnitude;
    }
    put_decimal(sink, magnitude, value < 0, width, fill);
}

void put_hex(TextSink& sink, unsigned value, int width, char fill, bool upper) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[8];
    int length = 0;
    do {
        digits[length++] = alphabet[value & 15u];
        value >>= 4;
    } while (value != 0);
    sink.repeat(fill, static_cast<long long>(width) - length);
    while (length > 0) {
        sink.put(digits[--length]);
    }
}

void put_string(TextSink& sink, const char* text, int width) {
    long long length = 0;
    if (text != nullptr) {
        for (; text[length] != 0; ++length) {
            sink.put(text[length]);
        }
    }
    sink.repeat(' ', width - length);
}

// precision < 0: none given.
void put_float(TextSink& sink, double value, int width, char fill, int precision) {
    // The integer part is a 32-bit integer; outside that range (and for NaN,
    // which fails every comparison) converting to int would be undefined.
    if (!(value < 2147483648.0 && value > -2147483648.0)) {
        // The value -2147483648.0 ends here as well, because its negation would not fit the int
        // taken below.
        for (const char* p = "nan"; *p != 0; ++p) {
            sink.put(*p);
        }
        return;
    }
    if (value < 0) {
        sink.put('-');
        value = -value;
    }
    int whole = static_cast<int>(value);
    // The sign is already written and stays outside the width: -3.25 under "%04.2f" gives
    // "-0003.25".
    put_decimal(sink, static_cast<unsigned>(whole), false, width, fill);
    if (precision == 0) {
        return;
    }
    sink.put('.');
    double fraction = (value - whole) * 100000000.0;
    // The cast drops the rest without rounding. 0.0625 becomes 6250000, and the loop below fills
    // all eight places to restore the leading zero, "06250000".
    unsigned eighths = static_cast<unsigned>(fraction);
    if (eighths > 99999999u) {
        eighths = 99999999u;
    }
    char digits[8];
    for (int i = 7; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + eighths % 10);
        eighths /= 10;
    }
    int shown = precision;
    // Trailing zeros go but the first digit stays, so 0.0625 shows "0625" after the point and 2.0
    // shows "0".
    if (shown < 0) {
        shown = 8;
        while (shown > 1 && digits[shown - 1] == '0') {
            --shown;
        }
    } else if (shown > 8) {
        shown = 8;
    }
    for (int i = 0; i < shown; ++i) {
        sink.put(digits[i]);
    }
}

// The one formatting engine behind every public front.
void format_text(TextSink& sink, const char* format, va_list args) {
    const char* f = format;
    while (*f != 0) {
        char c = *f++;
        if (c != '%') {
            sink.put(c);
            continue;
        }
        char fill = ' ';
        // Only this first zero is the flag; further zeros are read as part of the width.
        if (*f == '0') {
            fill = '0';
            ++f;
        }
        // The -1 lets put_float tell a missing precision from an explicit 0, which suppresses the
        // point.
        TextConversion conversion = sys_text_read_conversion(f, -1, INT_MAX);
        int width = conversion.width;
        int precision = conversion.precision;
        char letter = conversion.letter;
        if (letter == 0) {
            break;
        }
        switch (letter) {
        case '%':
            sink.put('%');
            break;
        case 'c':
            sink.put(static_cast<char>(va_arg(args, int)));
            break;
        case 'd':
        case 'i':
            put_int(sink, va_arg(args, int), width, fill);
            break;
        case 'x':
        case 'X':
            put_hex(sink, va_arg(args, unsigned), width, fill, letter == 'X');
            break;
        case 's':
            put_string(sink, va_arg(args, const char*), width);
            break;
        case 'f':
            put_float(sink, va_arg(args, double), width, fill, precision);
            break;
        default:
            // Not a conversion of this engine: nothing written, no argument taken.
            break;
        }
    }
}

} // namespace

int sys_vsprintf(char* target, const char* format, va_list args) {
    if (target == nullptr || format == nullptr) {
        return 0;
    }
    TextSink sink{target, kUnbounded, 0};
    format_text(sink, format, args);
    target[sink.count] = 0;
    return 0;
}

int sys_sprintf(char* target, const char* format, ...) {
    va_list args;
    va_start(args, format);
    sys_vsprintf(target, format, args);
    va_end(args);
    return 0;
}

int sys_vsnprintf(char* target, int size, const char* format, va_list args) {
    if (format == nullptr) {
        return 0;
    }
    // One byte is held back for the terminator: with size 4, "hello" writes "hel", is terminated
    // at index 3 and returns 5.
    long long room = (target != nullptr && size > 0) ? size - 1 : 0;
    TextSink sink{target, room, 0};
    format_text(sink, format, args);
    if (target != nullptr && size > 0) {
        target[sink.count < room ? sink.count : room] = 0;
    }
    // A width of 2147483647 followed by more text pushes the count past the range of int, so the
    // result is capped.
    return sink.count < INT_MAX ? static_cast<int>(sink.count) : INT_MAX;
}

int sys_snprintf(char* target, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = sys_vsnprintf(target, size, format, args);
    va_end(args);
    return length;
}

char* sys_format_int(char* target, int value, int width, char fill) {
    TextSink sink{target, kUnbounded, 0};
    put_int(sink, value, width, fill);
    return target + sink.count;
}

// Width 0 leaves no padding, and the position sys_format_int returns is where the terminator goes.
char* sys_itoa(int value, char* target) {
    *sys_format_int(target, value, 0, ' ') = 0;
    return target;
}
