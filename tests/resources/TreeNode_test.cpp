#include "resources/TreeNode.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string deaths;

class Named : public TreeNode {
public:
    explicit Named(char name) : name(name) {}
    ~Named() override { deaths += name; }
    char name;
};

TEST(TreeNode, ANodeOwnsItsSubtreeAndUnlinksItselfWhenItDies) {
    deaths.clear();
    auto* top = new Named('t');
    auto* a = new Named('a');
    auto* b = new Named('b');
    auto* c = new Named('c');
    top->appendChild(a);
    top->appendChild(b);
    a->appendChild(new Named('x'));
    b->appendChild(c);
    EXPECT_EQ(top->firstChildNode(), a);
    EXPECT_EQ(a->nextSiblingNode(), b);
    EXPECT_EQ(b->nextSiblingNode(), nullptr);
    EXPECT_EQ(c->parentNode(), b);

    delete a; // takes its child along and leaves its parent's list sound
    EXPECT_EQ(deaths, "ax");
    EXPECT_EQ(top->firstChildNode(), b);

    c->detachFromParent();
    EXPECT_EQ(c->parentNode(), nullptr);
    EXPECT_EQ(b->firstChildNode(), nullptr);
    delete top;
    EXPECT_EQ(deaths, "axtb"); // a node's own destructor body runs before its children die
    delete c;
}

// Every way a child joins or leaves a list counts once: the count follows
// the list and the change count moves each time.
TEST(TreeNode, CountsItsChildrenAndEveryChangeOfItsChildList) {
    Named top('t');
    auto* a = new Named('a');
    auto* b = new Named('b');
    EXPECT_EQ(top.childCount(), 0);
    uint32_t before = top.childChanges();
    top.appendChild(a);
    top.appendChild(b);
    EXPECT_EQ(top.childCount(), 2);
    EXPECT_EQ(top.childChanges(), before + 2);
    a->detachFromParent();
    EXPECT_EQ(top.childCount(), 1);
    EXPECT_EQ(top.childChanges(), before + 3);
    a->detachFromParent(); // in no list: nothing to count
    EXPECT_EQ(top.childChanges(), before + 3);
    delete b;
    EXPECT_EQ(top.childCount(), 0);
    EXPECT_EQ(top.childChanges(), before + 4);
    EXPECT_EQ(top.firstChildNode(), nullptr);
    delete a;
}

TEST(TreeRoot, DestroyingTheRootDeletesOnlyItsFirstChild) {
    deaths.clear();
    auto* first = new Named('1');
    first->appendChild(new Named('k'));
    Named second('2');
    {
        TreeRoot root;
        root.append(first);
        root.append(&second);
        EXPECT_EQ(root.first(), first);
    }
    EXPECT_EQ(deaths, "1k");
    EXPECT_FALSE(second.isLinked(0));
}

} // namespace
