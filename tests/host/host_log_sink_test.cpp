/*
 * Checks where log text goes: to standard error behind its channel name when VARNOK_LOG is set,
 * and to a callback registered for one channel. The variable and the registered sinks are state of
 * the whole process, so the tests that register sinks take them out again before they end.
 * Standard error is captured and compared to the byte, line ends included.
 */
#include "host/host_log_sink.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(HostLogSink, WritesNothingByDefault) {
    unsetenv("VARNOK_LOG");
    testing::internal::CaptureStderr();
    host_log_write("ResourceEngine", "hidden\r\n");
    EXPECT_FALSE(host_log_enabled());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HostLogSink, SettingWritesTextAfterTheChannelName) {
    setenv("VARNOK_LOG", "1", 1);
    testing::internal::CaptureStderr();
    host_log_write("ResourceEngine", "loaded 3\r\n");
    host_log_write("", "main line\r\n");
    host_log_write(nullptr, "no name\r\n");
    host_log_write("VirtualMachine", nullptr);
    EXPECT_TRUE(host_log_enabled());
    // An empty or null channel name gives no prefix, and a null text writes nothing, not even its
    // prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ResourceEngine: loaded 3\r\nmain line\r\nno name\r\n");
}

TEST(HostLogSink, PrefixesOnlyWhereALineStarts) {
    setenv("VARNOK_LOG", "1", 1);
    testing::internal::CaptureStderr();
    host_log_write("Script log", "hello");
    host_log_write("Script log", "");
    host_log_write("Script log", "\n");
    // This leaves the line open. Another channel still gets its prefix in the middle of that line,
    // and its line end then lets "again" start with a prefix of its own.
    host_log_write("Script log", "half");
    host_log_write("ResourceEngine", "loaded 3\r\n");
    host_log_write("Script log", "again\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Script log: hello\nScript log: halfResourceEngine: loaded 3\r\n"
              "Script log: again\n");
}

namespace {

// The context is the string to append to, so that string has to outlive the registration.
void collect(const char* text, void* context) {
    *static_cast<std::string*>(context) += text;
}

} // namespace

TEST(HostLogSink, ChannelSinkReceivesOnlyItsChannelAndCanBeRemoved) {
    unsetenv("VARNOK_LOG");
    std::string script;
    std::string main;
    ASSERT_EQ(host_log_set_sink("Script log", collect, &script), 0);
    ASSERT_EQ(host_log_set_sink("", collect, &main), 0);
    // A sink is enough to enable the log, even with VARNOK_LOG unset.
    EXPECT_TRUE(host_log_enabled());
    testing::internal::CaptureStderr();
    host_log_write("Script log", "hello\n");
    host_log_write("VirtualMachine", "other\n");
    // A null channel name reaches the sink registered under the empty name.
    host_log_write(nullptr, "gc line\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(script, "hello\n");
    EXPECT_EQ(main, "gc line\n");
    // A null function removes the sink. Both strings are locals, so no sink may keep pointing at
    // them after the test.
    host_log_set_sink("Script log", nullptr, nullptr);
    host_log_set_sink("", nullptr, nullptr);
    EXPECT_FALSE(host_log_enabled());
    host_log_write("Script log", "gone\n");
    EXPECT_EQ(script, "hello\n");
}

TEST(HostLogSink, RefusesANinthChannel) {
    std::string sink;
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const char* name : names) {
        ASSERT_EQ(host_log_set_sink(name, collect, &sink), 0);
    }
    // The eight names hold every place, so a new name is refused while a known one can still be
    // set again.
    EXPECT_EQ(host_log_set_sink("i", collect, &sink), -1);
    EXPECT_EQ(host_log_set_sink("a", collect, &sink), 0); // replacing is no new one
    for (const char* name : names) {
        host_log_set_sink(name, nullptr, nullptr);
    }
    EXPECT_FALSE(host_log_enabled());
}
