#pragma once

#include "tests/support/FileText.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a regression input kept as text (tests/fixtures/findings/): a
// "#" starts a comment that runs to the line's end; every other word is
// either a run of hexadecimal digit pairs, each pair one byte in the order
// written ("17000000" is the little-endian 23), or a text in double quotes
// whose characters are the bytes ("RPAK"). A file that cannot be read, or a
// word that is neither, gives no bytes.
inline std::vector<std::uint8_t> read_hex_fixture(const std::string& path) {
    const std::string text = read_text(path);
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (c == '#') {
            while (at < text.size() && text[at] != '\n') {
                ++at;
            }
        } else if (c == '"') {
            const std::size_t end = text.find('"', at + 1);
            if (end == std::string::npos) {
                return {};
            }
            bytes.insert(bytes.end(), text.begin() + static_cast<long>(at) + 1,
                         text.begin() + static_cast<long>(end));
            at = end + 1;
        } else {
            std::size_t end = at;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            const bool ends = end == text.size() ||
                              std::isspace(static_cast<unsigned char>(text[end])) ||
                              text[end] == '#';
            if (end == at || (end - at) % 2 != 0 || !ends) {
                return {};
            }
            for (std::size_t i = at; i < end; i += 2) {
                bytes.push_back(
                    static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
            }
            at = end;
        }
    }
    return bytes;
}
