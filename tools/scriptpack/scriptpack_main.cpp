// scriptpack MANIFEST OUTDIR [FOLDER...]: builds the system package of script
// classes (scriptpack_build.h gives the rules) as OUTDIR/<manifest name>.rpk.

#include "tools/rpkwrite/Manifest.h"
#include "tools/scriptpack/scriptpack_build.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scriptpack MANIFEST OUTDIR [FOLDER...]\n");
        return 2;
    }
    std::filesystem::path manifestPath = std::filesystem::absolute(argv[1]);
    Manifest manifest;
    ManifestError error;
    std::string message;
    if (rpk_manifest_read(manifestPath.string(), &manifest, &error) < 0) {
        message = manifestPath.string() + ":" + std::to_string(error.line) + ": " + error.message;
    } else {
        std::vector<std::string> folders(argv + 3, argv + argc);
        if (scriptpack_build(std::move(manifest), argv[2], manifestPath.stem().string(), folders,
                             &message) == 0) {
            return 0;
        }
    }
    std::fprintf(stderr, "scriptpack: %s\n", message.c_str());
    return 1;
}
