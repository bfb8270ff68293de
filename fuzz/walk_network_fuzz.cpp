// Walk network texts through the pedestrian manager, as walk objects hand
// them over: each line "key;text" (a line without ';' is a text under key
// 0), every network built under a dense setting, then a few frames with an
// obstacle crossing when the crowd is small, and every network removed again.

#include "traffic/PedestrianManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) {
        return 0;
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    PedestrianManager::setDensity(0.1f, 0.11f);
    PedestrianManager manager(0.0f);
    ResourceRef owner;
    std::vector<int> keys;
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string::npos) {
            end = input.size();
        }
        std::string line = input.substr(at, end - at);
        at = end + 1;
        int key = 0;
        std::size_t split = line.find(';');
        std::string text = line;
        if (split != std::string::npos) {
            key = std::atoi(line.substr(0, split).c_str());
            text = line.substr(split + 1);
        }
        if (manager.addWalkNetwork(key, text.c_str(), owner) == 1) {
            keys.push_back(key);
        }
    }
    // Frames cost the square of the crowd: only small crowds are stepped, so
    // that each input stays quick (the limit on the crowd has its own test).
    int frames = manager.pedestrianCount() <= 256 ? 3 : 0;
    for (int frame = 1; frame <= frames; ++frame) {
        manager.clearObstacles();
        manager.addObstacle({float(frame) - 3.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.5f}, 3.0f);
        manager.update(float(frame) * 0.02f);
    }
    manager.distanceTo(0, {1.0f, 0.0f, 1.0f});
    for (int key : keys) {
        manager.removeWalkNetwork(key);
    }
    manager.update(1.0f);
    PedestrianManager::setDensity(0.01f, 0.011f);
    return 0;
}
