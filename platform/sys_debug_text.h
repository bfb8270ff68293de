#pragma once

// The back end of the debug print. Its texts are meant for a debug text window,
// which this system does not have: every text is dropped and nothing is
// allocated. Any thread.
void sys_post_debug_text(const char* text);
