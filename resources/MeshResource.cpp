/*
 * Streams a mesh file chunk by chunk, parses it into the renderer's mesh and derives the bounding
 * volumes from it. Reading the description opens the stream; after that each streamStep reads on,
 * with collect appending the bytes to one growing buffer. When the stream ends, the same step
 * checks the name and signature, parses the buffer, frees it and sets the bounds. MeshData owns
 * the stream, buffer, bones and mesh, and drop gives them all up together, after which the
 * description must be read again.
 */
#include "resources/MeshResource.h"

#include "platform/ErrorLog.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ChunkStream.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_mesh_file.h"
#include "resources/res_types.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kChunkSize = 64 * 1024;
// A requested detail of exactly this value makes load read the whole file before it returns; other
// values go one step a call.
constexpr float kLoadEverything = 1000.0f;
// The least half depth of a building's occluder.
constexpr float kOccluderHalfDepth = 2.0f;

Bound infinite_bound() {
    Bound bound;
    bound.mode = BOUND_INF;
    bound.center = Vector3{0, 0, 0};
    bound.extent = Vector3{0, 0, 0};
    return bound;
}

// The caller owns the copy and frees it with sys_free. Null means the allocation failed.
char* copy_text(const char* text) {
    int size = sys_strlen(text) + 1;
    char* copy = static_cast<char*>(sys_alloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, static_cast<std::size_t>(size));
    }
    return copy;
}

bool ends_in_y(const char* name) {
    int length = name != nullptr ? sys_strlen(name) : 0;
    return length > 0 && (name[length - 1] == 'y' || name[length - 1] == 'Y');
}

void identity(float* m) {
    for (int n = 0; n < 16; ++n) {
        // In a 4 by 4 matrix the diagonal sits at elements 0, 5, 10 and 15, the multiples of 5.
        m[n] = n % 5 == 0 ? 1.0f : 0.0f;
    }
}

// The bone records of a ".bon" text: name line, id line, four rows
// "%f,%f,%f" (the fourth the position, x 0.1), three lines skipped.
void read_bones(MeshData& data, const char* meshName) {
    char name[CS_NAME_SIZE + 4];
    sys_strncpy(name, meshName, CS_NAME_SIZE);
    int length = sys_strlen(name);
    // The last four characters are taken as the extension and replaced, so a name ending in
    // "box.ost" becomes "box.bon". The size 5 covers the new extension and its terminator.
    sys_strncpy(name + (length >= 4 ? length - 4 : 0), ".bon", 5);
    void* text = nullptr;
    int size = sys_file_read_all(name, &text);
    if (size <= 0) {
        return;
    }
    ResourceDescription lines(text, static_cast<std::uint32_t>(size));
    char line[RES_LINE_SIZE];
    while (lines.nextLine(line)) {
        MeshBone bone;
        sys_strncpy(bone.name, line, sizeof(bone.name));
        char idLine[RES_LINE_SIZE] = {};
        // A bone whose id line is missing is discarded, and the bones read before it are kept.
        if (!lines.nextLine(idLine)) {
            break;
        }
        sys_sscanf(idLine, "%d", &bone.id);
        for (int row = 0; row < 4; ++row) {
            char rowLine[RES_LINE_SIZE] = {};
            lines.nextLine(rowLine);
            float* r = bone.matrix + 4 * row;
            sys_sscanf(rowLine, "%f,%f,%f", &r[0], &r[1], &r[2]);
            // Rows are four floats apart, so the position lands in elements 12 to 14: "10,20,30"
            // is stored as 1, 2, 3, with element 15 set to 1.
            if (row == 3) {
                r[0] *= 0.1f;
                r[1] *= 0.1f;
                r[2] *= 0.1f;
                r[3] = 1.0f;
            }
        }
        for (int skipped = 0; skipped < 3; ++skipped) {
            lines.nextLine(line);
        }
        auto* grown = static_cast<MeshBone*>(
            sys_realloc(data.bones, static_cast<int>((data.boneCount + 1) * sizeof(MeshBone))));
        // The result goes through a separate pointer so that a failed growth leaves the bones read
        // so far in place and still owned by the data.
        if (grown == nullptr) {
            break;
        }
        data.bones = grown;
        data.bones[data.boneCount++] = bone;
    }
    for (std::uint32_t n = 0; n < data.boneCount; ++n) {
        identity(data.bones[n].second);
    }
    sys_free(text);
}

void collect(void* user, const std::uint8_t* bytes, int length, int) {
    auto* data = static_cast<MeshData*>(user);
    // Once a growth has failed, later chunks are ignored. Otherwise they would start a new buffer
    // from the middle of the file.
    if (length <= 0 || data->lost) {
        return;
    }
    // The sum is made in 64 bits so that it cannot wrap, and is held to 0x7FFFFFFF because
    // sys_realloc is given an int.
    std::uint64_t total = static_cast<std::uint64_t>(data->collectedLength) + length;
    void* grown =
        total <= 0x7FFFFFFF ? sys_realloc(data->collected, static_cast<int>(total)) : nullptr;
    if (grown == nullptr) {
        sys_free(data->collected);
        data->collected = nullptr;
        data->collectedLength = 0;
        data->lost = true;
        return;
    }
    data->collected = static_cast<std::uint8_t*>(grown);
    std::memcpy(data->collected + data->collectedLength, bytes, static_cast<std::size_t>(length));
    data->collectedLength = static_cast<std::uint32_t>(total);
}

} // namespace

MeshData::MeshData() : bound(infinite_bound()), box(infinite_bound()), occluder(infinite_bound()) {}

MeshData::~MeshData() {
    drop();
}

// Without a mesh nothing is copied and the target stays untouched. Otherwise the target first
// gives up what it owns, then gets its own bone array and a duplicate of the mesh, but no stream,
// source name or collected bytes.
int MeshData::copyTo(ResourceData* target) {
    if (mesh == nullptr) {
        return 0;
    }
    auto* copy = static_cast<MeshData*>(target);
    copy->drop();
    copy->bound = bound;
    copy->box = box;
    copy->flags = flags;
    if (boneCount > 0) {
        copy->bones =
            static_cast<MeshBone*>(sys_alloc(static_cast<int>(boneCount * sizeof(MeshBone))));
        // The count is set only together with the array, so a failed allocation leaves a copy with
        // no bones rather than a count without storage.
        if (copy->bones != nullptr) {
            std::memcpy(copy->bones, bones, boneCount * sizeof(MeshBone));
            copy->boneCount = boneCount;
        }
    }
    copy->mesh = res_services.duplicateMesh != nullptr ? res_services.duplicateMesh(mesh) : nullptr;
    return 1;
}

int MeshData::needsBuild() {
    return mesh != nullptr && res_services.meshNeedsBuild != nullptr &&
                   res_services.meshNeedsBuild(mesh) != 0
               ? 1
               : 0;
}

void MeshData::build() {
    if (mesh != nullptr && res_services.buildMesh != nullptr) {
        res_services.buildMesh(mesh);
    }
}

// Each pointer is cleared after its release because drop can run repeatedly: a destroyed record
// calls it from its own destructor and again from that of MeshData. The flags are kept, like the
// bounds.
void MeshData::drop() {
    if (mesh != nullptr && res_services.releaseMesh != nullptr) {
        res_services.releaseMesh(mesh);
    }
    mesh = nullptr;
    sys_free(bones);
    bones = nullptr;
    boneCount = 0;
    sys_free(collected);
    collected = nullptr;
    collectedLength = 0;
    lost = false;
    if (stream != nullptr) {
        stream->stop();
        stream->close();
        delete stream;
        stream = nullptr;
    }
    sys_free(sourceName);
    sourceName = nullptr;
}

MeshResource::MeshResource(const ResourceDescriptor& descriptor) : Resource(&descriptor) {
    data.id = descriptor.id;
}

MeshResource::~MeshResource() {
    data.drop();
}

void MeshResource::readDescription(const void* bytes) {
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        if (ResourceDescription::isKey(key, "sourcefile")) {
            char file[RES_WORD_SIZE] = {};
            // The comparisons in this function take the skipped first word as counted, so 2 stands
            // for the key and one value.
            if (sys_sscanf(line, "%*s %s", file) < 2 || file[0] == 0) {
                return;
            }
            // Dropping first means that a second "sourcefile" line replaces the stream and name of
            // the first instead of leaking them.
            data.drop();
            data.stream = new (std::nothrow) ChunkStream();
            data.sourceName = copy_text(file);
            if (data.stream != nullptr) {
                data.stream->open(file, kChunkSize, 0, 0);
            }
        } else if (ResourceDescription::isKey(key, "flags")) {
            int value = 0;
            if (sys_sscanf(line, "%*s %d", &value) >= 2) {
                // This replaces all the bits, so "flags" has to stand before "oc_rect" for the
                // occluder bits to last.
                data.flags = static_cast<std::uint32_t>(value);
            }
        } else if (ResourceDescription::isKey(key, "radius")) {
            float r = 0.0f;
            sys_sscanf(line, "%*s %f", &r);
            data.bound.mode = BOUND_SPHERE;
            data.bound.center = Vector3{0, 0, 0};
            data.bound.extent = Vector3{r, 0, 0};
        } else if (ResourceDescription::isKey(key, "oc_rect")) {
            float v[4] = {};
            int parsed = sys_sscanf(line, "%*s %f %f %f %f", &v[0], &v[1], &v[2], &v[3]) - 1;
            // Values that were not parsed count as 0, which places the missing corner at the
            // origin.
            for (int n = parsed < 0 ? 0 : parsed; n < 4; ++n) {
                v[n] = 0.0f;
            }
            // The mark also keeps streamStep from making an occluder out of a building's box.
            if (parsed < 2) {
                data.flags |= RES_MESH_OC_RECT_SHORT;
                return;
            }
            data.occluder.mode = BOUND_AABB;
            // The values are two opposite corners in x and z, in either order. "oc_rect -4 -1 4 3"
            // gives center (0, 1, 1) and extent (4, 0, 2), a flat rectangle at height 1.
            data.occluder.center = Vector3{(v[0] + v[2]) / 2, 1.0f, (v[1] + v[3]) / 2};
            data.occluder.extent =
                Vector3{std::fabs(v[0] - v[2]) / 2, 0.0f, std::fabs(v[1] - v[3]) / 2};
            data.flags |= RES_MESH_OCCLUDER;
        }
    });
}

// Frees the partial file and stops the stream, but leaves the stream object and source name for
// drop to release.
void MeshResource::failed() {
    sys_free(data.collected);
    data.collected = nullptr;
    data.collectedLength = 0;
    if (data.stream != nullptr) {
        data.stream->stop();
    }
    state |= RES_STATE_LOAD_FAILED;
    detail = 0.0f;
}

float MeshResource::streamStep() {
    // The stream object outlives the parse, so the mesh is what tells that the work is done; a
    // further call then returns 1.0 without reading.
    if (data.stream == nullptr || data.mesh != nullptr) {
        return data.mesh != nullptr ? 1.0f : 0.0f;
    }
    int step = data.stream->readStep(collect, &data);
    // Zero means more of the file is to come, a negative step is a failure, and a positive one
    // means that the stream has ended.
    if (step == 0) {
        return 0.0f;
    }
    if (step < 0 || data.lost) {
        failed();
        return -1.0f;
    }
    const char* name = data.stream->getFileName();
    if (data.sourceName == nullptr || sys_strcmp_case(name, data.sourceName, true) != 0) {
        ErrorLog::report(0, "Invalid mesh stream!");
        return -1.0f;
    }
    // The length is tested first so that the comparison cannot read past a buffer shorter than the
    // signature.
    if (data.collectedLength < 4 || std::memcmp(data.collected, "OSTO", 4) != 0) {
        char text[CS_NAME_SIZE + 32];
        sys_snprintf(text, static_cast<int>(sizeof(text)), "Invalid mesh stream: %s", name);
        ErrorLog::report(0, text);
        return -1.0f;
    }
    if ((data.flags & RES_MESH_READ_BONES) != 0) {
        read_bones(data, name);
    }
    int skinned = ends_in_y(name) ? 1 : 0;
    if (skinned != 0) {
        data.flags |= RES_MESH_SKINNED;
    }
    MeshFileResult result;
    int parsed = res_parse_mesh_file(data.collected, data.collectedLength, skinned, &result);
    // The raw bytes are no longer needed whether or not the parse succeeded, so they go before its
    // result is looked at.
    sys_free(data.collected);
    data.collected = nullptr;
    data.collectedLength = 0;
    data.stream->stop();
    if (parsed != 0) {
        failed();
        return -1.0f;
    }
    data.mesh = result.mesh;
    const Vector3& lo = result.minimum;
    const Vector3& hi = result.maximum;
    data.bound.mode = BOUND_SPHERE;
    data.bound.center = Vector3{0, 0, 0};
    // The sphere is centered on the origin, not on the box, and reaches the farther of the two
    // corners at a tenth of the file's scale. Corners (-30, 0, -40) and (0, 30, 0) lie 50 and 30
    // away, giving a radius of 5.
    float radius = std::fmax(lo.length(), hi.length()) * 0.1f;
    data.bound.extent = Vector3{radius, 0, 0};
    data.box.mode = BOUND_AABB;
    // The factor 0.05 is one half times the scale of 0.1. With x running from -30 to 50 the center
    // is 1 and the half extent 4.
    data.box.center = Vector3{(lo.x + hi.x) * 0.05f, (lo.y + hi.y) * 0.05f, (lo.z + hi.z) * 0.05f};
    data.box.extent = Vector3{std::fabs(hi.x - lo.x) * 0.05f, std::fabs(hi.y - lo.y) * 0.05f,
                              std::fabs(hi.z - lo.z) * 0.05f};
    char upper[CS_NAME_SIZE];
    sys_strncpy(upper, name, CS_NAME_SIZE);
    // Upper-casing a copy makes the search ignore case and leaves the stream's own name unchanged.
    sys_strupr(upper);
    // A building gets its box as occluder only when "oc_rect" neither set one nor fell short.
    if (sys_strstr(upper, "BUILDINGS") != nullptr &&
        (data.flags & (RES_MESH_OCCLUDER | RES_MESH_OC_RECT_SHORT)) == 0) {
        data.occluder = data.box;
        if (data.occluder.extent.z < kOccluderHalfDepth) {
            // The box is thickened toward lower z and its high face stays put. Center 5 with half
            // depth 0.5 becomes center 3.5 with half depth 2, and the high face remains at 5.5.
            data.occluder.center.z += data.occluder.extent.z - kOccluderHalfDepth;
            data.occluder.extent.z = kOccluderHalfDepth;
        }
        data.flags |= RES_MESH_OCCLUDER;
    }
    return 1.0f;
}

float MeshResource::load(const void* bytes, float value) {
    if (requestedDetail != kLoadEverything) {
        // The first request only reads the description and opens the stream; the first chunk waits
        // for the next request.
        if (!isLoaded()) {
            readDescription(bytes);
            setLoaded(1);
            detail = 0.0f;
            return 0.0f;
        }
        if (value > 0.0f) {
            float step = streamStep();
            // A failed step is reported as detail 0.0, the same as one still in progress.
            detail = step > 0.0f ? step : 0.0f;
        } else {
            detail = 0.0f;
        }
        return detail;
    }
    if (!isLoaded()) {
        readDescription(bytes);
        setLoaded(1);
    }
    if (data.stream == nullptr) {
        // Without "sourcefile" there is nothing to read.
        detail = data.mesh != nullptr ? 1.0f : 0.0f;
        return detail;
    }
    float step = 0.0f;
    // Only 0.0 means unfinished, so success and failure both end the loop. The calling thread is
    // held until then, sleeping between steps.
    while (step == 0.0f) {
        step = streamStep();
        if (step == 0.0f) {
            sys_sleep(0.0f);
        }
    }
    detail = step > 0.0f ? 1.0f : 0.0f;
    return detail;
}

int MeshResource::unload(int mode) {
    if (!isLoaded()) {
        return 0;
    }
    // Returning 1 tells the caller that the record kept its data and is still loaded.
    if (keepsUnreproducable(mode)) {
        return 1;
    }
    data.drop();
    detail = 0.0f;
    setLoaded(0);
    return 0;
}

int MeshResource::update(float, T_List*) {
    data.build();
    return 1;
}

// The given bound is ignored, since a mesh takes its bounds from the description and the file.
Resource* res_make_mesh(const ResourceDescriptor& descriptor, const Bound* bound, uint32_t extra) {
    (void)bound;
    (void)extra;
    return new MeshResource(descriptor);
}
