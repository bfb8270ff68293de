/*
 * Reads a road network description, one statement a line, into the caller's RoadDescription.
 * road_description_read splits the lines and passes them to a single Parser, which appends
 * crossings, roads and turns and remembers what has been given so far. Names are resolved as the
 * lines come: a road needs its crossings declared before it, and alter needs its road. A fault
 * travels back as false, with its text left in the parser's message.
 */
#include "tools/roadnetwrite/RoadDescription.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

// The largest magnitude a number of a description may have.
constexpr double kCoordinateLimit = 1e30;

// Cuts at the first "#" even inside a word, so "road a#b" gives "road" and "a"; without one, find
// returns npos and the whole line is kept. Splitting at white space also drops a carriage return
// at the end of the line.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// The empty word is refused first, because strtol would stop at its terminator and it would pass
// as 0. *value is overwritten even when the result is false.
bool parse_int(const std::string& word, long low, long high, long* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would make a good
    // number fail.
    errno = 0;
    *value = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && *value >= low && *value <= high;
}

// Splits at the first two commas: "1,0,2" has them at 1 and 3 and gives "1", "0" and "2". Further
// commas stay in the third piece. p may be partly written when the result is false.
bool parse_point(const std::string& word, Point3* p) {
    std::size_t a = word.find(',');
    std::size_t b = a == std::string::npos ? a : word.find(',', a + 1);
    if (b == std::string::npos) {
        return false;
    }
    return tool_parse_double(word.substr(0, a), kCoordinateLimit, &p->x) &&
           tool_parse_double(word.substr(a + 1, b - a - 1), kCoordinateLimit, &p->y) &&
           tool_parse_double(word.substr(b + 1), kCoordinateLimit, &p->z);
}

// Lives for one whole file, so that the duplicate checks span all its lines. It writes straight
// into the description, and statements before a fault stay in it.
class Parser {
public:
    explicit Parser(RoadDescription* d) : d(d) {}

    // Reads one statement; false with message set on a fault.
    bool statement(const std::vector<std::string>& words, int line);
    std::string message;

private:
    // Returns false so that a check can be written as "test || fail(text)" and handed straight
    // back to the caller.
    bool fail(const std::string& text) {
        message = text;
        return false;
    }
    bool number(const std::string& word, double* value, const char* what) {
        return tool_parse_double(word, kCoordinateLimit, value) ||
               fail(std::string("bad ") + what + " \"" + word + "\"");
    }
    bool integer(const std::string& word, long low, long high, long* value, const char* what) {
        return parse_int(word, low, high, value) ||
               fail(std::string("bad ") + what + " \"" + word + "\"");
    }
    // Reads the two counts after "tracks" at words[i].
    bool trackCounts(const std::vector<std::string>& words, std::size_t i, RoadStatement* road) {
        long ab;
        long ba;
        // words[i] is "tracks" itself, so the counts are at i + 1 and i + 2. The road is changed
        // only when both are good.
        if (i + 2 >= words.size()) {
            return fail("\"tracks\" needs two counts");
        }
        if (!integer(words[i + 1], 0, 64, &ab, "track count") ||
            !integer(words[i + 2], 0, 64, &ba, "track count")) {
            return false;
        }
        road->towardsB = int(ab);
        road->towardsA = int(ba);
        return true;
    }
    bool addCrossing(const std::string& name, Point3 centre, bool light, int line);
    bool addRoad(const RoadStatement& road);
    RoadStatement* findRoad(const std::string& name);
    // Reads "tracks AB BA", "flag K" and "via POINT..." from words[i] on.
    bool roadOptions(const std::vector<std::string>& words, std::size_t i, RoadStatement* road,
                     bool tracksAllowed);
    bool grid(const std::vector<std::string>& words, int line);
    bool turn(const std::vector<std::string>& words, int line);

    RoadDescription* d;
    // The names of the crossings added by this parser, kept beside the list for lookup;
    // addCrossing updates both.
    std::set<std::string> crossingNames;
    bool seenNetwork = false;
    bool seenSize = false;
    bool seenLane = false;
};

// insert reports whether the name was new, so one call both tests and records it. light and grid
// crossings share the same names.
bool Parser::addCrossing(const std::string& name, Point3 centre, bool light, int line) {
    if (!crossingNames.insert(name).second) {
        return fail("crossing \"" + name + "\" given twice");
    }
    d->crossings.push_back(CrossingStatement{line, name, centre, light});
    return true;
}

// The pointer goes into the roads vector and holds only until the next road is added.
RoadStatement* Parser::findRoad(const std::string& name) {
    for (RoadStatement& r : d->roads) {
        if (r.name == name) {
            return &r;
        }
    }
    return nullptr;
}

// Both ends must already be known crossings and must differ. The road is stored after all checks,
// so a refused one leaves the list as it was.
bool Parser::addRoad(const RoadStatement& road) {
    if (findRoad(road.name) != nullptr) {
        return fail("road \"" + road.name + "\" given twice");
    }
    for (const std::string* end : {&road.a, &road.b}) {
        if (crossingNames.count(*end) == 0) {
            return fail("road \"" + road.name + "\" names an unknown crossing \"" + *end + "\"");
        }
    }
    if (road.a == road.b) {
        return fail("road \"" + road.name + "\" joins a crossing to itself");
    }
    d->roads.push_back(road);
    return true;
}

// Reads options from words[i] to the end of the line; a repeated one replaces the earlier value.
// tracksAllowed is false for a road statement, whose counts have fixed places, and true for alter.
bool Parser::roadOptions(const std::vector<std::string>& words, std::size_t i, RoadStatement* road,
                         bool tracksAllowed) {
    while (i < words.size()) {
        long n;
        if (words[i] == "tracks" && tracksAllowed) {
            if (!trackCounts(words, i, road)) {
                return false;
            }
            i += 3;
        } else if (words[i] == "flag") {
            if (i + 1 >= words.size()) {
                return fail("\"flag\" needs an index");
            }
            if (!integer(words[i + 1], INT_MIN, INT_MAX, &n, "flag index")) {
                return false;
            }
            road->flag = int(n);
            i += 2;
        } else if (words[i] == "via") {
            // Starts the route afresh, so that alter replaces the old points instead of adding to
            // them.
            road->via.clear();
            // Takes all the remaining words as points, so via must come last: a "flag" after it is
            // refused as a bad point.
            for (++i; i < words.size(); ++i) {
                Point3 p;
                if (!parse_point(words[i], &p)) {
                    return fail("bad point \"" + words[i] + "\"");
                }
                road->via.push_back(p);
            }
            if (road->via.empty()) {
                return fail("\"via\" needs a point");
            }
        } else {
            return fail("unknown word \"" + words[i] + "\"");
        }
    }
    return true;
}

// Makes n x m crossings and joins neighbours along x and z. With prefix g, counts 2 and 3 and
// spacing 100 it gives 6 crossings, g_0_0 to g_1_2, the last at (100, 0, 200), and 3 roads along x
// plus 4 along z.
bool Parser::grid(const std::vector<std::string>& words, int line) {
    long n;
    long m;
    double spacing;
    if (words.size() < 5) {
        return fail("grid needs a prefix, two counts and a spacing");
    }
    if (!integer(words[2], 1, 1000, &n, "grid count") ||
        !integer(words[3], 1, 1000, &m, "grid count") || !number(words[4], &spacing, "spacing")) {
        return false;
    }
    // Serves as a pattern: line and track counts are set once, while name and ends are rewritten
    // for each road below.
    RoadStatement road;
    road.line = line;
    std::set<std::pair<long, long>> lights;
    std::size_t i = 5;
    while (i < words.size()) {
        if (words[i] == "tracks") {
            if (!trackCounts(words, i, &road)) {
                return false;
            }
            i += 3;
        } else if (words[i] == "light") {
            // Like via, the list of lights runs to the end of the line, so tracks must come before
            // it. Indices start at 0: with counts 2 and 3 the last crossing is "1,2".
            for (++i; i < words.size(); ++i) {
                std::size_t comma = words[i].find(',');
                long a;
                long b;
                if (comma == std::string::npos ||
                    !parse_int(words[i].substr(0, comma), 0, n - 1, &a) ||
                    !parse_int(words[i].substr(comma + 1), 0, m - 1, &b)) {
                    return fail("bad grid crossing \"" + words[i] + "\"");
                }
                lights.insert({a, b});
            }
        } else {
            return fail("unknown word \"" + words[i] + "\"");
        }
    }
    const std::string& prefix = words[1];
    auto name = [&](long a, long b) {
        return prefix + "_" + std::to_string(a) + "_" + std::to_string(b);
    };
    // All crossings come before the first road, because addRoad refuses unknown ends and the road
    // from g_0_0 to g_1_0 reaches into a later round of this loop.
    for (long a = 0; a < n; ++a) {
        for (long b = 0; b < m; ++b) {
            Point3 centre{double(a) * spacing, 0, double(b) * spacing};
            if (!addCrossing(name(a, b), centre, lights.count({a, b}) != 0, line)) {
                return false;
            }
        }
    }
    for (long a = 0; a < n; ++a) {
        for (long b = 0; b < m; ++b) {
            // The last crossing in a direction has no neighbour there, so it starts no road that
            // way.
            if (a + 1 < n) {
                road.name = name(a, b) + "_x";
                road.a = name(a, b);
                road.b = name(a + 1, b);
                if (!addRoad(road)) {
                    return false;
                }
            }
            if (b + 1 < m) {
                road.name = name(a, b) + "_z";
                road.a = name(a, b);
                road.b = name(a, b + 1);
                if (!addRoad(road)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Options come in pairs of a word and its value. The crossing and road names are stored as text
// without a lookup here.
bool Parser::turn(const std::vector<std::string>& words, int line) {
    if (words.size() < 4) {
        return fail("turn needs a crossing and two roads");
    }
    TurnStatement t;
    t.line = line;
    t.crossing = words[1];
    t.from = words[2];
    t.to = words[3];
    for (std::size_t i = 4; i < words.size(); i += 2) {
        long v;
        if (i + 1 >= words.size()) {
            return fail("\"" + words[i] + "\" needs a value");
        }
        if (words[i] == "priority") {
            if (!integer(words[i + 1], 0, 65535, &v, "priority")) {
                return false;
            }
            // Tells a priority of 0 that was given from one left out; hasFlag does the same for
            // the flag.
            t.hasPriority = true;
            t.priority = int(v);
        } else if (words[i] == "flag") {
            if (!integer(words[i + 1], INT_MIN, INT_MAX, &v, "flag index")) {
                return false;
            }
            t.hasFlag = true;
            t.flag = int(v);
        } else {
            return fail("unknown word \"" + words[i] + "\"");
        }
    }
    d->turns.push_back(t);
    return true;
}

// Expects at least one word; road_description_read skips empty lines for that reason.
bool Parser::statement(const std::vector<std::string>& words, int line) {
    const std::string& key = words[0];
    double value;
    long n;
    if (key == "network" || key == "size" || key == "lane") {
        // One reference picks the marker of the keyword, so the three share the test for a second
        // use.
        bool& seen = key == "network" ? seenNetwork : (key == "size" ? seenSize : seenLane);
        if (seen) {
            return fail("\"" + key + "\" given twice");
        }
        seen = true;
        if (words.size() != 2) {
            return fail("\"" + key + "\" needs one value");
        }
        if (key == "network") {
            if (!integer(words[1], 0, 0xffffffffL, &n, "network id")) {
                return false;
            }
            d->networkId = std::uint32_t(n);
            return true;
        }
        // For a word that is no number this text replaces the "bad size" or "bad lane" that number
        // has just set. value is compared only after it was read.
        if (!number(words[1], &value, key.c_str()) || value <= 0) {
            return fail("\"" + key + "\" needs a length above 0");
        }
        (key == "size" ? d->size : d->lane) = value;
        return true;
    }
    if (key == "crossing" || key == "light") {
        Point3 c;
        if (words.size() != 5) {
            return fail("\"" + key + "\" needs a name and a centre");
        }
        // The chain stops at the first bad coordinate, whose message stands, and the crossing is
        // added only when all three are good.
        return number(words[2], &c.x, "coordinate") && number(words[3], &c.y, "coordinate") &&
               number(words[4], &c.z, "coordinate") &&
               addCrossing(words[1], c, key == "light", line);
    }
    if (key == "road") {
        if (words.size() < 6) {
            return fail("road needs a name, two crossings and two track counts");
        }
        RoadStatement road;
        road.line = line;
        road.name = words[1];
        road.a = words[2];
        road.b = words[3];
        if (!integer(words[4], 0, 64, &n, "track count")) {
            return false;
        }
        road.towardsB = int(n);
        if (!integer(words[5], 0, 64, &n, "track count")) {
            return false;
        }
        road.towardsA = int(n);
        // The options are read before the road is added, so a fault in them stores no road.
        return roadOptions(words, 6, &road, false) && addRoad(road);
    }
    if (key == "alter") {
        if (words.size() < 2) {
            return fail("alter needs a road");
        }
        RoadStatement* road = findRoad(words[1]);
        if (road == nullptr) {
            return fail("unknown road \"" + words[1] + "\"");
        }
        // alter edits the stored road in place, grid roads such as g_0_0_x included, and the road
        // then carries the line of its latest alter.
        road->line = line;
        return roadOptions(words, 2, road, true);
    }
    if (key == "grid") {
        return grid(words, line);
    }
    if (key == "turn") {
        return turn(words, line);
    }
    return fail("unknown statement \"" + key + "\"");
}

} // namespace

int road_description_read(const std::string& path, RoadDescription* description,
                          DescriptionFault* fault) {
    Parser parser(description);
    auto statement = [&parser](const std::string& text, int line) {
        std::vector<std::string> words = split_words(text);
        return words.empty() || parser.statement(words, line);
    };
    // The message goes by address, since its text is set only while the lines are being read.
    return tool_read_lines(path, statement, &parser.message, fault);
}
