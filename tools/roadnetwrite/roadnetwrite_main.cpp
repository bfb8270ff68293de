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
#include "tools/tool_output.h"

#include <cstdio>
#include <string>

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
            return tool_refuse(output, path + ": " + fault.message);
        }
        return tool_refuse(output, path + ":" + std::to_string(fault.line) + ": " + fault.message);
    }
    if (list) {
        std::fputs(road_network_listing(layout).c_str(), stdout);
        return 0;
    }
    if (tool_write_output(output, road_network_image(layout)) < 0) {
        return tool_refuse(output, output + ": cannot write the road network");
    }
    return 0;
}
