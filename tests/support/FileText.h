#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Whole files as text, for tests that prepare what the code under test reads
// or check what it wrote. A file that cannot be opened reads as empty.
inline std::string read_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's content with text.
inline void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}
