// game_instance_seeds FOLDER: game-instance data blocks written by the test
// suite's instance data writer: resource lists, child entries and each kind
// of chunk the reader knows.

#include "fuzz/support/fuzz_seeds.h"
#include "resources/res_types.h"
#include "tests/fixtures/instance_data_writer.h"

#include <string>

namespace {

// Each seed gets a writer of its own, filled in order: resource list, count of child entries, the
// entries, then chunks or raw bytes. The finished bytes become one file per seed through save.
// write_seeds builds them in turn, and main hands it to fuzz_seeds_main.
bool save(const std::string& folder, const char* name, const InstanceDataWriter& w) {
    return fuzz_seed_write(folder, name, w.bytes);
}

std::vector<uint8_t> u32s(std::initializer_list<uint32_t> values) {
    InstanceDataWriter w;
    for (uint32_t v : values) {
        w.u32(v);
    }
    return w.bytes;
}

bool write_seeds(const std::string& folder) {
    bool ok = true;

    InstanceDataWriter empty;
    empty.uses({});
    empty.u32(0);
    // save stands left of &&, so it still runs after an earlier failure, which ok keeps.
    ok = save(folder, "empty.bin", empty) && ok;

    InstanceDataWriter typed;
    typed.uses({1, 0x10001, 0x20001, 7});
    typed.u32(0);
    typed.rsd("gametype 1\r\nparams fast\r\nother line\r\n");
    ok = save(folder, "typed.bin", typed) && ok;

    InstanceDataWriter tree;
    tree.uses({0x10002});
    // Must equal the number of entry calls that follow.
    tree.u32(3);
    tree.entry(0, 10, UC_IGAME, RIF_INSTANCE, "child", {1, 2, 3, 0.5f, 0.5f, 0.5f});
    tree.entry(10, 11, UC_IPHYSICS, RIF_INSTANCE | RIF_PARENTCOMPATIBLE, "", {0, 0, 0, 1, 1, 1});
    tree.entry(0, 12, UC_SOUNDMIXER, 0, "mixer");
    tree.chunk("EXTP", u32s({1, 2, 3}));
    tree.rsd("params slow\r\n");
    ok = save(folder, "tree.bin", tree) && ok;

    InstanceDataWriter phys;
    phys.uses({});
    phys.u32(0);
    // Two triangles sharing the edge 1-2; indices 0 to 3 stay within the four points.
    phys.phys({{3, {0, 1, 2}, {0, 1, 0}}, {4, {2, 1, 3}, {0, 1, 0}}},
              {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    phys.phys({}, {});
    phys.chunk("POLY", u32s({0, 1, 7, 3, 1}));
    // Appended outside the payload given to chunk: 3 * 56 = 168 zero bytes, then three numbers.
    phys.bytes.resize(phys.bytes.size() + 3 * 56, 0);
    for (uint32_t v : {0u, 1u, 2u}) {
        phys.u32(v);
    }
    phys.chunk("ODD1", u32s({5, 6}));
    ok = save(folder, "phys_poly.bin", phys) && ok;

    InstanceDataWriter text;
    text.uses({});
    text.u32(0);
    // Four zero bytes stand behind this pointer, where "" has one; the temporary lives until the
    // call ends.
    text.chunk(std::string(4, '\0').c_str(), u32s({9}));
    text.u32(0);
    text.u32(0);
    text.u32(0);
    text.text("gametype 1\r\nparams rest_of_the_data\r\n");
    ok = save(folder, "tag0_text.bin", text) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    return fuzz_seeds_main(argc, argv, write_seeds);
}
