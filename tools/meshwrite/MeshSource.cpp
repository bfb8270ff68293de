/*
 * Turns the text of a mesh description into the bytes of an "OSTO" mesh file and the text of its
 * bone file. mesh_source_parse hands the text line by line to a Parser, which picks a handler by
 * the first word and appends the result to the caller's MeshSource. Material and geometry
 * statements act on the section opened last, so their place in the text matters. Checks that need
 * a whole section wait until the last line is read. mesh_file_image and mesh_bone_text then lay
 * out the result and rely on those checks having passed.
 */
#include "tools/meshwrite/MeshSource.h"

#include "tools/tool_words.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// The largest grid, 255 cells a side, has 256 x 256 = 65536 vertices and so fills a section
// exactly.
constexpr int kMostVertices = 65536;

// Writes the low byte first whatever the machine's own byte order, so 0x10 becomes 10 00 00 00.
// The address need not be aligned.
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int n = 0; n < 4; ++n) {
        at[n] = static_cast<std::uint8_t>(v >> (8 * n));
    }
}

void put16(std::uint8_t* at, int v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Copies the bit pattern with memcpy, since reading a float through an integer pointer is
// undefined behaviour. 1.0f is 0x3F800000 and is written 00 00 80 3F.
void putf(std::uint8_t* at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(at, bits);
}

// Builds all 136 bytes even if a shorter header is chosen later; the offsets must agree with those
// in Parser::material. The first four bytes stay 0 until mesh_file_image puts the header size
// there.
void default_header(std::uint8_t* h) {
    std::memset(h, 0, 136);
    for (int n = 0; n < 4; ++n) {
        putf(h + 4 + 4 * n, 1.0f);
    }
    putf(h + 32, 1.0f);
    put32(h + 40, 0x10);
    for (int n = 0; n < 7; ++n) {
        put16(h + 44 + 2 * n, -1);
    }
    // Must equal the default vertexSize of MeshSourceSection, because a source without a
    // vertexsize statement leaves both as they are.
    put32(h + 60, 44);
    for (int n = 0; n < 3; ++n) {
        put16(h + 64 + 2 * n, -1);
    }
    // No statement reaches this field, so it is -1 in headers of 80 bytes or more, and shorter
    // ones end before it.
    put16(h + 78, -1);
}

// Takes off the sign and the "0x" itself, since std::from_chars accepts neither for an unsigned
// value, and then needs the digits to run to the end of the word. "-0x10" gives -16; "", "-", "+5"
// and "12a" are refused. *value is written only on success.
bool parse_int(const std::string& word, long long low, long long high, long long* value) {
    const char* begin = word.data();
    const char* end = begin + word.size();
    bool negative = begin != end && *begin == '-';
    const char* digits = negative ? begin + 1 : begin;
    int base = 10;
    // A bare "0x" is too short for this test, so it is read as decimal, stops at the x and is
    // refused.
    if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
        base = 16;
    }
    unsigned long long magnitude = 0;
    auto [stop, result] = std::from_chars(digits, end, magnitude, base);
    if (result != std::errc() || stop != end || digits == end) {
        return false;
    }
    long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

// std::from_chars also reads "inf" and "nan", which the last test turns away. *value may have
// changed even when the result is false, as with "1.5m".
bool parse_float(const std::string& word, float* value) {
    auto [stop, result] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return result == std::errc() && stop == word.data() + word.size() && std::isfinite(*value);
}

// number is the line that fail reports and words its split text; mesh_source_parse sets both
// before it calls statement. words[0] is the keyword, so arguments count from 1.
struct Parser {
    MeshSource* source;
    MeshSourceError* error;
    int number = 0;
    std::vector<std::string> words;

    int fail(const std::string& message) {
        error->line = number;
        error->message = message;
        return -1;
    }

    // Words after the ones read are not looked at, so statements of a fixed length compare
    // words.size() themselves. out may be partly filled when this returns false.
    bool floats(std::size_t from, int count, float* out) {
        if (words.size() < from + count) {
            return false;
        }
        for (int n = 0; n < count; ++n) {
            if (!parse_float(words[from + n], &out[n])) {
                return false;
            }
        }
        return true;
    }

    // The colour must be the last two words of the line: box asks at 4, so a coloured box has
    // exactly 6 words.
    bool colour(std::size_t at, std::uint32_t* out) {
        long long v = 0;
        if (at + 2 != words.size() || words[at] != "colour" ||
            !parse_int(words[at + 1], 0, 0xFFFFFFFFLL, &v)) {
            return false;
        }
        *out = static_cast<std::uint32_t>(v);
        return true;
    }

    // Needs an open section, which statement makes sure of. The reference holds until another
    // section is pushed.
    MeshSourceSection& section() { return source->sections.back(); }

    // Corners 0 to 3 span the quad, 1 and 2 its diagonal; order names the
    // corners of its two triangles.
    void quad(const float* corners, const float* normal, std::uint32_t tint, const float* uv,
              const std::uint32_t (&order)[6]) {
        MeshSourceSection& s = section();
        // The corners in order count from this quad's first vertex, so they are shifted past what
        // the section already holds: after 4 vertices, 0, 2, 1 becomes 4, 6, 5.
        std::uint32_t first = static_cast<std::uint32_t>(s.vertices.size());
        for (int n = 0; n < 4; ++n) {
            MeshSourceVertex v;
            std::memcpy(v.position, corners + 3 * n, sizeof(v.position));
            std::memcpy(v.normal, normal, sizeof(v.normal));
            v.uv[0][0] = uv[2 * n];
            v.uv[0][1] = uv[2 * n + 1];
            v.colour = tint;
            s.vertices.push_back(v);
        }
        for (std::uint32_t corner : order) {
            s.indices.push_back(first + corner);
        }
    }

    int vertex();
    int box();
    int grid();
    int glyphs();
    int material(const std::string& keyword);
    int statement();
};

// Walks the named parts in whatever order they come. The vertex joins the section after the whole
// line has been read, so a faulty line adds none.
int Parser::vertex() {
    MeshSourceVertex v;
    if (!floats(1, 3, v.position)) {
        return fail("vertex needs x, y and z");
    }
    std::map<std::string, bool> seen;
    for (std::size_t at = 4; at < words.size();) {
        const std::string& part = words[at];
        if (seen[part]) {
            return fail("vertex gives " + part + " twice");
        }
        seen[part] = true;
        // The number of words after each part's name; it both checks the values and moves at to
        // the next part.
        static const std::map<std::string, int> sizes = {
            {"normal", 3}, {"uv", 2}, {"uv2", 2}, {"uv3", 2}, {"weights", 2}, {"colour", 1}};
        auto found = sizes.find(part);
        if (found == sizes.end()) {
            return fail("unknown vertex part \"" + part + "\"");
        }
        float values[3] = {};
        long long c = 0;
        if (part == "colour") {
            if (at + 1 >= words.size() || !parse_int(words[at + 1], 0, 0xFFFFFFFFLL, &c)) {
                return fail("colour needs a 32-bit value");
            }
            v.colour = static_cast<std::uint32_t>(c);
        } else if (!floats(at + 1, found->second, values)) {
            return fail(part + " needs " + std::to_string(found->second) + " numbers");
        } else if (part == "normal") {
            std::memcpy(v.normal, values, sizeof(v.normal));
        } else if (part == "weights") {
            std::memcpy(v.weights, values, sizeof(v.weights));
        } else {
            // "uv2" gives '2' - '1' = 1 and "uv3" gives 2; plain "uv" has no digit to read and is
            // set 0.
            int set = part == "uv" ? 0 : part[2] - '1';
            v.uv[set][0] = values[0];
            v.uv[set][1] = values[1];
        }
        // Skips the name and its values: a normal at word 4 moves at to 8, and a uv there moves it
        // to 11.
        at += 1 + found->second;
    }
    section().vertices.push_back(v);
    return 0;
}

// Adds 24 vertices and 36 indices. Faces share no vertices, because a corner needs a different
// normal for each of the three faces that meet in it.
int Parser::box() {
    float size[3];
    std::uint32_t tint = 0xFFFFFFFFu;
    if (!floats(1, 3, size) || (words.size() != 4 && !colour(4, &tint)) || size[0] <= 0 ||
        size[1] <= 0 || size[2] <= 0) {
        return fail("box needs three sizes above 0 and may take a colour");
    }
    // Half sizes, as the box is centred: 2 4 6 runs from -1 to 1, -2 to 2 and -3 to 3.
    float h[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Each face: its axis and side; corners walk its two other axes.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side : {1, -1}) {
            // The cyclic order keeps a, b and axis right-handed (axis 1 gives 2 and 0), and the
            // winding depends on that.
            int a = (axis + 1) % 3;
            int b = (axis + 2) % 3;
            float normal[3] = {};
            normal[axis] = static_cast<float>(side);
            float corners[12];
            const float su[4] = {-1, 1, -1, 1};
            const float sv[4] = {1, 1, -1, -1};
            for (int n = 0; n < 4; ++n) {
                float* c = corners + 3 * n;
                c[axis] = side * h[axis];
                // Outward faces keep one winding whichever side they are on.
                c[a] = su[n] * h[a] * side;
                c[b] = sv[n] * h[b];
            }
            // Counter-clockwise seen from outside, the side the renderer
            // draws (it culls what is clockwise on the screen).
            quad(corners, normal, tint, uv, {0, 2, 1, 1, 2, 3});
        }
    }
    return 0;
}

// Neighbouring cells share vertices: 2 cells a side make 9 vertices and 24 indices. The height 0
// and the upward normal are the vertex defaults.
int Parser::grid() {
    long long cells = 0;
    float size = 0;
    std::uint32_t tint = 0xFFFFFFFFu;
    if (words.size() < 3 || !parse_int(words[1], 1, 255, &cells) || !floats(2, 1, &size) ||
        size <= 0 || (words.size() != 3 && !colour(3, &tint))) {
        return fail("grid needs cells from 1 to 255 and a size above 0, and may take a colour");
    }
    MeshSourceSection& s = section();
    std::uint32_t first = static_cast<std::uint32_t>(s.vertices.size());
    int n = static_cast<int>(cells);
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            MeshSourceVertex v;
            // The cast must come before the division, or x / n would be 0 for all but the last x.
            // With size 10 and n = 2 the positions are -5, 0 and 5.
            v.position[0] = size * (static_cast<float>(x) / n - 0.5f);
            v.position[2] = size * (static_cast<float>(z) / n - 0.5f);
            v.uv[0][0] = static_cast<float>(x) / n;
            v.uv[0][1] = static_cast<float>(z) / n;
            v.colour = tint;
            s.vertices.push_back(v);
        }
    }
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Vertices were pushed row by row along x, so n + 1 steps lead to the next z. With n =
            // 2 and first = 0, the cell at x = 1, z = 1 uses 4, 7, 5 and 5, 7, 8.
            std::uint32_t at = first + static_cast<std::uint32_t>(z * (n + 1) + x);
            std::uint32_t row = static_cast<std::uint32_t>(n + 1);
            for (std::uint32_t corner : {at, at + row, at + 1, at + 1, at + row, at + row + 1}) {
                s.indices.push_back(corner);
            }
        }
    }
    return 0;
}

// The quads all lie at the origin, so their order alone tells the codes apart: in a section empty
// before, code k owns vertices 4k to 4k + 3.
int Parser::glyphs() {
    long long cell = 0;
    long long columns = 0;
    long long rows = 0;
    if (words.size() != 4 || !parse_int(words[1], 1, 4096, &cell) ||
        !parse_int(words[2], 1, 256, &columns) || !parse_int(words[3], 1, 256, &rows) ||
        columns * rows < 256) {
        return fail("glyphs needs a cell size and columns and rows of at least 256 cells");
    }
    // Undoes the scaling by 100 in mesh_file_image: a cell of 16 is held as 0.16.
    const float c = static_cast<float>(cell) / 100.0f; // the file's units are centimetres
    const float normal[3] = {0, 0, -1};
    for (int code = 0; code < 256; ++code) {
        // The remainder is the column and the whole-number quotient the row, so both are taken
        // before the casts. On a 16 x 16 sheet code 65 is column 1, row 4: u0 = 0.0625, v0 = 0.25.
        float u0 = static_cast<float>(code % columns) / static_cast<float>(columns);
        float v0 = static_cast<float>(code / columns) / static_cast<float>(rows);
        float u1 = u0 + 1.0f / static_cast<float>(columns);
        float v1 = v0 + 1.0f / static_cast<float>(rows);
        const float corners[12] = {0, 0, 0, c, 0, 0, 0, c, 0, c, c, 0};
        const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
        quad(corners, normal, 0xFFFFFFFFu, uv, {0, 1, 2, 2, 1, 3});
    }
    return 0;
}

// Writes values at fixed offsets of the header image; a repeated statement overwrites the earlier
// value. Returns 1 for a word that is not its own, so that statement goes on to the geometry
// words.
int Parser::material(const std::string& keyword) {
    MeshSourceSection& s = section();
    std::uint8_t* h = s.header;
    float f[4];
    long long v = 0;
    if (keyword == "header") {
        // The size cuts the image when it is written, so fields past it are dropped: a header of
        // 56 ends just before the lightmap slot. 60 passes the range but fails the second test.
        if (words.size() != 2 || !parse_int(words[1], 56, 136, &v) || (v != 56 && v < 64) ||
            v % 4 != 0) {
            return fail("header needs 56, or 64 to 136 bytes in steps of 4");
        }
        s.headerSize = static_cast<int>(v);
    } else if (keyword == "vertexsize") {
        if (words.size() != 2 || !parse_int(words[1], 12, 64, &v) || v % 4 != 0) {
            return fail("vertexsize needs 12 to 64 bytes in steps of 4");
        }
        // vertexSize cuts the records and the header field states their length, so the two must
        // change together.
        s.vertexSize = static_cast<int>(v);
        put32(h + 60, static_cast<std::uint32_t>(v));
    } else if (keyword == "diffuse" || keyword == "specular" || keyword == "emissive") {
        int count = keyword == "diffuse" ? 4 : 3;
        // Offset of the first number: diffuse fills 4 to 19, specular 20 to 31 and emissive 92 to
        // 103.
        int at = keyword == "diffuse" ? 4 : (keyword == "specular" ? 20 : 92);
        if (words.size() != static_cast<std::size_t>(count) + 1 || !floats(1, count, f)) {
            return fail(keyword + " needs " + std::to_string(count) + " numbers");
        }
        for (int n = 0; n < count; ++n) {
            putf(h + at + 4 * n, f[n]);
        }
    } else if (keyword == "strength" || keyword == "power") {
        if (words.size() != 2 || !floats(1, 1, f)) {
            return fail(keyword + " needs a number");
        }
        putf(h + (keyword == "strength" ? 32 : 36), f[0]);
    } else if (keyword == "flags") {
        if (words.size() != 2 || !parse_int(words[1], 0, 0xFFFFFFFFLL, &v)) {
            return fail("flags needs a 32-bit value");
        }
        put32(h + 40, static_cast<std::uint32_t>(v));
    } else if (keyword == "texture" || keyword == "coordinates") {
        // Two tables, because one slot name stands for two 16-bit fields: "base" is at 44 for its
        // texture and at 70 for its uv set.
        static const std::map<std::string, int> textures = {
            {"base", 44},   {"kept", 46},  {"gloss", 48},   {"reflection", 50},
            {"second", 52}, {"third", 54}, {"lightmap", 56}};
        static const std::map<std::string, int> sets = {
            {"base", 70}, {"second", 72}, {"gloss", 88}};
        const auto& table = keyword == "texture" ? textures : sets;
        long long low = keyword == "texture" ? -1 : 0;
        long long high = keyword == "texture" ? 32767 : 2;
        // A wrong word count becomes a failed lookup, which also keeps words[2] from being read
        // when it does not exist.
        auto found = words.size() == 3 ? table.find(words[1]) : table.end();
        if (found == table.end() || !parse_int(words[2], low, high, &v)) {
            return fail(keyword + " needs a slot and a value from " + std::to_string(low) + " to " +
                        std::to_string(high));
        }
        put16(h + found->second, static_cast<int>(v));
    } else if (keyword == "bones") {
        long long b[3];
        if (words.size() != 4 || !parse_int(words[1], -1, 32767, &b[0]) ||
            !parse_int(words[2], -1, 32767, &b[1]) || !parse_int(words[3], -1, 32767, &b[2]) ||
            (b[0] == 0 && b[1] == 0 && b[2] == 0)) {
            return fail("bones needs three bones from -1 to 32767, not all 0");
        }
        for (int n = 0; n < 3; ++n) {
            put16(h + 64 + 2 * n, static_cast<int>(b[n]));
        }
    } else {
        return 1;
    }
    return 0;
}

int Parser::statement() {
    const std::string& keyword = words[0];
    if (keyword == "bone") {
        MeshSourceBone bone;
        long long id = 0;
        if (words.size() != 6 || words[1].size() > 31 ||
            !parse_int(words[2], -2147483647LL, 2147483647LL, &id) ||
            !floats(3, 3, bone.position)) {
            return fail("bone needs a name of up to 31 characters, an id and x, y and z");
        }
        bone.name = words[1];
        bone.id = static_cast<int>(id);
        source->bones.push_back(bone);
        return 0;
    }
    if (keyword == "section") {
        if (words.size() != 1) {
            return fail("section takes nothing");
        }
        MeshSourceSection s;
        // Kept for the checks after the last line, which report a fault at the section's own line.
        s.line = number;
        default_header(s.header);
        source->sections.push_back(s);
        return 0;
    }
    if (source->sections.empty()) {
        return fail("\"" + keyword + "\" before the first section");
    }
    int result = material(keyword);
    if (result <= 0) {
        return result;
    }
    if (keyword == "vertex") {
        return vertex();
    }
    if (keyword == "triangle") {
        // Only the range is checked here, since a triangle may come before the vertices it names;
        // mesh_source_parse compares the corners with the final count.
        long long corner[3];
        if (words.size() != 4 || !parse_int(words[1], 0, kMostVertices - 1, &corner[0]) ||
            !parse_int(words[2], 0, kMostVertices - 1, &corner[1]) ||
            !parse_int(words[3], 0, kMostVertices - 1, &corner[2])) {
            return fail("triangle needs three corners from 0 to 65535");
        }
        for (long long c : corner) {
            section().indices.push_back(static_cast<std::uint32_t>(c));
        }
        return 0;
    }
    if (keyword == "box") {
        return box();
    }
    if (keyword == "grid") {
        return grid();
    }
    if (keyword == "glyphs") {
        return glyphs();
    }
    return fail("unknown keyword \"" + keyword + "\"");
}

} // namespace

// Stops at the first faulty line, then checks the sections in order. After -1 the source may hold
// part of the text. A text without sections passes, for example one that lists only bones.
int mesh_source_parse(const std::string& text, MeshSource* source, MeshSourceError* error) {
    *source = MeshSource();
    Parser parser{source, error, 0, {}};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++parser.number;
        // std::getline takes off just the line feed, so a line ended by CR LF still has its
        // carriage return.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        parser.words = tool_split_words(line);
        if (!parser.words.empty() && parser.statement() < 0) {
            return -1;
        }
    }
    for (const MeshSourceSection& s : source->sections) {
        parser.number = s.line;
        if (s.indices.empty()) {
            return parser.fail("the section has no triangle");
        }
        // Vertices are not counted as they are read: a 255-cell grid and a box together make 65560
        // and are refused here.
        if (s.vertices.size() > static_cast<std::size_t>(kMostVertices)) {
            return parser.fail("the section has more than 65536 vertices");
        }
        for (std::uint32_t corner : s.indices) {
            if (corner >= s.vertices.size()) {
                return parser.fail("a triangle names vertex " + std::to_string(corner) + " of " +
                                   std::to_string(s.vertices.size()));
            }
        }
        // The vertex size lies at 60 to 63, past the end of such a header. The test waits until
        // now because header and vertexsize may come in either order.
        if (s.headerSize < 64 && s.vertexSize != 44) {
            return parser.fail("a header under 64 bytes holds no vertex size: it must be 44");
        }
    }
    return 0;
}

// Writes the tag and version, then for each section its header, vertex count, records, triangle
// count and corners. The local buffers of 136 and 64 bytes are the limits the parser sets for
// headerSize and vertexSize.
std::vector<std::uint8_t> mesh_file_image(const MeshSource& source) {
    std::vector<std::uint8_t> out = {'O', 'S', 'T', 'O'};
    auto u32 = [&out](std::uint32_t v) {
        // The old size is kept as an index because resize may move the bytes.
        std::size_t at = out.size();
        out.resize(at + 4);
        put32(&out[at], v);
    };
    u32(3);
    for (const MeshSourceSection& s : source.sections) {
        std::uint8_t header[136];
        std::memcpy(header, s.header, sizeof(header));
        put32(header, static_cast<std::uint32_t>(s.headerSize));
        out.insert(out.end(), header, header + s.headerSize);
        u32(static_cast<std::uint32_t>(s.vertices.size()));
        for (const MeshSourceVertex& v : s.vertices) {
            // Built in full, then cut to vertexSize: 44 bytes end after the colour, the weights
            // need 52 and the third uv set 60.
            std::uint8_t record[64] = {};
            for (int n = 0; n < 3; ++n) {
                putf(record + 4 * n, v.position[n] * 100.0f);
                putf(record + 12 + 4 * n, v.normal[n]);
            }
            putf(record + 24, v.uv[0][0]);
            putf(record + 28, v.uv[0][1]);
            putf(record + 32, v.uv[1][0]);
            putf(record + 36, v.uv[1][1]);
            put32(record + 40, v.colour);
            putf(record + 44, v.weights[0]);
            putf(record + 48, v.weights[1]);
            putf(record + 52, v.uv[2][0]);
            putf(record + 56, v.uv[2][1]);
            out.insert(out.end(), record, record + s.vertexSize);
        }
        u32(static_cast<std::uint32_t>(s.indices.size() / 3));
        for (std::size_t n = 0; n + 2 < s.indices.size(); n += 3) {
            u32(s.indices[n]);
            u32(s.indices[n + 1]);
            u32(s.indices[n + 2]);
        }
    }
    // Stands where the next header size would be; as a header has at least 56 bytes, 0 ends the
    // list.
    u32(0);
    return out;
}

// Gives nine lines a bone: name, id, three rows of the identity rotation, the position in
// centimetres and three "#" lines. Without bones the text is empty.
std::string mesh_bone_text(const MeshSource& source) {
    std::ostringstream text;
    for (const MeshSourceBone& bone : source.bones) {
        text << bone.name << "\r\n" << bone.id << "\r\n";
        text << "1.000000,0.000000,0.000000\r\n0.000000,1.000000,0.000000\r\n"
             << "0.000000,0.000000,1.000000\r\n";
        char row[96];
        std::snprintf(row, sizeof(row), "%.6f,%.6f,%.6f\r\n", bone.position[0] * 100.0f,
                      bone.position[1] * 100.0f, bone.position[2] * 100.0f);
        text << row << "#\r\n#\r\n#\r\n";
    }
    return text.str();
}
