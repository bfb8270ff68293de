// surface_file_seeds FOLDER: surface files of the ground tests, written by the
// test suite's surface file writer: named records, nameless short records,
// and the cut, unterminated and miscounted variants the reader refuses.

#include "fuzz/support/fuzz_seeds.h"
#include "tests/fixtures/surface_file_writer.h"

#include <string>

namespace {

bool write_seeds(const std::string& folder) {
    const std::vector<std::string> names = {"asphalt", "TELEK", "grass"};
    bool ok = fuzz_seed_write(folder, "named.bin", SurfaceFileWriter(names, 16).bytes);
    ok = fuzz_seed_write(folder, "short_records.bin", SurfaceFileWriter(names, 4).bytes) && ok;
    ok = fuzz_seed_write(folder, "one.bin", SurfaceFileWriter({"telek"}, 8).bytes) && ok;
    ok = fuzz_seed_write(folder, "cut.bin", SurfaceFileWriter(names, 16).cut(3).bytes) && ok;
    ok = fuzz_seed_write(folder, "unterminated.bin",
                         SurfaceFileWriter(names, 16).unterminated().bytes) &&
         ok;
    ok = fuzz_seed_write(folder, "huge_count.bin",
                         SurfaceFileWriter(names, 16).countField(0xFFFFFFFFu).bytes) &&
         ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    return fuzz_seeds_main(argc, argv, write_seeds);
}
