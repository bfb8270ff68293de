#pragma once

// Where the log channels' text goes. By default nowhere; with the setting
// VARNOK_LOG=1 (read once, on first use) to standard error, each line after its
// channel's name and ": " (no prefix for a channel with an empty name): a text
// that goes on with its channel's unfinished line gets no second prefix; a
// text of another channel gets its own. Texts keep their own line ends.
// Any thread; one text is never cut into by another.

// Whether texts are written anywhere (the setting, or any channel sink);
// callers skip formatting when not.
bool host_log_enabled();

// A receiver of one channel's texts, beside standard error: tools route a
// channel to their own output, tests read what a channel wrote.
using HostLogSink = void (*)(const char* text, void* context);
// Routes the texts of the channel named channel (exact name) to sink, or
// takes its sink away when sink is null. At most 8 channels have a sink at a
// time; more are refused (result -1, else 0).
int host_log_set_sink(const char* channel, HostLogSink sink, void* context);

// Writes text for the channel named channel (null counts as empty). Null text
// writes nothing.
void host_log_write(const char* channel, const char* text);
