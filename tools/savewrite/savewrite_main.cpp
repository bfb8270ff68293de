// savewrite MANIFEST OUTPUT: writes a save file from a manifest
// (SaveManifest.h gives its statements), sound or damaged as the manifest
// asks. A fault is reported as "<manifest>:<line>: <message>" on standard
// error with exit status 1; then no output file exists.

#include "tools/savewrite/SaveManifest.h"
#include "tools/tool_output.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: savewrite MANIFEST OUTPUT\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string output = argv[2];
    SaveManifest manifest;
    std::string fault;
    if (save_manifest_read(path, &manifest, &fault) < 0) {
        return tool_refuse(output, path + ":" + fault);
    }
    if (tool_write_output(output, save_manifest_image(manifest)) < 0) {
        return tool_refuse(output, output + ": cannot write the save file");
    }
    return 0;
}
