// Descriptions of render instances, object render types and animations as
// their resources read them from a package (the first byte picks the type),
// followed by the per-frame work on what they made: the bones settled and
// animated, the world-tree update, then a forced unload.

#include "fuzz/support/fuzz_report.h"
#include "render/rnd_resource_services.h"
#include "resources/AnimationResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    static bool ready = false;
    if (!ready) {
        rnd_install_object_services();
        res_engine.init();
        ready = true;
    }
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    ResourceDescriptor descriptor;
    // A run-time id: its package reads ids as they stand.
    descriptor.id = RES_RUNTIME_ID_BASE | 1;
    descriptor.dataLength = static_cast<std::uint32_t>(size - 1);
    const void* text = data + 1;
    switch (data[0] % 3) {
    case 0: {
        descriptor.type = UC_IRENDER;
        RenderInstanceResource record(descriptor, nullptr);
        record.load(text, 1.0f);
        record.update(1.0f, nullptr);
        record.updateWorldTreeNode();
        record.unload(1);
        break;
    }
    case 1: {
        descriptor.type = UC_TROBJECT;
        ObjectTypeResource record(descriptor);
        record.load(text, 1.0f);
        ObjectTypeData copy;
        record.data.copyTo(&copy);
        record.unload(1);
        break;
    }
    default: {
        descriptor.type = UC_ANIMATION;
        AnimationResource record(descriptor);
        record.load(text, 1.0f);
        record.unload(1);
        break;
    }
    }
    return 0;
}
