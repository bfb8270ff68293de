// rpkwrite MANIFEST OUTPUT: builds a resource package from a text manifest.
// A manifest fault is reported as "<manifest>:<line>: <message>" on standard
// error with exit status 1, and then no output file exists (a stale one is
// removed), so a build never goes on with a package that does not match its
// manifest.

#include "tools/rpkwrite/Manifest.h"
#include "tools/rpkwrite/PackageImage.h"
#include "tools/tool_output.h"

#include <cstdio>
#include <string>
#include <vector>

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
            return tool_refuse(output, manifestPath + ": " + error.message);
        return tool_refuse(output,
                           manifestPath + ":" + std::to_string(error.line) + ": " + error.message);
    }
    std::vector<std::uint8_t> image;
    std::string message;
    if (rpk_package_image(manifest, &image, &message) < 0)
        return tool_refuse(output, manifestPath + ": " + message);
    if (tool_write_output(output, image) < 0)
        return tool_refuse(output, output + ": cannot write the package");
    return 0;
}
