#include "tools/tool_words.h"

#include <charconv>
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
    auto [end, result] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return result == std::errc() && end == word.data() + word.size() && *value >= low &&
           *value <= high;
}
