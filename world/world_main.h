#pragma once

// The build number of this executable: "Config"'s "acceptBuild" may not be
// greater.
constexpr int WORLD_BUILD_NUMBER = 197;
// The distribution version the data must name in "Config"'s "version",
// compared byte by byte.
inline constexpr char WORLD_DISTRIBUTION_VERSION[] = "v1.22";

// The game's whole life, called once by the program's entry after the
// platform library's start-up: brings the engines up in a fixed order from
// "system.rpk" and "frontend.rpk" in the working folder (returning at once,
// with nothing started, when "system.rpk" is missing), checks the build and
// version settings (fatal errors when the data does not belong to this
// executable), plays the start-up films found, runs the main loop until the
// game quits and takes the engines down in reverse. Game thread only.
void world_main();
