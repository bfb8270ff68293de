// Mesh sections and multi-level textures on the record backend (no pixels
// drawn, the device's memory copies alone):
// - CMS_Build of 100 000 vertices (56-byte records) in 1000 subsets, forced,
//   so every batch is refilled: vertex bytes copied into the vertex buffers
//   and indices rebased into the index buffers, as MB/s of vertex records;
// - a 6-level 512 x 512 multi-level file loaded to full detail in the
//   foreground (each level read, its colour and alpha JPEG decoded and
//   uploaded), beside tjDecompress2 of the same colour and alpha streams into
//   buffers of the same size (libturbojpeg, the peer; linked by this
//   benchmark only).
// Printed after the run: the build's MB/s and the load time over the peer's.
#include "host/d3d8/d3d8_record_log.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/RenderTexture.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_settings.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <turbojpeg.h>
#include <vector>

namespace {

constexpr int kSubsets = 1000;
constexpr int kSubsetVertices = 100;
constexpr int kSubsetIndices = 150;

double loadSeconds = 0.0;
double peerSeconds = 0.0;

const std::string kTexture = std::string(VARNOK_BENCH_TEXTURES) + "/checker.ptx";

// The record backend's driver, made once.
RenderDriver* record_driver() {
    static std::unique_ptr<RenderDriver> driver = [] {
        setenv("VARNOK_D3D", "record", 1);
        auto made = std::make_unique<RenderDriver>();
        if (!made->createDevice(64, 64, 32, true)) {
            std::fprintf(stderr, "bench_mesh_texture: no record device\n");
            std::exit(1);
        }
        return made;
    }();
    return driver.get();
}

MeshMaterial plain_material() {
    MeshMaterial m = {};
    m.headerSize = RND_MESH_MATERIAL_BYTES;
    m.diffuse[3] = 1.0f;
    m.specularStrength = 1.0f;
    m.baseTexture = m.keptIndex = m.glossTexture = m.reflectionTexture = m.secondTexture = -1;
    m.thirdTexture = m.lightMapTexture = m.index78 = -1;
    m.vertexSize = 44;
    m.bones[0] = m.bones[1] = m.bones[2] = -1;
    return m;
}

void BuildSection(benchmark::State& state) {
    record_driver();
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
    MeshSection* section =
        CM_Addsection(mesh, RND_SECTION_FLAGS, plain_material(), RND_VF_MESH, RND_INDEX_16, 0, 1);
    for (int s = 0; s < kSubsets; ++s) {
        MeshSubset* subset = CMS_Addsubset(section, kSubsetVertices, kSubsetIndices, 0);
        int n = 0;
        if (CMS_Firstvertex(subset) != 0) {
            do {
                section->current.position[0] = static_cast<float>(s);
                section->current.position[1] = static_cast<float>(n++);
            } while (CMS_Nextvertex(subset) != 0);
        }
        n = 0;
        if (CMS_Firstindex(subset) != 0) {
            do {
                section->currentIndex =
                    static_cast<std::uint32_t>((n / 3 + n % 3) % kSubsetVertices);
                ++n;
            } while (CMS_Nextindex(subset) != 0);
        }
    }
    CMS_Build(section, 0);
    const std::int64_t bytes =
        static_cast<std::int64_t>(kSubsets) * kSubsetVertices * section->stride;
    for (auto _ : state) {
        section->needsBuild = 1;
        CMS_Build(section, 1);
        d3d_record_log_clear();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    CM_Release(mesh);
    delete mesh;
}

void LoadMultiLevelTexture(benchmark::State& state) {
    record_driver();
    rnd_texture_size = 6;
    for (auto _ : state) {
        RenderTexture texture(RND_TEXTURE_LEVELS, 1);
        if (texture.requestDetail(kTexture.c_str(), 1.0f, 0) != 1.0f) {
            state.SkipWithError("the texture did not reach full detail");
            break;
        }
        d3d_record_log_clear();
    }
}

// The colour and alpha streams of every level of the file.
struct Streams {
    std::vector<std::vector<std::uint8_t>> jpegs;
    std::vector<int> sides;
};

Streams file_streams() {
    Streams out;
    void* bytes = nullptr;
    int length = sys_file_read_all(kTexture.c_str(), &bytes);
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (length < 16) {
        sys_free(bytes);
        return out;
    }
    const int levels = static_cast<int>(sys_read_u32le(data + 4));
    const int width = static_cast<int>(sys_read_u32le(data + 8));
    std::size_t at = 16;
    for (int b = 0; b < levels && at + 20 <= static_cast<std::size_t>(length); ++b) {
        const std::uint32_t payload = sys_read_u32le(data + at);
        const std::uint32_t colour = sys_read_u32le(data + at + 4);
        const std::uint32_t alpha = sys_read_u32le(data + at + 8);
        const int side = width >> (levels - 1 - b) > 0 ? width >> (levels - 1 - b) : 1;
        out.jpegs.emplace_back(data + at + 20, data + at + 20 + colour);
        out.sides.push_back(side);
        if (alpha > 0) {
            out.jpegs.emplace_back(data + at + 20 + colour, data + at + 20 + colour + alpha);
            out.sides.push_back(-side); // one component
        }
        at += 20 + payload;
    }
    sys_free(bytes);
    return out;
}

void TurboJpegPeer(benchmark::State& state) {
    const Streams streams = file_streams();
    tjhandle handle = tjInitDecompress();
    std::vector<std::uint8_t> pixels(512 * 512 * 4);
    for (auto _ : state) {
        for (std::size_t n = 0; n < streams.jpegs.size(); ++n) {
            const int side = streams.sides[n] > 0 ? streams.sides[n] : -streams.sides[n];
            const int format = streams.sides[n] > 0 ? TJPF_BGRX : TJPF_GRAY;
            if (tjDecompress2(handle, streams.jpegs[n].data(),
                              static_cast<unsigned long>(streams.jpegs[n].size()), pixels.data(),
                              side, 0, side, format, 0) != 0) {
                state.SkipWithError(tjGetErrorStr2(handle));
                break;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

// Mean seconds an iteration of a finished run.
class MeanReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_name.function_name == "LoadMultiLevelTexture") {
                loadSeconds = seconds;
            } else if (run.run_name.function_name == "TurboJpegPeer") {
                peerSeconds = seconds;
            } else if (run.run_name.function_name == "BuildSection" &&
                       run.counters.count("bytes_per_second") != 0) {
                buildRate = run.counters.at("bytes_per_second");
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double buildRate = 0.0; // bytes a second
};

} // namespace

BENCHMARK(BuildSection)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LoadMultiLevelTexture)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(TurboJpegPeer)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.buildRate > 0.0 && loadSeconds > 0.0 && peerSeconds > 0.0) {
        std::printf("CMS_Build: %.0f MB/s of vertex records; ptx load to full detail / "
                    "tjDecompress2 of its streams: %.2f (%.3f ms / %.3f ms)\n",
                    reporter.buildRate / 1e6, loadSeconds / peerSeconds, loadSeconds * 1e3,
                    peerSeconds * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
