#pragma once

// One conversion of a format string, as the formatting and the scanning
// engines read it after its '%' and flag: "[width][.precision][h|l|L]letter".
// The length modifier is read over and has no effect.
struct TextConversion {
    // 0 when absent.
    int width;
    // The caller's noPrecision when there is no '.'; 0 for a '.' without digits.
    int precision;
    // The conversion letter; 0 when the format ended first.
    char letter;
};

// Reads the conversion at f and moves f past it, never past the terminator.
// A count that outgrows 100000000 becomes saturated instead of overflowing.
TextConversion sys_text_read_conversion(const char*& f, int noPrecision, int saturated);
