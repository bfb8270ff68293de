/*
 * Turns the text of a package manifest into checked dependency names and entries, stopping at the
 * first fault. The whole text is loaded before parsing starts, because a data=block entry consumes
 * the lines below it through the same cursor that drives the main loop. Each statement is split
 * into words and handed to the dependency or the entry parser. An entry is stored only after its
 * whole line has passed, together with its id and its top-level type, so later lines can refer
 * only to finished entries above them.
 */
#include "tools/rpkwrite/Manifest.h"

#include "tools/rpkwrite/rpk_names.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace {

// With its NUL such a name takes at most 32 bytes, and the image builder stores that length in a
// single byte.
constexpr std::size_t MAX_NAME = 31;
// The image builder copies the name into a 56-byte field without a check of its own, so 55
// characters leave room for the NUL.
constexpr std::size_t MAX_DEPENDENCY_NAME = 55;
// An id has to fit the low 16 bits of a parent word, whose high 16 bits carry the dependency
// number.
constexpr std::uint32_t MAX_LOW_ID = 65535;
// Bit 0 of the flags follows from the type and cannot be written in flags=. The image builder
// reads it to decide whether an entry carries bounds, so its constant of the same name must agree.
constexpr std::uint32_t INSTANCE_FLAG = 1;

// Types whose load runs only when the entry has data: without data such a
// record would stay unloaded for ever, so the manifest must ask for it.
bool needs_data(int type) {
    return type == 1 || type == 8 || type == 18; // IGAME, TGAME, VIEWPORT
}

// Bounds are required on these types and refused on the others; parseEntry also sets INSTANCE_FLAG
// from this test.
bool is_instance_type(int type) {
    return type >= 1 && type <= 3;
}

std::string short_type_name(int type) {
    // Skips the three characters of "UC_", so messages show the name the way a manifest may write
    // it.
    return res_type_uc_names[type] + 3;
}

// An unsigned number written in decimal or with "0x"; false when the word is
// not one or does not fit in 32 bits.
bool parse_number(const std::string& word, std::uint32_t* value) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    int base = 10;
    // A bare "0x" is too short for this test and stays in base 10, where the parse stops at the
    // "x" and the word is refused.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last)
        return false;
    auto [end, result] = std::from_chars(first, last, *value, base);
    // Both tests are needed: result reports a missing number or an overflow, end reports trailing
    // characters. "12ab" leaves 12 in value and still returns false, so value means nothing after
    // a failure.
    return result == std::errc() && end == last;
}

struct Word {
    std::string text;
    std::size_t start;
};

// Splits a line at blanks; a word starting with "#" ends it. "data=text:"
// and "data=object:" take the rest of the line as one word, blanks included.
std::vector<Word> split_words(const std::string& line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // Checked only where a word starts, so "name=a#b" keeps its "#".
        if (line[i] == '#')
            break;
        // Everything after the prefix is text, a "#" included, so the entry's other words have to
        // stand before this one.
        if (line.compare(i, 10, "data=text:") == 0 || line.compare(i, 12, "data=object:") == 0) {
            words.push_back({line.substr(i), i});
            break;
        }
        std::size_t end = line.find_first_of(" \t", i);
        if (end == std::string::npos)
            end = line.size();
        words.push_back({line.substr(i, end - i), i});
        i = end;
    }
    return words;
}

void append_text_line(std::vector<std::uint8_t>* data, const std::string& text) {
    data->insert(data->end(), text.begin(), text.end());
    data->push_back('\r');
    data->push_back('\n');
}

// A "text:" value: "\n" ends a line; the text ends with one NUL counted in
// its length.
void append_text_value(std::vector<std::uint8_t>* data, const std::string& text) {
    std::size_t start = 0;
    // The separator is the two characters backslash and n, hence the step of 2. "a\nb" becomes a,
    // CR, LF, b, NUL: 5 bytes. An empty text still gives the NUL, so it counts as data.
    for (std::size_t at; (at = text.find("\\n", start)) != std::string::npos; start = at + 2)
        append_text_line(data, text.substr(start, at - start));
    data->insert(data->end(), text.begin() + static_cast<long>(start), text.end());
    data->push_back(0);
}

void append_u32(std::vector<std::uint8_t>* data, std::uint32_t value) {
    // Low byte first: 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        data->push_back(static_cast<std::uint8_t>(value >> shift));
}

// Holds the state of one read. run() does not clear the lines, ids or top types, so each manifest
// needs a new parser.
class ManifestParser {
public:
    ManifestParser(const std::string& path, Manifest* manifest, ManifestError* error)
        : path(path), manifest(manifest), error(error) {}

    int run() {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail(0, "cannot read the manifest");
        std::string line;
        while (std::getline(in, line)) {
            // The stream is binary, so CR LF files keep their CR here. Removing it lets both line
            // endings parse alike and stops append_text_line from doubling the CR in a block.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        for (next = 0; next < lines.size();) {
            std::size_t index = next++;
            if (parseLine(static_cast<int>(index + 1), lines[index]) < 0)
                return -1;
        }
        return 0;
    }

private:
    int fail(int line, const std::string& message) {
        error->line = line;
        error->message = message;
        return -1;
    }

    int parseLine(int line, const std::string& text) {
        std::vector<Word> words = split_words(text);
        if (words.empty())
            return 0;
        if (words[0].text == "depend")
            return parseDepend(line, words);
        if (words[0].text == "entry")
            return parseEntry(line, words);
        return fail(line, "unknown keyword '" + words[0].text + "'");
    }

    int parseDepend(int line, const std::vector<Word>& words) {
        if (words.size() != 2)
            return fail(line, "depend takes one package file name");
        const std::string& name = words[1].text;
        // The name is stored in a NUL-terminated field, where an inner NUL would cut it short.
        if (name.find('\0') != std::string::npos)
            return fail(line, "dependency name holds a NUL byte");
        if (name.size() > MAX_DEPENDENCY_NAME)
            return fail(line, "dependency name '" + name + "' is over 55 characters");
        // The position gives the number: the first name becomes dependency 1, which parseParent
        // relies on.
        manifest->dependencies.push_back(name);
        return 0;
    }

    // A parent word: "0", an id of this package, or "h:low" for an id of
    // dependency h.
    int parseParent(int line, const std::string& word, std::uint32_t* parent) {
        std::size_t colon = word.find(':');
        if (colon == std::string::npos) {
            std::uint32_t low;
            if (!parse_number(word, &low))
                return fail(line, "bad parent '" + word + "'");
            // A larger number would spill into the dependency half of the word and silently name
            // another package's record.
            if (low > MAX_LOW_ID)
                return fail(line, "parent '" + word +
                                      "' is above 65535 (write h:low for a dependency's id)");
            *parent = low;
            return 0;
        }
        std::uint32_t h;
        std::uint32_t low;
        // For example "2:0x10" gives h = 2 and low = 16, stored as 2 << 16 | 16 = 0x20010. Whether
        // dependency 2 really has that id is not checked.
        if (!parse_number(word.substr(0, colon), &h) || !parse_number(word.substr(colon + 1), &low))
            return fail(line, "bad parent '" + word + "'");
        // Only dependencies declared so far count, so a depend line has to stand above the entries
        // that use it.
        if (h == 0 || h > manifest->dependencies.size())
            return fail(line, "parent '" + word + "' names dependency " + std::to_string(h) +
                                  ", which is not declared above");
        if (low == 0 || low > MAX_LOW_ID)
            return fail(line, "parent '" + word + "' has an id outside 1 to 65535");
        *parent = h << 16 | low;
        return 0;
    }

    int parseFlags(int line, const std::string& value, std::uint32_t* flags) {
        std::size_t start = 0;
        while (true) {
            std::size_t bar = value.find('|', start);
            std::string name =
                value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            int bit = rpk_flag_of(name.c_str());
            if (bit < 0)
                return fail(line, "unknown flag '" + name + "'");
            // Bit 0 is set from the type in parseEntry, and the directory entry keeps just one
            // byte of flags, so bits above 7 would be lost.
            if (bit < 1 || bit > 7)
                return fail(line,
                            std::string("flag ") + res_flag_names[bit] + " is outside bits 1 to 7");
            *flags |= 1u << bit;
            // No bar after this name means it was the last one. Naming a flag twice is harmless,
            // since its bit is just set again.
            if (bar == std::string::npos)
                return 0;
            start = bar + 1;
        }
    }

    // An "in=" value: an earlier entry of a game object's block; the child
    // itself takes PARENT 0.
    int parseHolder(int line, const std::string& value, std::uint32_t parent, std::uint32_t* in) {
        std::uint32_t id = 0;
        if (!parse_number(value, &id))
            return fail(line, "bad in '" + value + "'");
        // Id 0 is never stored in byId, so "in=0" is refused here and cannot be mistaken for the 0
        // that means no holder.
        auto holder = byId.find(id);
        if (holder == byId.end())
            return fail(line, "in " + value + " is not an earlier entry");
        // The image builder splits the holder's block after its first 8 bytes, which only a
        // data=object: block is sure to provide.
        if (!manifest->entries[holder->second].object)
            return fail(line, "in " + value + " is not a game object (data=object:)");
        if (parent != 0)
            return fail(line, "an entry in a game object takes parent 0");
        *in = id;
        return 0;
    }

    int parseBounds(int line, const std::string& value, float* bounds) {
        const char* p = value.data();
        const char* last = value.data() + value.size();
        for (int i = 0; i < 6; ++i) {
            auto [end, result] = std::from_chars(p, last, bounds[i]);
            // The first five numbers must be followed by a comma and the sixth by the end of the
            // value, so too few, too many or half-read numbers all fail.
            bool separated = (i < 5) ? (end < last && *end == ',') : (end == last);
            // from_chars also accepts "inf" and "nan", which is why the value itself is tested.
            if (result != std::errc() || !separated || !std::isfinite(bounds[i]))
                return fail(line, "bad bounds '" + value + "' (six numbers cx,cy,cz,hx,hy,hz)");
            p = end + 1;
        }
        return 0;
    }

    // Reads the raw lines after a "data=block" line up to its "end" line.
    int parseBlock(int line, std::vector<std::uint8_t>* data) {
        while (next < lines.size()) {
            // Advancing the shared cursor also consumes the "end" line, so run() never sees it as
            // a statement.
            const std::string& raw = lines[next++];
            std::size_t first = raw.find_first_not_of(" \t");
            std::size_t last = raw.find_last_not_of(" \t");
            // Blanks around "end" are ignored, so a block cannot contain a line made of that word
            // alone.
            if (first != std::string::npos && raw.compare(first, last - first + 1, "end") == 0) {
                // Even an empty block gets this NUL and therefore counts as data.
                data->push_back(0);
                return 0;
            }
            // The line goes in untrimmed, and a "#" in it is ordinary text.
            append_text_line(data, raw);
        }
        // All remaining lines are used up by now, so the fault is reported at the entry that
        // opened the block.
        return fail(line, "unterminated block (no 'end' line)");
    }

    int parseFile(int line, const std::string& name, std::vector<std::uint8_t>* data) {
        std::filesystem::path file(name);
        if (file.is_relative())
            file = std::filesystem::path(path).parent_path() / file;
        // Only a regular file: the stream buffer of a folder fails in ways
        // that do not come back as a stream state.
        std::error_code failed;
        if (!std::filesystem::is_regular_file(file, failed))
            return fail(line, "cannot read data file '" + name + "'");
        // A failed call returns the largest possible value, so failed has to be tested before the
        // resize below.
        std::uintmax_t size = std::filesystem::file_size(file, failed);
        std::ifstream in(file, std::ios::binary);
        if (failed || !in)
            return fail(line, "cannot read data file '" + name + "'");
        data->resize(size);
        in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(size));
        // A short count means the file shrank after its size was taken; a byte left over means it
        // grew.
        if (static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != EOF)
            return fail(line, "cannot read data file '" + name + "' (it changed while read)");
        return 0;
    }

    // Fills data for all forms but "none", which only sets its flag. That lets parseEntry tell a
    // deliberate lack of data from data that turned out empty, such as an empty file.
    int parseData(int line, const std::string& value, std::vector<std::uint8_t>* data, bool* none,
                  bool* object) {
        if (value == "none") {
            *none = true;
            return 0;
        }
        if (value == "block")
            return parseBlock(line, data);
        // "file:" without a path fails this test and ends up as bad data.
        if (value.compare(0, 5, "file:") == 0 && value.size() > 5)
            return parseFile(line, value.substr(5), data);
        if (value.compare(0, 5, "text:") == 0) {
            append_text_value(data, value.substr(5));
            return 0;
        }
        if (value.compare(0, 7, "object:") == 0) {
            *object = true;
            // A game object's block: no resources, no children, then one
            // "RSD" chunk holding the text.
            std::vector<std::uint8_t> text;
            append_text_value(&text, value.substr(7));
            // These two words are the resource and child counts. For "gametype 13" the text is 11
            // characters and a NUL, so the size word is 12 and the block is 4 + 4 + 4 + 4 + 12 =
            // 28 bytes.
            append_u32(data, 0);
            append_u32(data, 0);
            data->insert(data->end(), {'R', 'S', 'D', 0});
            append_u32(data, static_cast<std::uint32_t>(text.size()));
            data->insert(data->end(), text.begin(), text.end());
            return 0;
        }
        return fail(line, "bad data '" + value + "'");
    }

    // Parses the three fixed words, then the optional ones in any order, and only then applies the
    // rules that link them. The entry is built locally, so a fault leaves no partial entry behind.
    int parseEntry(int line, const std::vector<Word>& words) {
        if (words.size() < 4)
            return fail(line, "entry takes ID TYPE PARENT and then its words");
        ManifestEntry entry;
        entry.line = line;
        const std::string& idWord = words[1].text;
        if (!parse_number(idWord, &entry.id))
            return fail(line, "bad id '" + idWord + "'");
        if (entry.id == 0 || entry.id > MAX_LOW_ID)
            return fail(line, "id " + idWord + " is outside 1 to 65535");
        // Ids are unique across the package, entries held in game objects included, because one
        // map serves them all.
        auto previous = byId.find(entry.id);
        if (previous != byId.end())
            return fail(line, "duplicate id " + idWord + " (first at line " +
                                  std::to_string(manifest->entries[previous->second].line) + ")");
        entry.type = rpk_type_of(words[2].text.c_str());
        if (entry.type < 0)
            return fail(line, "unknown type '" + words[2].text + "'");
        if (parseParent(line, words[3].text, &entry.parent) < 0)
            return -1;

        bool seen[5] = {};
        bool dataNone = false;
        bool dataGiven = false;
        static const char* const keys[5] = {"name=", "flags=", "bounds=", "data=", "in="};
        for (std::size_t w = 4; w < words.size(); ++w) {
            const std::string& word = words[w].text;
            int key = -1;
            // No key is the start of another, so at most one can match.
            for (int k = 0; k < 5; ++k) {
                if (word.compare(0, std::char_traits<char>::length(keys[k]), keys[k]) == 0)
                    key = k;
            }
            if (key < 0)
                return fail(line, "unknown word '" + word + "'");
            if (seen[key])
                return fail(line, std::string(keys[key]) + " given twice");
            seen[key] = true;
            std::string value = word.substr(std::char_traits<char>::length(keys[key]));
            int result = 0;
            if (key == 0) {
                if (value.empty())
                    return fail(line, "empty name");
                if (value.find('\0') != std::string::npos)
                    return fail(line, "name holds a NUL byte");
                if (value.size() > MAX_NAME)
                    return fail(line, "name '" + value + "' is over 31 characters");
                entry.name = value;
            } else if (key == 1) {
                result = parseFlags(line, value, &entry.flags);
            } else if (key == 2) {
                entry.hasBounds = true;
                result = parseBounds(line, value, entry.bounds);
            } else if (key == 3) {
                // Only the wording of the missing-data message depends on this.
                dataGiven = true;
                result = parseData(line, value, &entry.data, &dataNone, &entry.object);
            } else {
                // The parent is a fixed word and has already been parsed, so parseHolder can check
                // it wherever in= stands.
                result = parseHolder(line, value, entry.parent, &entry.in);
            }
            if (result < 0)
                return -1;
        }

        std::string typeName = short_type_name(entry.type);
        // Tested after the loop because bounds= may be the last word of the line.
        if (is_instance_type(entry.type)) {
            if (!entry.hasBounds)
                return fail(line, "bounds missing on a " + typeName + " entry");
            entry.flags |= INSTANCE_FLAG;
        } else if (entry.hasBounds) {
            return fail(line, "bounds given on a " + typeName + " entry");
        }
        // data=none is the only way past this for these types; an empty data file is refused too.
        if (needs_data(entry.type) && entry.data.empty() && !dataNone)
            return fail(line, "a " + typeName + " entry without data never loads" +
                                  (dataGiven ? " (its data is empty)" : "") +
                                  "; write data=none for a record without data");
        // A top-level entry is its own top, so its type is the starting value.
        int topType = entry.type;
        if (entry.parent != 0 && (entry.parent >> 16) == 0) {
            // The engine finds a parent by a lookup filtered by the child's
            // type: only the subtrees of top-level records of that type.
            auto parent = byId.find(entry.parent);
            if (parent == byId.end())
                return fail(line, "parent " + words[3].text + " is not an earlier entry");
            topType = topTypes[parent->second];
            // A type 8 entry below a top-level type 8 entry passes, while a type 3 entry there is
            // refused. A parent that hangs below a dependency's record has -1 here, which matches
            // no type, so it is refused as well.
            if (topType != entry.type)
                return fail(line, "parent " + words[3].text + " is not found under type " +
                                      typeName + ": it is not below a top-level " + typeName +
                                      " entry");
        } else if (entry.parent != 0) {
            topType = -1; // below a record of a dependency: its top level is unknown
        }
        // The index is taken before the push. byId, topTypes and entries have to grow together,
        // since an index found in byId is used in both lists.
        byId[entry.id] = manifest->entries.size();
        topTypes.push_back(topType);
        manifest->entries.push_back(std::move(entry));
        return 0;
    }

    // A reference, so the caller's string has to outlive the parser; parseFile resolves relative
    // data paths against it.
    const std::string& path;
    Manifest* manifest;
    ManifestError* error;
    std::vector<std::string> lines;
    // Index of the first line not yet consumed, moved by both run() and parseBlock.
    std::size_t next = 0;
    std::unordered_map<std::uint32_t, std::size_t> byId;
    // Per entry: the type of its top-level ancestor in this package, -1 when
    // it hangs below a record of a dependency.
    std::vector<int> topTypes;
};

} // namespace

// Clears the manifest first. After a failure it may still hold the statements read before the
// fault, so it should be used only when 0 is returned.
int rpk_manifest_read(const std::string& path, Manifest* manifest, ManifestError* error) {
    *manifest = Manifest();
    return ManifestParser(path, manifest, error).run();
}
