/*
 * Checks inserting before a node of a T_List and stepping back from one. In both calls a null node
 * stands for the end of the list. The nodes carry their own links and live on the stack, so the
 * tests unlink each one before it goes out of scope.
 */
#include "render/rnd_list.h"

#include "platform/T_List.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class Numbered : public T_ListNode {
public:
    explicit Numbered(int number) : number(number) {}
    int number;
};

std::vector<int> numbers(const T_List& list) {
    std::vector<int> out;
    for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
        // The cast holds because these tests put only Numbered nodes in a list.
        out.push_back(static_cast<Numbered*>(node)->number);
    }
    return out;
}

TEST(RndList, InsertBeforeAnyPlaceKeepsTheOthersInOrder) {
    static const struct {
        int before; // index of the element to insert before; -1: at the end
        std::vector<int> expected;
    } rows[] = {
        {0, {9, 0, 1, 2}},
        {1, {0, 9, 1, 2}},
        {2, {0, 1, 9, 2}},
        {-1, {0, 1, 2, 9}},
    };
    for (const auto& row : rows) {
        T_List list;
        Numbered elements[3] = {Numbered(0), Numbered(1), Numbered(2)};
        for (Numbered& element : elements) {
            list.append(&element);
        }
        Numbered inserted(9);
        // Row 1 passes the address of element 1, which gives 0, 9, 1, 2; the row with -1 passes
        // null and appends.
        rnd_list_insert_before(list, row.before < 0 ? nullptr : &elements[row.before], &inserted);
        EXPECT_EQ(numbers(list), row.expected) << row.before;
        inserted.unlink();
        for (Numbered& element : elements) {
            element.unlink();
        }
    }
}

TEST(RndList, PreviousWalksBackToTheStart) {
    T_List list;
    EXPECT_EQ(rnd_list_previous(list, nullptr), nullptr);
    Numbered a(1);
    Numbered b(2);
    list.append(&a);
    list.append(&b);
    EXPECT_EQ(rnd_list_previous(list, nullptr), &b);
    EXPECT_EQ(rnd_list_previous(list, &b), &a);
    EXPECT_EQ(rnd_list_previous(list, &a), nullptr);
    Numbered stranger(3);
    // A node that is not in the list gives null, the same answer as for the first node, so null
    // alone does not tell the two apart.
    EXPECT_EQ(rnd_list_previous(list, &stranger), nullptr);
    a.unlink();
    b.unlink();
}

} // namespace
