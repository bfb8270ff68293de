/*
 * Checks which reference texts bind an object to an element of the loaded network.
 */
#include "tests/traffic/cars/car_network.h"

TEST(CarContainerAttach, OnlyAReferenceToAnElementOfThisNetworkBinds) {
    CarNetwork net; // network 3: crossings F (0) and C (1), roads 0 and 1, no light crossings
    ResourceRef object;
    struct Row {
        const char* text;
        int kind; // 0: none
    };
    // The text reads kind, network, index: "1;3,1" is road 1 of network 3. The failing rows each
    // spoil one part, such as another network or an index just past the end.
    const Row rows[] = {
        {"", 0},      {"road", 0},  {"1;4,0", 0}, {"1;3,2", 0}, {"1;3,-1", 0}, {"4;3,0", 0},
        {"3;3,0", 0}, {"2;3,2", 0}, {"1;3,1", 1}, {"2;3,1", 2}, {"2;3,0", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        WorldTrafficElement* element = net.container.attachObject(row.text, object);
        EXPECT_EQ(element != nullptr ? element->kind() : 0, row.kind);
    }
    EXPECT_EQ(net.container.attachObject("1;3,1", object), &net.road(1)->face);
    EXPECT_EQ(ObjectBinding::of(&net.road(1)->face), net.road(1));
}
