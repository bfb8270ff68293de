/*
 * Splits text sources into lines and words and converts single words to numbers for the parsers
 * above it. tool_read_lines hands over raw lines, and its callback is expected to call
 * tool_split_words itself before it tests words with the two number parsers.
 */
#include "tools/tool_words.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<std::string> tool_split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            break;
        }
        words.push_back(word);
    }
    return words;
}

bool tool_parse_int(const std::string& word, int low, int high, int* value) {
    // from_chars takes neither a leading plus sign nor white space. The range is tested after the
    // store, so a word such as "12" with high 10 answers false but leaves 12 in *value.
    auto [end, result] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return result == std::errc() && end == word.data() + word.size() && *value >= low &&
           *value <= high;
}

bool tool_parse_double(const std::string& word, double limit, double* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtod reports overflow only through errno and never clears it, so a value left by an
    // earlier call would refuse a good word.
    errno = 0;
    *value = std::strtod(word.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(*value) && std::fabs(*value) < limit;
}

int tool_read_lines(const std::string& path,
                    const std::function<bool(const std::string& text, int line)>& statement,
                    const std::string* message, ToolFault* fault) {
    std::ifstream in(path);
    if (!in) {
        fault->line = 0;
        fault->message = "cannot read the description";
        return -1;
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!statement(text, line)) {
            fault->line = line;
            // The callback sets its text just before it answers false, which is why message is a
            // pointer read only now.
            fault->message = *message;
            return -1;
        }
    }
    return 0;
}
