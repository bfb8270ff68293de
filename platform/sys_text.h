#pragma once

#include <cstdarg>

// The system's own text engines and string functions. Every text format of the
// system (descriptions, ".cfg" files, object commands, dumps) is written with
// sys_sprintf and read with sys_sscanf, so their rules are part of those formats:
// "%f" truncates to at most 8 decimals, strings pad on the right, the scanner
// reads hexadecimal only after "0x", "%s" stops at the format's next character
// and a missing scan width means 1024. Integer arguments are 32 bits ("%d" and
// "%c" int, "%x" unsigned), "%s" a const char*, "%f" a double.

// Formatting. The result is always 0; a null target or format writes nothing.
// There is no bound: the caller provides room for the text and its terminator.
int sys_sprintf(char* target, const char* format, ...) __attribute__((format(printf, 2, 3)));
int sys_vsprintf(char* target, const char* format, va_list args);

// The bounded, counting form: writes at most size bytes, always terminated when
// size > 0; the result is the length the whole text needs.
int sys_vsnprintf(char* target, int size, const char* format, va_list args);
int sys_snprintf(char* target, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The decimal text of value right-aligned in width with fill (' ' or '0'); no
// terminator. Returns the position after the last character written.
char* sys_format_int(char* target, int value, int width, char fill);
// The decimal text of value and a terminator. Returns target.
char* sys_itoa(int value, char* target);

// Scanning. The result is the number of conversions done; a null input or
// format gives 0. Targets are int*, unsigned*, float* and char* whatever the
// length letter ("%ld" stores 32 bits, "%lf" a float).
int sys_sscanf(const char* input, const char* format, ...);
int sys_vsscanf(const char* input, const char* format, va_list args);
// "%d" of text, 0 when nothing was read.
int sys_atoi(const char* text);
// "%f" of text, 0.0 when nothing was read.
float sys_atof(const char* text);

// String functions on zero-terminated byte strings.
int sys_strlen(const char* text);
char* sys_strcpy(char* target, const char* source);
char* sys_strcat(char* target, const char* source);
// Copies at most size - 1 bytes and terminates; a size of 0 or less writes nothing.
char* sys_strncpy(char* target, const char* source, int size);
// Cuts target to at most size - 1 bytes, then appends what keeps the whole below
// size bytes; always terminated. A size of 0 or less writes nothing.
char* sys_strncat(char* target, const char* source, int size);
char* sys_strchr(const char* text, int character);
char* sys_strrchr(const char* text, int character);
char* sys_strstr(const char* text, const char* pattern);
char* sys_strlwr(char* text);
char* sys_strupr(char* text);
// -1, 0 or 1, comparing signed bytes; ignoreCase folds only 'A' to 'Z'.
int sys_strcmp_case(const char* a, const char* b, bool ignoreCase);
// Re-entrant tokenizer: text, or null to continue from *cursor.
char* sys_strtok(char* text, const char* delimiters, char** cursor);
// Copies one line of source (through its LF, or its terminator) into target when
// target is not null. Returns the number of source bytes the line takes.
int sys_strline(const char* source, char* target);
