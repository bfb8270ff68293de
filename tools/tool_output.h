#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The output side shared by the content writers: a build never goes on with
// a partial or stale output file.

// Writes text and a line end to standard error, removes the output file (a
// stale one from an earlier run) and gives the exit status 1.
int tool_refuse(const std::string& output, const std::string& text);

// Writes the bytes to output through a file beside it ("<output>.part"),
// renamed over the output once complete. Result 0, or -1 with no partial file
// left behind.
int tool_write_file(const std::string& output, const std::vector<std::uint8_t>& bytes);
