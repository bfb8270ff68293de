/*
 * Parses a conversion strictly left to right through the caller's own pointer, so each engine
 * resumes right after the letter.
 */
#include "platform/sys_text_conversion.h"

namespace {

int read_count(const char*& f, int saturated) {
    int value = 0;
    for (; *f >= '0' && *f <= '9'; ++f) {
        // Nine digits are kept, as in 123456789; a tenth gives saturated, which has to be at least
        // 100000000 to survive further digits.
        value = value < 100000000 ? value * 10 + (*f - '0') : saturated;
    }
    return value;
}

} // namespace

TextConversion sys_text_read_conversion(const char*& f, int noPrecision, int saturated) {
    TextConversion conversion{};
    conversion.width = read_count(f, saturated);
    conversion.precision = noPrecision;
    if (*f == '.') {
        ++f;
        conversion.precision = read_count(f, saturated);
    }
    if (*f == 'h' || *f == 'l' || *f == 'L') {
        ++f;
    }
    conversion.letter = *f;
    if (conversion.letter != 0) {
        ++f;
    }
    return conversion;
}
