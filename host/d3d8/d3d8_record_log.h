#pragma once

#include <string>
#include <vector>

// The call log of the record backend (VARNOK_D3D=record): one line per call of
// the factory, the device and the memory query, as
//     Name(arguments)
// with enumerations by name and flag words joined by "|", colours as 0xAARRGGBB,
// floats in their shortest exact form, windows by handle number and absent
// pointers as "null"; for example
//     Clear(TARGET|ZBUFFER, 0xFF0000FF, 0.99999, 0)
//     SetViewport(0, 0, 640, 480, 0, 1)
//     BeginScene()
// The factory's own AddRef and Release appear as Direct3D8.AddRef() and
// Direct3D8.Release(). Lines are kept in memory and, when the setting
// VARNOK_D3D_LOG names a file, also written to it (the file is started afresh
// by the first line of the process). Any thread.

// The lines logged since the start or the last clear.
std::vector<std::string> d3d_record_log_lines();

// The same lines, each ended by "\n".
std::string d3d_record_log_text();

// Forgets the lines kept in memory (the file keeps them).
void d3d_record_log_clear();

// Adds a line of the caller's own, for marking where in the call sequence
// something happened.
void d3d_record_log_note(const char* line);
