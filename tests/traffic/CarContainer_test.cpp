/*
 * Follows which container is current through construction, loading, setup and destruction, with
 * two containers alive at once so that each call has to take the place over from the other.
 */
#include "traffic/CarContainer.h"

#include "tests/fixtures/road_network_bytes.h"

#include <gtest/gtest.h>

TEST(CarContainer, CreatingLoadingAndSettingUpMakeAContainerCurrent) {
    EXPECT_EQ(CarContainer::current(), nullptr);
    RoadNetworkBytes file = small_road_network();
    {
        CarContainer first;
        EXPECT_EQ(CarContainer::current(), &first);
        CarContainer second;
        EXPECT_EQ(CarContainer::current(), &second);
        first.loadNetwork(file.bytes.data(), int(file.bytes.size()));
        EXPECT_EQ(CarContainer::current(), &first);
        second.setup(1.0f);
        EXPECT_EQ(CarContainer::current(), &second);
        // A refused file makes its container current too.
        first.loadNetwork(file.bytes.data(), 7);
        EXPECT_EQ(CarContainer::current(), &first);
    }
    // Locals die in reverse order, second before first; afterwards current() must not point at
    // either.
    EXPECT_EQ(CarContainer::current(), nullptr);
}
