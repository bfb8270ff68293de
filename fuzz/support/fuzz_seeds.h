#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The helpers of the seed programs (fuzz/<reader>_seeds.cpp), each run at
// build time with the reader's seed folder as its one argument.

// The main of a seed program: write (the program's own writer) is called
// with the folder argument. Result: 0 when it answered true, 1 when it
// answered false, 2 after a usage line on standard error when the program was
// not given exactly one argument.
int fuzz_seeds_main(int argc, char** argv, bool (*write)(const std::string& folder));

// Writes bytes as the file name in folder. False, with a message naming the
// program and the file, when it cannot be written.
bool fuzz_seed_write(const std::string& folder, const std::string& name,
                     const std::vector<uint8_t>& bytes);
