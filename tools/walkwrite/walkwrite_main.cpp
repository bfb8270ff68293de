// walkwrite DESCRIPTION OUTPUT: writes one "key;text" line per walk network
// of a text description (WalkDescription.h gives the statements), in the
// order given, for the params lines of walk objects.
// A fault is reported as "<description>:<line>: <message>" on standard error
// with exit status 1; then no output file exists (a stale one is removed).

#include "tools/tool_output.h"
#include "tools/walkwrite/WalkDescription.h"
#include "tools/walkwrite/WalkText.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: walkwrite DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::string path = argv[1];
    std::string output = argv[2];
    std::vector<WalkNetworkStatement> networks;
    WalkFault fault;
    std::string lines;
    bool failed = walk_description_read(path, &networks, &fault) < 0;
    for (std::size_t i = 0; !failed && i < networks.size(); ++i) {
        std::string line;
        failed = walk_network_line(networks[i], &line, &fault) < 0;
        lines += line + "\n";
    }
    if (failed) {
        if (fault.line == 0) {
            return tool_refuse(output, path + ": " + fault.message);
        }
        return tool_refuse(output, path + ":" + std::to_string(fault.line) + ": " + fault.message);
    }
    if (tool_write_output(output, std::vector<std::uint8_t>(lines.begin(), lines.end())) < 0) {
        return tool_refuse(output, output + ": cannot write the walk networks");
    }
    return 0;
}
