#pragma once

// The texture log: text the texture code may collect during a run, written to
// "texture.log" once at shutdown. Nothing writes the file while the text is
// empty. Game thread only.

// Appends text (null is ignored); a failed allocation keeps the text as it was.
void res_texture_log_append(const char* text);
// When the text is not empty: writes it to "texture.log" (created afresh)
// and frees it.
void res_write_texture_log();
