#pragma once

#include "host/d3d8/d3d8_record_log.h"

#include <string>
#include <vector>

// The film frames the record log holds ("FilmFrame(...)" lines), in order.
inline std::vector<std::string> d3d_test_film_lines() {
    std::vector<std::string> lines;
    for (const std::string& line : d3d_record_log_lines()) {
        if (line.rfind("FilmFrame(", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}
