// meshwrite SOURCE OUTPUT: writes an "OSTO" version 3 mesh file from a text
// mesh source (tools/meshwrite/MeshSource.h) and, when the source names
// bones, the ".bon" file beside it (the output's last four characters
// replaced). An output whose name ends in "y" or "Y" is a skinned mesh: each
// of its sections must stay below 1024 vertices. A fault is reported as
// "<source>:<line>: <message>" (or "<source>: <message>") with exit status
// 1, and then no output file exists.

#include "tools/meshwrite/MeshSource.h"
#include "tools/tool_output.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr std::size_t kSkinnedLimit = 1024;

std::string bone_path(const std::string& output) {
    return (output.size() >= 4 ? output.substr(0, output.size() - 4) : output) + ".bon";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshwrite SOURCE OUTPUT\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string output = argv[2];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return tool_refuse(output, path + ": cannot read the source");
    }
    std::stringstream text;
    text << in.rdbuf();
    MeshSource source;
    MeshSourceError error;
    if (mesh_source_parse(text.str(), &source, &error) < 0) {
        return tool_refuse(output, error.line == 0 ? path + ": " + error.message
                                                   : path + ":" + std::to_string(error.line) +
                                                         ": " + error.message);
    }
    const char last = output.empty() ? 0 : output.back();
    if (last == 'y' || last == 'Y') {
        for (const MeshSourceSection& s : source.sections) {
            if (s.vertices.size() >= kSkinnedLimit) {
                return tool_refuse(output, path + ":" + std::to_string(s.line) +
                                               ": a skinned mesh's section needs fewer than "
                                               "1024 vertices");
            }
        }
    }
    if (tool_write_output(output, mesh_file_image(source)) < 0) {
        return tool_refuse(output, output + ": cannot write the mesh");
    }
    if (!source.bones.empty()) {
        std::string bones = mesh_bone_text(source);
        if (tool_write_output(bone_path(output),
                              std::vector<std::uint8_t>(bones.begin(), bones.end())) < 0) {
            return tool_refuse(output, bone_path(output) + ": cannot write the bones");
        }
    }
    return 0;
}
