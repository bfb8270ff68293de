#pragma once

// The error routine of a fuzz target. In the game a fatal report ends the
// program; in a fuzz target it ends only the input: every ErrorLog::report of
// the program (the link wraps it, see fuzz/CMakeLists.txt) lands here, is
// recorded and returns, and the reader goes on with the failure value that
// follows each report in the code. Nothing is written to "error.log" and no
// box is shown. Reports of code 9999 and above are not fatal and are dropped.

// Starts an input: forgets the last input's report and seeds rand(), so a run
// depends only on its bytes.
void fuzz_begin_input();

// The number of fatal reports of this input, and the text of the first one
// ("" when there was none or its text was null).
int fuzz_fatal_count();
const char* fuzz_fatal_text();

// A fatal report must be one of the reader's own errors: unless its text
// starts with one of the prefixes (a null-terminated list), the target stops
// with the text on standard error, which the fuzzer records as a finding.
void fuzz_expect_fatal(const char* const* prefixes);
