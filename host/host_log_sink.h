#pragma once

// Where the log channels' text goes. By default nowhere; with the setting
// VARNOK_LOG=1 (read once, on first use) to standard error, each text after its
// channel's name and ": " (no prefix for a channel with an empty name). Texts
// keep their own line ends. Any thread; one text is never cut into by another.

// Whether texts are written anywhere; callers skip formatting when not.
bool host_log_enabled();

// Writes text for the channel named channel (null counts as empty). Null text
// writes nothing.
void host_log_write(const char* channel, const char* text);
