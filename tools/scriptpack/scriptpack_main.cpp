// scriptpack MANIFEST OUTDIR [FOLDER...] [--package MANIFEST...]: builds the
// system package of script classes as OUTDIR/system.rpk, and each package
// after "--package" as OUTDIR/<its manifest's name>.rpk, its classes compiled
// with the others (scriptpack_build.h gives the rules). Exit status 0; 1 with
// the fault on standard error, for a compile error "<source>:<line>: <text>"
// after the compiler's own "!" message.
//
// scriptpack --compile-classes OUTDIR is the build's own compile step, which
// it runs as a child process of itself.

#include "tools/rpkwrite/Manifest.h"
#include "tools/scriptpack/scriptpack_build.h"
#include "tools/scriptpack/scriptpack_compile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int refuse(const std::string& message) {
    std::fprintf(stderr, "scriptpack: %s\n", message.c_str());
    return 1;
}

// Reads the manifest at path (made absolute: the build changes folder).
int read_manifest(const char* path, Manifest* manifest, std::string* message) {
    std::filesystem::path manifestPath = std::filesystem::absolute(path);
    ManifestError error;
    if (rpk_manifest_read(manifestPath.string(), manifest, &error) < 0) {
        *message = manifestPath.string() + ":" + std::to_string(error.line) + ": " + error.message;
        return -1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string message;
    if (argc == 3 && std::strcmp(argv[1], SCRIPTPACK_COMPILE_MODE) == 0) {
        return scriptpack_compile_classes(argv[2], &message) == 0 ? 0 : refuse(message);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: scriptpack MANIFEST OUTDIR [FOLDER...]\n");
        return 2;
    }
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        return refuse("cannot find the program's own file");
    }
    Manifest manifest;
    if (read_manifest(argv[1], &manifest, &message) < 0) {
        return refuse(message);
    }
    std::vector<std::string> folders;
    std::vector<ScriptpackPackage> others;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], SCRIPTPACK_PACKAGE_OPTION) != 0) {
            folders.push_back(argv[i]);
            continue;
        }
        if (++i == argc) {
            return refuse(std::string(SCRIPTPACK_PACKAGE_OPTION) + " names no manifest");
        }
        ScriptpackPackage other;
        if (read_manifest(argv[i], &other.manifest, &message) < 0) {
            return refuse(message);
        }
        other.fileName = std::filesystem::path(argv[i]).stem().string() + ".rpk";
        others.push_back(std::move(other));
    }
    int built = scriptpack_build(std::move(manifest), argv[2], folders, self.string(), &message,
                                 std::move(others));
    return built == 0 ? 0 : refuse(message);
}
