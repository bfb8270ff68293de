#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The output side of the content tools. A fault ends a tool's run with its
// text on standard error and status 1, and then no output file exists (a
// stale one is removed), so a build never goes on with a file that does not
// match its source. An output is written beside its name first, so a failed
// write never leaves a partial file under that name.

// Prints text and a line end on standard error, removes output (none when
// empty) and returns the exit status 1.
int tool_refuse(const std::string& output, const std::string& text);

// Writes bytes to output through a ".part" file beside it. 0, or -1 when the
// file cannot be written (nothing is left behind).
int tool_write_output(const std::string& output, const std::vector<std::uint8_t>& bytes);
