// class_file_seeds FOLDER: class streams as our compiler writes them (the
// "KCLA" chunks of the demo's system.rpk and frontend.rpk, which scriptpack
// built) and as the test suite's class builder describes them.

#include "fuzz/support/fuzz_seeds.h"
#include "tests/fixtures/script_class_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Gives 0 when the four bytes do not all lie inside the file, so a truncated package yields zero
// counts instead of a read past the end. The bytes are copied in the host's order, which suits the
// little-endian files on a little-endian host.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) {
        std::memcpy(&v, &bytes[at], 4);
    }
    return v;
}

// The body of every "KCLA" chunk at the start of a line of a game type's data
// block in the package at path.
bool class_chunks_of(const std::string& path, const std::string& folder, const char* stem) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves this empty, and the size check below then reports it.
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    if (file.size() < 16) {
        std::fprintf(stderr, "class_file_seeds: cannot read %s\n", path.c_str());
        return false;
    }
    // Skips the 16-byte header and its 64-byte records, whose number is the sum of two header
    // counts. With counts 2 and 0 the directory starts at 144, its entry count is at 148 and the
    // first entry is at 160.
    size_t at = 16 + 64 * size_t(u32_at(file, 8) + u32_at(file, 12));
    const uint32_t count = u32_at(file, at + 4);
    at += 16;
    int written = 0;
    for (uint32_t i = 0; i < count && at + 23 <= file.size(); ++i) {
        const uint8_t type = file[at + 8];
        const uint8_t flags = file[at + 9];
        const uint32_t offset = u32_at(file, at + 14);
        const uint32_t length = u32_at(file, at + 18);
        // Moves to the next entry before any test can skip this one, so the fields must be read
        // above. An entry is 23 fixed bytes, its alias and, with flag bit 0, 48 more: an alias
        // size of 5 with the flag gives 76.
        at += 23 + file[at + 22] + ((flags & 1) != 0 ? 48 : 0);
        if (type != 8 || length == 0 || size_t(offset) + length > file.size()) {
            continue;
        }
        // The tag is compared only where a line starts or right after a chunk, and 8 bytes must
        // remain for the tag and size.
        for (size_t p = offset, end = size_t(offset) + length; p + 8 <= end;) {
            if (std::memcmp(&file[p], "KCLA", 4) == 0) {
                const uint32_t size = u32_at(file, p + 4);
                // A chunk that claims more than the block holds ends the search in this block;
                // later entries are still read.
                if (p + 8 + size > end) {
                    break;
                }
                const std::string name =
                    std::string(stem) + "_" + std::to_string(written++) + ".class";
                if (!fuzz_seed_write(folder, name,
                                     std::vector<uint8_t>(&file[p + 8], &file[p + 8] + size))) {
                    return false;
                }
                // Steps over the body as a whole, since its binary bytes may contain newlines or
                // the tag by chance. A body of 100 bytes moves p by 108.
                p += 8 + size;
                continue;
            }
            while (p < end && file[p] != '\n') {
                ++p;
            }
            // Passes the newline. On a last line without one, p ends up beyond end, which the loop
            // condition handles.
            ++p;
        }
    }
    // A package that yields no class counts as a failure.
    return written > 0;
}

// The new call stands left of "&& ok", so the remaining seeds are still written after one fails,
// while the failure is kept for the result.
bool write_seeds(const std::string& folder) {
    bool ok = class_chunks_of(VARNOK_DATA_DIR "/system.rpk", folder, "system");
    ok = class_chunks_of(VARNOK_DATA_DIR "/frontend.rpk", folder, "frontend") && ok;

    std::vector<ScriptClassSpec> system = script_fixture_system_classes();
    ok = fuzz_seed_write(folder, "fixture_system.class", script_fixture_stream_of(system)) && ok;
    // One field and one method are given the tree argument and the other field and method go
    // without it, so a single stream holds both forms.
    ScriptClassSpec shaped{"Shaped",
                           "Object",
                           {{0x08, "count", "I", SCRIPT_FIXTURE_TREE}, {0, "name", "LString;"}},
                           {{0, "area", "()F", SCRIPT_FIXTURE_TREE, 2}, {0x08, "make", "(IF)V"}},
                           {{"pkg", "Foo", false}, {"pkg", "path", true}},
                           "system.rpk",
                           43,
                           "system.rpk",
                           60};
    ok = fuzz_seed_write(folder, "fixture_shaped.class", script_fixture_stream_of({shaped})) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    return fuzz_seeds_main(argc, argv, write_seeds);
}
