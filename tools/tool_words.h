#pragma once

#include <functional>
#include <string>
#include <vector>

// The word level of the content tools' text sources: a line is words
// separated by white space, and a word starting with '#' ends it (a comment).

// The words of line before any comment.
std::vector<std::string> tool_split_words(const std::string& line);

// A decimal number from low to high into value; false when the word is not
// one (nothing may follow the digits).
bool tool_parse_int(const std::string& word, int low, int high, int* value);

// A finite decimal number of magnitude below limit into value; false when the
// word is not one (nothing may follow it).
bool tool_parse_double(const std::string& word, double limit, double* value);

// The first fault of a text source: its line (0 when the file cannot be read)
// and what is wrong there.
struct ToolFault {
    int line = 0;
    std::string message;
};

// Reads the text source at path line by line, handing each line and its number
// (from 1) to statement until one answers false. 0; or -1 with the fault's
// line, its message taken from *message ("cannot read the description" when
// the file cannot be read).
int tool_read_lines(const std::string& path,
                    const std::function<bool(const std::string& text, int line)>& statement,
                    const std::string* message, ToolFault* fault);
