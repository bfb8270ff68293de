/*
 * Builds the bytes of a save file from a line-based description. Each line is split into words and
 * run as one statement: plain values go straight into the body in line order, while runtime and
 * package lines are collected for the trailer. The image step then joins header, body and trailer.
 * Forced counts and lengths replace the computed words without changing the bytes they describe,
 * and a cut is applied last, to the finished image.
 */
#include "tools/savewrite/SaveManifest.h"

#include "tools/tool_words.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool parse_u32(const std::string& word, std::uint32_t* value) {
    if (word.empty() || word[0] == '-') {
        // A negative number stands for its two's complement.
        if (word.size() > 1) {
            int number = 0;
            // "-1" becomes 0xFFFFFFFF. The lower limit is written as a subtraction because
            // 2147483648 does not fit an int.
            if (tool_parse_int(word, -2147483647 - 1, 0, &number)) {
                *value = static_cast<std::uint32_t>(number);
                return true;
            }
        }
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix, so "0x10" is 16 and "010" is octal 8.
    const unsigned long long number = std::strtoull(word.c_str(), &end, 0);
    // Overflow is reported only through errno, which is why it is cleared first. A word without
    // digits leaves end at its start and fails the second test.
    if (errno != 0 || *end != 0 || number > 0xFFFFFFFFull) {
        return false;
    }
    *value = static_cast<std::uint32_t>(number);
    return true;
}

// Undoes the escapes that let a text be a single word: "a\sb" gives "a b", and a pair of quotes
// alone gives the empty text. An unknown escape or a lone backslash at the end is refused.
bool parse_text(const std::string& word, std::string* text) {
    text->clear();
    if (word == "\"\"") {
        return true;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            text->push_back(word[i]);
            continue;
        }
        if (++i == word.size()) {
            return false;
        }
        switch (word[i]) {
        case 's':
            text->push_back(' ');
            break;
        case 'r':
            text->push_back('\r');
            break;
        case 'n':
            text->push_back('\n');
            break;
        case '\\':
            text->push_back('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

void put_word(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Splits "key=value"; false when the word is not of that form.
bool option(const std::string& word, std::string* key, std::string* value) {
    // Splits at the first "=", so the value may contain more of them: "text=a=b" gives the value
    // "a=b".
    const std::size_t at = word.find('=');
    if (at == std::string::npos || at == 0) {
        return false;
    }
    *key = word.substr(0, at);
    *value = word.substr(at + 1);
    return true;
}

// The options of a string or package line after its text: n=N and nozero.
bool length_options(const std::vector<std::string>& words, std::size_t from, bool* force,
                    std::uint32_t* length, bool* zero) {
    // Outputs whose option is absent are left alone, so the caller has to set the defaults
    // beforehand.
    for (std::size_t i = from; i < words.size(); ++i) {
        std::string key, value;
        if (words[i] == "nozero") {
            *zero = false;
        } else if (option(words[i], &key, &value) && key == "n" && parse_u32(value, length)) {
            *force = true;
        } else {
            return false;
        }
    }
    return true;
}

// Runs one statement and returns an empty string, or the fault message. The words must not be
// empty. A known keyword with the wrong number of words can match no branch and then ends as an
// unknown statement.
std::string statement(SaveManifest* out, const std::vector<std::string>& words) {
    const std::string& word = words[0];
    std::uint32_t value = 0;
    if ((word == "int" || word == "resid") && words.size() == 2) {
        if (!parse_u32(words[1], &value)) {
            return "not a number: " + words[1];
        }
        put_word(out->body, value);
        return "";
    }
    if (word == "float" && words.size() == 2) {
        char* end = nullptr;
        const float real = std::strtof(words[1].c_str(), &end);
        if (*end != 0 || words[1].empty()) {
            return "not a number: " + words[1];
        }
        std::uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(real));
        // Copies the bit pattern, so put_word can fix the byte order: 1.5 is 0x3FC00000 as an IEEE
        // 754 float and is stored as 00 00 C0 3F.
        std::memcpy(&bits, &real, sizeof(bits));
        put_word(out->body, bits);
        return "";
    }
    if (word == "version" && words.size() == 2) {
        if (!parse_u32(words[1], &value) || value > 255) {
            return "a version is a byte";
        }
        out->version = static_cast<int>(value);
        return "";
    }
    if (word == "string" && words.size() >= 2) {
        std::string text;
        bool force = false;
        bool zero = true;
        std::uint32_t length = 0;
        if (!parse_text(words[1], &text) || !length_options(words, 2, &force, &length, &zero)) {
            return "string TEXT [n=N] [nozero]";
        }
        // The length normally counts the final NUL, so "ab" gives 3. n= changes only this word,
        // and nozero drops the NUL without lowering it: "string ab nozero" writes 3 and then two
        // bytes.
        put_word(out->body, force ? length : static_cast<std::uint32_t>(text.size()) + 1);
        out->body.insert(out->body.end(), text.begin(), text.end());
        if (zero) {
            out->body.push_back(0);
        }
        return "";
    }
    if (word == "runtime" && words.size() >= 3) {
        SaveRuntimeLine line;
        if (!parse_u32(words[1], &line.number) || !parse_u32(words[2], &line.type)) {
            return "runtime NUMBER TYPE [text=TEXT | file=PATH] [L=N]";
        }
        for (std::size_t i = 3; i < words.size(); ++i) {
            std::string key, text;
            if (!option(words[i], &key, &text)) {
                return "not an option: " + words[i];
            }
            if (key == "text") {
                std::string payload;
                if (!parse_text(text, &payload)) {
                    return "bad text: " + words[i];
                }
                // No NUL is added to a payload. If text= and file= are both given, the later one
                // replaces the earlier.
                line.payload.assign(payload.begin(), payload.end());
            } else if (key == "file") {
                // The path is opened as written, so a relative one starts from the working
                // directory and not from the manifest's folder.
                std::ifstream in(text, std::ios::binary);
                if (!in) {
                    return "cannot read " + text;
                }
                line.payload.assign(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
            } else if (key == "L" && parse_u32(text, &line.length)) {
                // Overrides only the length word; the payload is still written in full.
                line.forceLength = true;
            } else {
                return "not an option: " + words[i];
            }
        }
        out->runtimes.push_back(line);
        return "";
    }
    if (word == "package" && words.size() >= 3) {
        SavePackageLine line;
        if (!parse_u32(words[1], &line.index) || !parse_text(words[2], &line.name) ||
            !length_options(words, 3, &line.forceLength, &line.length, &line.zero)) {
            return "package INDEX NAME [n=N] [nozero]";
        }
        out->packages.push_back(line);
        return "";
    }
    if (word == "force" && words.size() == 2) {
        std::string key, text;
        if (!option(words[1], &key, &text) || !parse_u32(text, &value)) {
            return "force R=N | P=N | T=N";
        }
        if (key == "R") {
            out->forceR = true;
            out->countR = value;
        } else if (key == "P") {
            out->forceP = true;
            out->countP = value;
        } else if (key == "T") {
            out->forceT = true;
            out->lengthT = value;
        } else {
            return "force R=N | P=N | T=N";
        }
        return "";
    }
    // The number is part of the condition, so a bad one is reported as an unknown statement.
    if (word == "cut" && words.size() == 2 && parse_u32(words[1], &value)) {
        out->cut = true;
        out->cutAt = value;
        return "";
    }
    return "unknown statement: " + word;
}

void put_packages(const SaveManifest& manifest, std::vector<std::uint8_t>& trailer) {
    for (const SavePackageLine& line : manifest.packages) {
        put_word(trailer, line.index);
        put_word(trailer,
                 line.forceLength ? line.length : static_cast<std::uint32_t>(line.name.size()) + 1);
        trailer.insert(trailer.end(), line.name.begin(), line.name.end());
        if (line.zero) {
            trailer.push_back(0);
        }
    }
}

} // namespace

// Adds to whatever out already holds, so the caller should pass a fresh SaveManifest. Statements
// before a fault stay in it.
int save_manifest_read(const std::string& path, SaveManifest* out, std::string* fault) {
    std::ifstream in(path);
    if (!in) {
        *fault = "cannot read the manifest";
        return -1;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> words = tool_split_words(line);
        if (words.empty()) {
            continue;
        }
        std::string message = statement(out, words);
        if (!message.empty()) {
            *fault = std::to_string(number) + ": " + message;
            return -1;
        }
    }
    return 0;
}

std::vector<std::uint8_t> save_manifest_image(const SaveManifest& manifest) {
    std::vector<std::uint8_t> bytes = {
        'S', 'D', 'A', 'T', 0, 1, static_cast<std::uint8_t>(manifest.version), 0};
    bytes.insert(bytes.end(), manifest.body.begin(), manifest.body.end());
    std::vector<std::uint8_t> trailer;
    const auto packages = static_cast<std::uint32_t>(manifest.packages.size());
    // Version 1 puts the packages first, then their length in bytes, then their count, and writes
    // no runtime lines. One package "ab" takes 4 + 4 + 3 = 11 bytes, so the two closing words are
    // 11 and 1.
    if (manifest.version == 1) {
        put_packages(manifest, trailer);
        put_word(trailer,
                 manifest.forceT ? manifest.lengthT : static_cast<std::uint32_t>(trailer.size()));
        put_word(trailer, manifest.forceP ? manifest.countP : packages);
    } else {
        put_word(trailer, manifest.forceR ? manifest.countR
                                          : static_cast<std::uint32_t>(manifest.runtimes.size()));
        for (const SaveRuntimeLine& line : manifest.runtimes) {
            put_word(trailer, line.number);
            put_word(trailer, line.type);
            put_word(trailer, line.forceLength ? line.length
                                               : static_cast<std::uint32_t>(line.payload.size()));
            trailer.insert(trailer.end(), line.payload.begin(), line.payload.end());
        }
        put_word(trailer, manifest.forceP ? manifest.countP : packages);
        put_packages(manifest, trailer);
        // The size is taken before this word is added, so the length does not include itself. With
        // no runtimes and no packages the trailer holds two zero counts and then 8.
        put_word(trailer,
                 manifest.forceT ? manifest.lengthT : static_cast<std::uint32_t>(trailer.size()));
    }
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    // The position counts from the start of the file, header included. A cut at or past the end
    // changes nothing, and a cut at 0 leaves an empty image.
    if (manifest.cut && manifest.cutAt < bytes.size()) {
        bytes.resize(manifest.cutAt);
    }
    return bytes;
}
