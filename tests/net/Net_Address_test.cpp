/*
 * Exercises an IP address whose host and port start out as defaults, broadcast and default port,
 * and are replaced independently by their setters. The copies are made through the base class,
 * which tells transports apart by the number from kind().
 */
#include "net/Net_Address.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Net_IpAddress, ANewAddressIsTheBroadcastOnTheDefaultPortUntilSet) {
    Net_IpAddress address;
    EXPECT_EQ(address.kind(), 1);
    EXPECT_TRUE(address.usesBroadcast());
    EXPECT_TRUE(address.usesDefaultPort());
    EXPECT_EQ(address.ip(), 0u);
    EXPECT_EQ(address.port(), 0);

    address.setIp(0x7F000002u);
    EXPECT_FALSE(address.usesBroadcast());
    EXPECT_TRUE(address.usesDefaultPort());
    address.setPort(4000);
    EXPECT_FALSE(address.usesDefaultPort());
    EXPECT_EQ(address.ip(), 0x7F000002u);
    EXPECT_EQ(address.port(), 4000);

    std::unique_ptr<Net_Address> copy(address.clone());
    auto* ip = static_cast<Net_IpAddress*>(copy.get());
    EXPECT_EQ(copy->kind(), 1);
    EXPECT_EQ(ip->port(), 4000);
    EXPECT_FALSE(ip->usesDefaultPort());
    // This copy keeps the IP but drops port 4000 for the default, whereas clone() above kept both.
    std::unique_ptr<Net_Address> defaulted(address.cloneForDefaultPort());
    auto* onDefault = static_cast<Net_IpAddress*>(defaulted.get());
    EXPECT_TRUE(onDefault->usesDefaultPort());
    EXPECT_EQ(onDefault->ip(), 0x7F000002u);
}

TEST(Net_Address, TheBaseNamesNoTransport) {
    Net_Address base;
    EXPECT_EQ(base.kind(), -2);
    std::unique_ptr<Net_Address> copy(base.cloneForDefaultPort());
    EXPECT_EQ(copy->kind(), -2);
}
