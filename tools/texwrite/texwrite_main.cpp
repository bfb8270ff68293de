// texwrite SOURCE OUTPUT: writes a texture file from a text image source
// (tools/texwrite/TextureSource.h); the output's extension picks the form:
// ".ptx" a multi-level file of JPEG levels, ".jpg" a baseline JPEG file,
// ".png" an RGBA PNG, ".tga" a 32-bit TGA (type 2, rows from the bottom),
// ".bmp" a 24-bit BMP (rows from the bottom). A
// fault is reported as "<source>:<line>: <message>" (or "<source>: <message>")
// with exit status 1, and then no output file exists.

#include "tools/texwrite/TextureSource.h"
#include "tools/texwrite/image_files.h"
#include "tools/texwrite/texture_files.h"
#include "tools/texwrite/texture_jpeg.h"
#include "tools/tool_output.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string extension_of(const std::string& path) {
    std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: texwrite SOURCE OUTPUT\n");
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
    TextureSource image;
    TextureSourceError error;
    if (texture_source_parse(text.str(), &image, &error) < 0) {
        return tool_refuse(output, error.line == 0 ? path + ": " + error.message
                                                   : path + ":" + std::to_string(error.line) +
                                                         ": " + error.message);
    }
    const std::string ext = extension_of(output);
    std::vector<std::uint8_t> bytes;
    if (ext == "ptx") {
        bytes = texture_ptx_image(image);
    } else if (ext == "jpg") {
        bytes = texture_jpeg(image.pixels(image.width, image.height), image.width, image.height,
                             image.quality, false, 0);
    } else if (ext == "png") {
        bytes = texture_png(image.pixels(image.width, image.height), image.width, image.height,
                            TEXTURE_PNG_RGBA);
    } else if (ext == "tga") {
        bytes = texture_tga(image.pixels(image.width, image.height), image.width, image.height, 32,
                            false, false);
    } else if (ext == "bmp") {
        bytes = texture_bmp(image.pixels(image.width, image.height), image.width, image.height, 24,
                            false);
    } else {
        return tool_refuse(output, output + ": texwrite writes \".ptx\", \".png\", \".tga\", "
                                            "\".bmp\" and \".jpg\" files");
    }
    if (bytes.empty() || tool_write_output(output, bytes) < 0) {
        return tool_refuse(output, output + ": cannot write the texture");
    }
    return 0;
}
