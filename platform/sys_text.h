#pragma once

#include <cstdarg>

// The system's own text engines and string functions. Every text format of the
// system (descriptions, ".cfg" files, object commands, dumps) is written with
// sys_sprintf and read with sys_sscanf, so their rules are part of those formats:
// "%f" truncates to at most 8 decimals, strings pad on the right, the scanner
// reads hexadecimal only after "0x", "%s" stops at the format's next character
// and a missing scan width means 1024. Integer arguments are 32 bits ("%d" and
// "%c" int, "%x" unsigned), "%s" a const char*, "%f" a double. Safe from any
// thread: the engines keep no state.

// Formatting. A conversion is '%', an optional '0' flag (fill with '0' instead
// of spaces), an optional width, an optional precision ('.' alone is 0), an
// optional 'h', 'l' or 'L' (skipped) and a letter:
//   %%        '%'
//   %c        the low byte of an int (the width is not applied)
//   %d %i     decimal of an int, right-aligned in the width with the fill
//   %x %X     hexadecimal of an unsigned, no prefix, right-aligned with the fill
//   %s        the string (null writes nothing), then spaces up to the width,
//             spaces even under '0'; the precision is ignored
//   %f        a double: '-' when below zero, the integer part right-aligned in
//             the width with the fill, then '.' and the first digits of the
//             fraction truncated to 8 digits: precision digits (above 8 counts
//             as 8; 0 writes neither '.' nor digits), or without a precision
//             the digits through the last non-zero one, at least one. Nothing
//             is rounded. A NaN, an infinity or a magnitude of 2147483648 or
//             more writes the text "nan" alone (no sign, width or digits).
// Any other character after '%' and the optional parts ends the conversion,
// writes nothing and takes no argument ("%-5d" writes "5d"); a '%' that ends
// the format writes nothing.
//
// The result is always 0; a null target or format writes nothing, not even a
// terminator. There is no bound: the caller provides room for the text and its
// terminator.
int sys_sprintf(char* target, const char* format, ...) __attribute__((format(printf, 2, 3)));
int sys_vsprintf(char* target, const char* format, va_list args);

// The bounded, counting form of the same engine: writes at most size bytes,
// always terminated when size > 0; the result is the length (without the
// terminator) the whole text needs. A null target or a size of 0 or less
// writes nothing and still counts; a null format writes nothing and gives 0.
int sys_vsnprintf(char* target, int size, const char* format, va_list args);
int sys_snprintf(char* target, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The decimal text of value right-aligned in width; no terminator. For a
// negative value the '-' counts in the width: a '0' fill puts it before the
// zeros ("-0005"), any other fill after the fill characters ("   -5"). A width
// below the text's length is ignored. Returns the position after the last
// character written.
char* sys_format_int(char* target, int value, int width, char fill);
// The decimal text of value ('-' first when negative) and a terminator; at most
// 12 bytes. Returns target.
char* sys_itoa(int value, char* target);

// Scanning. Format whitespace skips any input whitespace (9 to 13 and space);
// another format character must match the next input character or the scan
// ends. A conversion is '%', an optional '*' (store nothing, still count), an
// optional width and '.' precision (absent or 0 means 1024), an optional 'h',
// 'l' or 'L' (skipped) and a letter of either case:
//   %c  the next input character, whitespace included, into a char; at the end
//       of the input it stores nothing and ends the scan
//   %d  after whitespace, "0x" hexadecimal, or an optional '-' and decimal
//       digits ('+' refused; the width does not limit it), wrapping in 32 bits,
//       into an int
//   %u  as %d, a '-' is skipped and ignored, into an unsigned
//   %x  after whitespace, "0x" or "0X" and hexadecimal digits, into an unsigned
//   %f  after whitespace, an optional '-', integer digits (at least one, so
//       ".5" fails), then after a '.' at most precision decimals (the rest are
//       skipped); no exponent; into a float
//   %s  after whitespace, the characters up to whitespace, the end, the
//       format's character after the conversion or width characters, and a
//       terminator, into a char array of width + 1 bytes (1025 by default);
//       counted even when nothing was copied
// Any other letter converts and counts nothing but takes its argument (unless
// '*'). Targets are int*, unsigned*, float* and char* whatever the length
// letter ("%ld" stores 32 bits, "%lf" a float). Nothing is read past the
// input's terminator.
//
// The result is the number of conversions done before the format ended or a
// conversion failed; a null input or format gives 0, an empty input never
// gives less than 0.
int sys_sscanf(const char* input, const char* format, ...);
int sys_vsscanf(const char* input, const char* format, va_list args);
// "%d" of text ("0x10" is 16), 0 when nothing was read or text is null.
int sys_atoi(const char* text);
// "%f" of text (".5" is 0.0), 0.0 when nothing was read or text is null.
float sys_atof(const char* text);

// String functions on zero-terminated byte strings.
int sys_strlen(const char* text);
char* sys_strcpy(char* target, const char* source);
char* sys_strcat(char* target, const char* source);
// Copies at most size - 1 bytes and terminates; no zero padding. A size of 0 or
// less writes nothing. Returns target.
char* sys_strncpy(char* target, const char* source, int size);
// Cuts target to at most size - 1 bytes, then appends what keeps the whole below
// size bytes; always terminated, and nothing of target past size - 1 is read.
// A size of 0 or less writes nothing. Returns target.
char* sys_strncat(char* target, const char* source, int size);
// The first occurrence of the byte character, or null; 0 finds the terminator.
char* sys_strchr(const char* text, int character);
// The last occurrence of the byte character, or null; 0 gives null.
char* sys_strrchr(const char* text, int character);
// The first occurrence of pattern, or null; an empty pattern gives text.
char* sys_strstr(const char* text, const char* pattern);
// Change only 'A' to 'Z' (or 'a' to 'z') in place. Return text.
char* sys_strlwr(char* text);
char* sys_strupr(char* text);
// -1, 0 or 1, comparing signed bytes ("\xC3" sorts before "a"); ignoreCase
// folds only 'A' to 'Z' to 'a' to 'z'.
int sys_strcmp_case(const char* a, const char* b, bool ignoreCase);
// Re-entrant tokenizer: starts at text, or at *cursor when text is null; skips
// leading delimiters, cuts the token at the next delimiter (overwritten with 0)
// and leaves *cursor after it, or at the terminator. At the end of the text
// gives null with *cursor at the terminator.
char* sys_strtok(char* text, const char* delimiters, char** cursor);
// Copies one line of source (through its LF, then a terminator; or through its
// terminator) into target when target is not null. Returns the number of
// source bytes the line takes: through the LF, or the length plus one.
int sys_strline(const char* source, char* target);
