// Mesh files as a mesh resource loads them: the file is written into the
// working folder, read through the resource's chunk stream in one immediate
// load (the magic compared, the sections parsed into the renderer's mesh
// through the resource services), then the mesh is built, duplicated as a
// clone's copy is, and dropped.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "render/rnd_resource_services.h"
#include "resources/MeshResource.h"
#include "resources/res_types.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kErrors[] = {"Invalid mesh stream", nullptr};
const char kDescription[] = "sourcefile fuzz.msh\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    static bool ready = false;
    if (!ready) {
        rnd_install_object_services();
        ready = true;
    }
    if (fuzz_write_file("fuzz.msh", data, size) != 0) {
        return 0;
    }
    ResourceDescriptor descriptor;
    descriptor.type = UC_MESH;
    descriptor.id = 0x00010001;
    descriptor.dataLength = sizeof(kDescription);
    MeshResource record(descriptor);
    record.requestedDetail = 1000.0f;
    record.load(kDescription, 1.0f);
    if (record.data.mesh != nullptr) {
        record.data.build();
        MeshData copy;
        record.data.copyTo(&copy);
        copy.build();
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}
