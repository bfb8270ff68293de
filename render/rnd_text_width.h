#pragma once

class ResourceRef;

// The width in pixels of text in the widest of the fonts of a text render
// type: each non-empty draw batch of its mesh's sections (up to the first
// missing section) is made the driver's font and measured with spacing 1.0.
// 0.0 for a null text, an empty handle, a record that is not loaded, and a
// render type that is not a text type; without a driver too. Game thread
// only.
float rnd_text_width_pixels(ResourceRef& type, const char* text);
