/*
 * Walks a format and an input side by side and stores converted values through pointers taken from
 * the argument list. The scan loop handles whitespace and literal characters itself and hands
 * conversions to the Input cursor, whose number readers return false when no value can be read. A
 * failed read ends the scan at once, and targets stored earlier keep their values. Characters the
 * failed reader consumed are not given back, since nothing is read afterwards. The two number
 * functions run the same engine on a fixed format.
 */
#include "platform/sys_text.h"

#include "platform/sys_text_conversion.h"

#include <cstdint>

namespace {

bool is_space(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Scan widths and precisions: absent or 0 means 1024.
int limit_of(int count) {
    // Because a written 0 counts as absent, "%.0f" still reads decimals.
    return count == 0 ? 1024 : count;
}

// The input cursor. Every step looks at the current byte before the next one,
// and no step moves past a terminator, so the scan never reads beyond it.
struct Input {
    const unsigned char* at;

    void skip_space() {
        while (is_space(*at)) {
            ++at;
        }
    }
    bool at_hex_prefix() const { return at[0] == '0' && (at[1] == 'x' || at[1] == 'X'); }

    // "0x" is already consumed: at least one hexadecimal digit, wrapping in 32 bits.
    bool read_hex_digits(std::uint32_t& value) {
        if (hex_value(*at) < 0) {
            return false;
        }
        // Only the last eight digits survive the shifts: "123456789" after the prefix gives
        // 0x23456789.
        value = 0;
        for (int digit; (digit = hex_value(*at)) >= 0; ++at) {
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return true;
    }
    bool read_decimal_digits(std::uint32_t& value) {
        if (!is_digit(*at)) {
            return false;
        }
        value = 0;
        for (; is_digit(*at); ++at) {
            // Unsigned arithmetic wraps by definition, so "4294967296" gives 0.
            value = value * 10u + static_cast<std::uint32_t>(*at - '0');
        }
        return true;
    }

    // "%d" and "%u": "0x" hexadecimal, or an optional '-' and decimal digits.
    bool read_integer(std::uint32_t& value, bool& negative) {
        skip_space();
        negative = false;
        // The prefix is looked for before the sign, so "-0x10" reads as the decimal 0 and leaves
        // "x10" in the input. After the prefix there is no way back to decimal: "0xg" fails.
        if (at_hex_prefix()) {
            at += 2;
            return read_hex_digits(value);
        }
        if (*at == '-') {
            negative = true;
            ++at;
        }
        return read_decimal_digits(value);
    }

    bool read_hex(std::uint32_t& value) {
        skip_space();
        if (!at_hex_prefix()) {
            return false;
        }
        at += 2;
        return read_hex_digits(value);
    }

    bool read_float(float& result, int precision) {
        static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        skip_space();
        bool negative = false;
        if (*at == '-') {
            negative = true;
            ++at;
        }
        std::uint32_t whole;
        if (!read_decimal_digits(whole)) {
            return false;
        }
        // The decimals as one integer over a power of ten: exact for every
        // digit a float can show, so short decimals read as the nearest float.
        std::uint64_t decimals = 0;
        int kept = 0;
        if (*at == '.') {
            ++at;
            for (int used = 0; is_digit(*at); ++at, ++used) {
                // Digits past the limit are still consumed, so the next format character meets
                // what follows the number. Eighteen digits stay below 1e18, which fits 64 bits and
                // is the last entry of kPowers.
                if (used < precision && kept < 18) {
                    decimals = decimals * 10 + static_cast<std::uint64_t>(*at - '0');
                    ++kept;
                }
            }
        }
        // For "2.75" with enough precision, decimals is 75 and kept is 2, giving 2 + 75 / 100;
        // without decimals the divisor is 1.
        double value = static_cast<double>(whole) + static_cast<double>(decimals) / kPowers[kept];
        result = static_cast<float>(value);
        // The sign is applied last because whole is unsigned and could not carry it for "-0.5",
        // where it is 0.
        if (negative) {
            result = -result;
        }
        return true;
    }

    // Copies up to whitespace, the end, stop (the format's next character) or
    // width characters; always terminates when target is not null.
    void read_word(char* target, int width, unsigned char stop) {
        skip_space();
        int length = 0;
        // For "%s=%d" on "speed=12" the stop is '=', so the word is "speed" and the format's '='
        // then matches. Without the stop the word would swallow "=12" too.
        while (length < width && *at != 0 && !is_space(*at) && *at != stop) {
            if (target != nullptr) {
                target[length] = static_cast<char>(*at);
            }
            ++length;
            ++at;
        }
        if (target != nullptr) {
            target[length] = 0;
        }
    }
};

template <class T>
T* take_target(bool suppressed, va_list* args) {
    // A suppressed conversion takes no argument, which keeps the remaining pointers in step with
    // their conversions.
    return suppressed ? nullptr : va_arg(*args, T*);
}

// The one scanning engine behind every public front.
int scan_text(const char* text, const char* format, va_list* args) {
    Input in{reinterpret_cast<const unsigned char*>(text)};
    const char* f = format;
    int count = 0;
    while (*f != 0) {
        unsigned char c = static_cast<unsigned char>(*f);
        if (is_space(c)) {
            while (is_space(static_cast<unsigned char>(*f))) {
                ++f;
            }
            in.skip_space();
            continue;
        }
        if (c != '%') {
            // At the end of the input the byte is 0, which no format character here equals, so the
            // cursor cannot step over the terminator.
            if (*in.at != c) {
                break;
            }
            ++in.at;
            ++f;
            continue;
        }
        ++f;
        bool suppressed = false;
        if (*f == '*') {
            suppressed = true;
            ++f;
        }
        TextConversion conversion = sys_text_read_conversion(f, 0, 1000000000);
        int width = limit_of(conversion.width);
        int precision = limit_of(conversion.precision);
        char letter = conversion.letter;
        if (letter == 0) {
            break;
        }
        if (letter >= 'A' && letter <= 'Z') {
            letter = static_cast<char>(letter - 'A' + 'a');
        }
        bool converted = true;
        switch (letter) {
        case 'c': {
            char* target = take_target<char>(suppressed, args);
            converted = *in.at != 0;
            if (converted) {
                if (target != nullptr) {
                    *target = static_cast<char>(*in.at);
                }
                ++in.at;
            }
            break;
        }
        case 'd': {
            int* target = take_target<int>(suppressed, args);
            std::uint32_t value;
            bool negative;
            converted = in.read_integer(value, negative);
            // The sign is applied in unsigned arithmetic, so "-2147483648" needs no special case;
            // "4294967295" becomes -1.
            if (converted && target != nullptr) {
                *target = static_cast<int>(negative ? 0u - value : value);
            }
            break;
        }
        case 'u': {
            unsigned* target = take_target<unsigned>(suppressed, args);
            std::uint32_t value;
            bool negative;
            converted = in.read_integer(value, negative);
            if (converted && target != nullptr) {
                *target = value;
            }
            break;
        }
        case 'x': {
            unsigned* target = take_target<unsigned>(suppressed, args);
            std::uint32_t value;
            converted = in.read_hex(value);
            if (converted && target != nullptr) {
                *target = value;
            }
            break;
        }
        case 'f': {
            float* target = take_target<float>(suppressed, args);
            float value;
            converted = in.read_float(value, precision);
            if (converted && target != nullptr) {
                *target = value;
            }
            break;
        }
        case 's':
            // read_word reports no failure, so converted stays true. By now f stands after the
            // letter, so *f is the following format character, or 0 at the end.
            in.read_word(take_target<char>(suppressed, args), width,
                         static_cast<unsigned char>(*f));
            break;
        default:
            // Not a conversion of this engine: the argument is taken, nothing counted.
            take_target<void>(suppressed, args);
            continue;
        }
        // This break leaves the scan loop, so the failed conversion is not counted and later
        // targets stay untouched.
        if (!converted) {
            break;
        }
        ++count;
    }
    return count;
}

} // namespace

int sys_vsscanf(const char* input, const char* format, va_list args) {
    if (input == nullptr || format == nullptr) {
        return 0;
    }
    // A copy, so the engine's helpers can share one argument position.
    va_list copy;
    // Where va_list is an array type, a parameter of that type decays to a pointer and its address
    // is not a va_list*; the local copy gives the engine the right type.
    va_copy(copy, args);
    int count = scan_text(input, format, &copy);
    va_end(copy);
    return count;
}

int sys_sscanf(const char* input, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int count = sys_vsscanf(input, format, args);
    va_end(args);
    return count;
}

int sys_atoi(const char* text) {
    int value = 0;
    sys_sscanf(text, "%d", &value);
    return value;
}

float sys_atof(const char* text) {
    float value = 0.0f;
    // A failed scan stores nothing and leaves the initial 0.0f. Text after the number is ignored,
    // so "2.5x" gives 2.5.
    sys_sscanf(text, "%f", &value);
    return value;
}
