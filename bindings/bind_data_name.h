#pragma once

// Names that scripts and save files give the file natives are data names:
// relative to the data folder (the working directory) and staying inside it.

// Whether name is such a name: not null, not empty, at most 255 characters,
// not starting with '/' or '\' or a drive ("C:"), and without a ".."
// component ('\' and '/' both separate components).
bool bind_is_data_name(const char* name);
