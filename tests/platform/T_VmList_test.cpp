/*
 * Checks a list that, unlike T_List, owns its elements and deletes them in its destructor, and the
 * default behaviour of its node type.
 */
#include "platform/T_VmList.h"

#include <gtest/gtest.h>

namespace {

struct CountedValue : T_VmListNode {
    explicit CountedValue(int* deaths) : deaths(deaths) {}
    ~CountedValue() override { ++*deaths; }
    int kind() const override { return 1; }
    int* deaths;
};

} // namespace

TEST(T_VmList, DestructionDeletesEveryElement) {
    int deaths = 0;
    {
        T_VmList list;
        for (int i = 0; i < 3; ++i) {
            list.append(new CountedValue(&deaths));
        }
        delete list.first(); // an element deleted early leaves the list by itself
        EXPECT_EQ(deaths, 1);
    }
    // One early deletion and two by the list; deleting the first element twice would count 4.
    EXPECT_EQ(deaths, 3);
}

TEST(T_VmList, BaseKindIsZeroAndTheHookDoesNothing) {
    int deaths = 0;
    T_VmListNode plain;
    CountedValue value(&deaths);
    plain.hook(&value);
    EXPECT_EQ(plain.kind(), 0);
    // Called through the base type to show that kind is virtual.
    EXPECT_EQ(static_cast<T_VmListNode&>(value).kind(), 1);
    EXPECT_FALSE(plain.isLinked());
}
