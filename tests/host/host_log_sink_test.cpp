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
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ResourceEngine: loaded 3\r\nmain line\r\nno name\r\n");
}
