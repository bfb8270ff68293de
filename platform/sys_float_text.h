#pragma once

// Reads a decimal floating-point text as an IEEE single: the exact decimal
// value rounded once, to nearest with ties to even, as the C library does in
// the "C" locale (so "." is the decimal point whatever locale the process has
// set). Leading blanks are skipped; the text ends at the first character that
// cannot continue the number. 0.0 for a null text or one without a number.
float sys_text_to_float(const char* text);
