#pragma once

#include "host/d3d8/d3d8_types.h"

#include <string>

// The names of the stand-in's values, as the record log and the error texts
// show them: formats and types without their prefix ("X8R8G8B8", "HAL"),
// results in full ("D3DERR_NOTAVAILABLE").

// The name of a value, or null when it has none.
const char* d3d_format_name(D3dFormat format);
const char* d3d_result_name(HRESULT result);
const char* d3d_device_type_name(D3dDeviceType type);
const char* d3d_resource_type_name(D3dResourceType type);
const char* d3d_swap_effect_name(std::uint32_t effect);
const char* d3d_present_interval_name(std::uint32_t interval);

// A format or type by name, or as its decimal number when it has none.
std::string d3d_format_text(D3dFormat format);
std::string d3d_device_type_text(D3dDeviceType type);
std::string d3d_resource_type_text(D3dResourceType type);

// Flag words as names joined by "|" ("TARGET|ZBUFFER"); bits without a name
// follow as one hexadecimal number; no bits at all give "0".
std::string d3d_clear_flags_text(std::uint32_t flags);
std::string d3d_create_flags_text(std::uint32_t flags);
std::string d3d_usage_text(std::uint32_t usage);

// A float in its shortest form that reads back to the same value ("0.99999", "1").
std::string d3d_float_text(float value);

// A colour or other word as 0x and eight hexadecimal digits ("0xFF0000FF").
std::string d3d_hex_text(std::uint32_t value);

// A rectangle as "[x1 y1 x2 y2]", or "null".
std::string d3d_rect_text(const D3dRect* rect);

// Presentation parameters in field order, enumerations by name, or "null".
std::string d3d_present_parameters_text(const D3dPresentParameters* parameters);
