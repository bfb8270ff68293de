#pragma once

// The network's diagnostics: each text goes to the log channel "Network" and
// to the debug text window. Texts carry their own line ends. Any thread.

// The channel's name, for readers of the log.
constexpr const char* kNetLogChannel = "Network";

// Writes text as it is.
void net_log_text(const char* text);
// Formats with the system's formatter (at most 511 characters) and writes it.
void net_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
