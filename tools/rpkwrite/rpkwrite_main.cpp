// rpkwrite MANIFEST OUTPUT: builds a resource package from a text manifest.
// A manifest fault is reported as "<manifest>:<line>: <message>" on standard
// error with exit status 1, and then no output file exists (a stale one is
// removed), so a build never goes on with a package that does not match its
// manifest.

#include "tools/rpkwrite/Manifest.h"
#include "tools/rpkwrite/PackageImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

int refuse(const std::string& output, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    return 1;
}

// Writes beside the output first, so a failed write never leaves a partial
// package under the output's name.
int write_file(const std::string& output, const std::vector<std::uint8_t>& image) {
    std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return -1;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, output, failed);
    if (failed) {
        std::filesystem::remove(temporary, failed);
        return -1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rpkwrite MANIFEST OUTPUT\n");
        return 2;
    }
    std::string manifestPath = argv[1];
    std::string output = argv[2];
    Manifest manifest;
    ManifestError error;
    if (rpk_manifest_read(manifestPath, &manifest, &error) < 0) {
        if (error.line == 0)
            return refuse(output, manifestPath + ": " + error.message);
        return refuse(output,
                      manifestPath + ":" + std::to_string(error.line) + ": " + error.message);
    }
    std::vector<std::uint8_t> image;
    std::string message;
    if (rpk_package_image(manifest, &image, &message) < 0)
        return refuse(output, manifestPath + ": " + message);
    if (write_file(output, image) < 0)
        return refuse(output, output + ": cannot write the package");
    return 0;
}
