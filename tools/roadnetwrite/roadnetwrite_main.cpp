// roadnetwrite DESCRIPTION OUTPUT: writes a road network file from a text
// description (RoadDescription.h gives the statements, RoadNetworkLayout.h
// what is derived from them).
// roadnetwrite --list DESCRIPTION: prints each element's road object text
// instead (RoadFileImage.h).
// A fault is reported as "<description>:<line>: <message>" on standard error
// with exit status 1; then nothing is printed and no output file exists (a
// stale one is removed).

#include "tools/roadnetwrite/RoadDescription.h"
#include "tools/roadnetwrite/RoadFileImage.h"
#include "tools/roadnetwrite/RoadNetworkLayout.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

int refuse(const std::string& output, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!output.empty()) {
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    }
    return 1;
}

// Writes beside the output first, so a failed write never leaves a partial
// file under the output's name.
bool write_file(const std::string& output, const std::vector<std::uint8_t>& image) {
    std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, output, failed);
    return !failed;
}

} // namespace

int main(int argc, char** argv) {
    bool list = argc == 3 && std::string(argv[1]) == "--list";
    if (argc != 3) {
        std::fprintf(stderr, "usage: roadnetwrite DESCRIPTION OUTPUT | --list DESCRIPTION\n");
        return 2;
    }
    std::string path = list ? argv[2] : argv[1];
    std::string output = list ? "" : argv[2];
    RoadDescription description;
    RoadNetworkLayout layout;
    DescriptionFault fault;
    if (road_description_read(path, &description, &fault) < 0 ||
        road_network_layout(description, &layout, &fault) < 0) {
        if (fault.line == 0) {
            return refuse(output, path + ": " + fault.message);
        }
        return refuse(output, path + ":" + std::to_string(fault.line) + ": " + fault.message);
    }
    if (list) {
        std::fputs(road_network_listing(layout).c_str(), stdout);
        return 0;
    }
    if (!write_file(output, road_network_image(layout))) {
        return refuse(output, output + ": cannot write the road network");
    }
    return 0;
}
