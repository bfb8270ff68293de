#pragma once

#include <cstddef>
#include <cstdint>

// The per-process working folder of a fuzz target: a fresh folder below the
// system's temporary folder ($TMPDIR, else /dev/shm when it
// is writable, else /tmp), made the current directory (the
// game's data folder) before the first input and removed with its files when
// the process ends normally. Readers that go through the file layer get their
// bytes from a file written here. The support library defines the fuzzer's
// LLVMFuzzerInitialize for this (it makes the fuzzer's paths absolute first),
// so a target does its own set-up in its first input.

// Makes the folder (once) and enters it; its full path.
const char* fuzz_folder();

// Writes size bytes as the file name in the folder through the file layer, so
// no cached handle of an earlier input's file survives. Result 0, or -1.
int fuzz_write_file(const char* name, const uint8_t* data, size_t size);
