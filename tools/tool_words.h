#pragma once

#include <string>
#include <vector>

// The word level of the content tools' text sources: a line is words
// separated by white space, and a word starting with '#' ends it (a comment).

// The words of line before any comment.
std::vector<std::string> tool_split_words(const std::string& line);

// A decimal number from low to high into value; false when the word is not
// one (nothing may follow the digits).
bool tool_parse_int(const std::string& word, int low, int high, int* value);
