/*
 * Turns a text description of walk networks into statement structs, checking the form of each line
 * as it comes. The reader splits a line into words and passes them to one Parser, which opens a
 * new struct at "network" and adds the other statements to the latest one. Parsing stops at the
 * first fault, whose text stays in the parser for the line reader to pick up. Geometry is not
 * judged here, only words, counts and keys.
 */
#include "tools/walkwrite/WalkDescription.h"

#include "tools/tool_words.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// The largest magnitude a number of a description may have.
constexpr double kCoordinateLimit = 1e7;

// Carries what must be remembered from line to line. Results are appended to the caller's vector,
// so networks read before a fault remain in it.
class Parser {
public:
    explicit Parser(std::vector<WalkNetworkStatement>* networks) : networks(networks) {}

    bool statement(const std::vector<std::string>& words, int line);
    std::string message;

private:
    // Answers false so that a caller can store the text and leave in one return statement.
    bool fail(const std::string& text) {
        message = text;
        return false;
    }
    bool number(const std::string& word, double* value) {
        return tool_parse_double(word, kCoordinateLimit, value) ||
               fail("bad number \"" + word + "\"");
    }
    bool key(const std::string& word, std::int32_t* value) {
        int parsed = 0;
        // The full int range is allowed, negative keys included; *value is written only when the
        // word is good.
        if (!tool_parse_int(word, INT_MIN, INT_MAX, &parsed)) {
            return fail("bad key \"" + word + "\"");
        }
        *value = parsed;
        return true;
    }
    // The pointer holds only until the next network is added, because push_back may move the
    // elements. It is therefore fetched anew for each line.
    WalkNetworkStatement* current() { return networks->empty() ? nullptr : &networks->back(); }

    std::vector<WalkNetworkStatement>* networks;
    // The keys of all networks this parser has read, kept across networks to find duplicates.
    std::set<std::int32_t> keys;
    std::set<std::string> seen; // statements given once a network
};

// words must not be empty, as its first word is read unchecked; the caller skips blank lines.
bool Parser::statement(const std::vector<std::string>& words, int line) {
    const std::string& word = words[0];
    if (word == "network") {
        if (words.size() != 2) {
            return fail("\"network\" needs a key");
        }
        WalkNetworkStatement n;
        n.line = line;
        if (!key(words[1], &n.key)) {
            return false;
        }
        if (!keys.insert(n.key).second) {
            return fail("network " + words[1] + " given twice");
        }
        networks->push_back(n);
        // A new network may again give its own origin and plane.
        seen.clear();
        return true;
    }
    WalkNetworkStatement* n = current();
    // Tested before the check for a network, so a misspelt first line is reported as unknown
    // rather than as misplaced.
    if (word != "origin" && word != "plane" && word != "corner" && word != "neighbours") {
        return fail("unknown statement \"" + word + "\"");
    }
    if (n == nullptr) {
        return fail("\"" + word + "\" before any network");
    }
    // Corners and neighbours are left out because they may be repeated: each such line adds to the
    // lists.
    if (word == "origin" || word == "plane") {
        if (!seen.insert(word).second) {
            return fail("\"" + word + "\" given twice");
        }
    }
    if (word == "origin") {
        if (words.size() != 3) {
            return fail("\"origin\" needs X and Z");
        }
        return number(words[1], &n->originX) && number(words[2], &n->originZ);
    }
    if (word == "plane") {
        if (words.size() != 4) {
            return fail("\"plane\" needs A, B and C");
        }
        return number(words[1], &n->plane[0]) && number(words[2], &n->plane[1]) &&
               number(words[3], &n->plane[2]);
    }
    if (word == "corner") {
        WalkCorner c;
        c.line = line;
        // Three words make a wall and five a doorway: "corner 4 2" or "corner 4 2 door 7". Four
        // words, such as a "door" without its key, are refused.
        if (words.size() != 3 && !(words.size() == 5 && words[3] == "door")) {
            return fail("\"corner\" needs X and Z, and \"door KEY\" for a doorway");
        }
        if (!number(words[1], &c.x) || !number(words[2], &c.z)) {
            return false;
        }
        if (words.size() == 5) {
            if (!key(words[4], &c.door)) {
                return false;
            }
            // -1 in door marks a wall, so a doorway with that key could not be told from one.
            if (c.door == -1) {
                return fail("a doorway cannot lead into key -1");
            }
        }
        n->corners.push_back(c);
        return true;
    }
    // A line without keys is accepted and adds nothing. Repeated keys are kept here and dropped
    // when the network is encoded.
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::int32_t k = 0;
        if (!key(words[i], &k)) {
            return false;
        }
        n->neighbours.push_back(k);
    }
    return true;
}

} // namespace

int walk_description_read(const std::string& path, std::vector<WalkNetworkStatement>* networks,
                          WalkFault* fault) {
    Parser parser(networks);
    auto statement = [&parser](const std::string& text, int line) {
        std::vector<std::string> words = tool_split_words(text);
        // Empty and comment-only lines count as good, but still advance the line number.
        return words.empty() || parser.statement(words, line);
    };
    // The parser must live until this call returns, since both the lambda and the message pointer
    // refer to it.
    return tool_read_lines(path, statement, &parser.message, fault);
}
