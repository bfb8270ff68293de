/*
 * Exercises the compiler's syntax tree: its byte format, its child links, deep copying and
 * deletion. Trees are built by linking heap nodes under a parent, then written to bytes, read back
 * or copied, and the result is compared with the source node by node. Damaged input must be
 * refused with an error code, and a very deep chain is put through the main operations to show
 * that they don't recurse per level.
 */
#include "script/compiler/ATree.h"

#include "script/runtime/ConstantPool.h"
#include "tests/fixtures/script_class_stream.h"
#include "tests/script/script_fatal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<std::uint8_t> written(const ATree& tree) {
    // The buffer is exactly as large as ioSize() says, so that size must be right before ioWrite()
    // runs. The two counts are then compared.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tree.ioSize()));
    EXPECT_EQ(tree.ioWrite(bytes.data()), tree.ioSize());
    return bytes;
}

ATree* leaf(std::uint32_t type, int line, std::uint32_t payload = 0) {
    // The node comes back without an owner: the caller links it under a parent, which deletes it
    // along with itself.
    auto* node = new ATree(type, payload);
    node->setLine(line);
    return node;
}

// A method body with every payload kind, float bits that must survive
// unchanged, and nodes on several lines.
ATree* sample_tree() {
    ATree* body = leaf(JT_BLOCK, 3);
    ATree* assign = leaf(JT_ASSIGN, 4, 0);
    ATree* op = leaf(JT_OP, 4, JT_OP_ADD);
    // A NaN never equals itself and -0.0 equals 0.0, so a float comparison could not show whether
    // these two survived. Their bits go in as raw payloads instead.
    op->addChild(leaf(JT_FLOAT, 4, std::bit_cast<std::uint32_t>(std::nanf("7"))));
    op->addChild(leaf(JT_FLOAT, 4, std::bit_cast<std::uint32_t>(-0.0f)));
    assign->addChild(op);
    assign->addChild(leaf(JT_LOCAL_REF, 4, 2));
    body->addChild(assign);
    body->addChild(leaf(JT_FIELD_ACCESS, 5, 0xFFFFFFFFu));
    body->addChild(leaf(JT_RETURN, 6));
    return body;
}

} // namespace

TEST(ATree, ALeafIsTwelveBytesOrSixteenWithAPayload) {
    ATree plain(JT_RETURN);
    plain.setLine(9);
    // Words are stored lowest byte first: the type, the line, then a zero word that ends the child
    // list.
    EXPECT_EQ(written(plain), std::vector<std::uint8_t>({0x21, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}));
    ATree number(JT_INT, 0x12345678);
    number.setLine(-1);
    // The type word here is 0x08000016. Its high byte announces a payload, which sits between the
    // line and the end word and adds four bytes. Line -1 is stored as all one bits.
    EXPECT_EQ(written(number), std::vector<std::uint8_t>({0x16, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
    // The payload kind is the whole high byte: 0x03 carries none.
    ATree odd(0x03000001u, 7);
    EXPECT_EQ(odd.ioSize(), 12);
}

TEST(ATree, WritingAndReadingBackGivesAnIdenticalTree) {
    std::unique_ptr<ATree> tree(sample_tree());
    std::vector<std::uint8_t> bytes = written(*tree);
    // Eight nodes: the block and the return take 12 bytes each, the six with a payload 16, so 24 +
    // 96 = 120.
    ASSERT_EQ(bytes.size(), 120u);
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    ATree read;
    EXPECT_EQ(read.ioRead(copy.get(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(script_fixture_tree_difference(tree.get(), &read), "");
    EXPECT_EQ(read.ioSize(), static_cast<int>(bytes.size()));
    ATree* op = read.firstChild()->firstChild();
    EXPECT_TRUE(std::isnan(op->firstChild()->getFloatPayload()));
    EXPECT_EQ(op->firstChild()->getPayload(), std::bit_cast<std::int32_t>(std::nanf("7")));
    EXPECT_TRUE(std::signbit(op->firstChild()->nextSibling()->getFloatPayload()));
    // Reading must restore the parent links too, since the bytes hold only the nesting: the
    // operator's parent is the assignment, whose parent is the root.
    EXPECT_EQ(op->parent()->parent(), &read);
}

// A tree without its end words, cut anywhere, or starting with an end word is
// refused without reading past the bytes.
TEST(ATree, ReadingRefusesATreeRunningPastItsBytes) {
    std::unique_ptr<ATree> tree(sample_tree());
    std::vector<std::uint8_t> bytes = written(*tree);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // Each prefix gets an allocation of exactly its own length, so a read beyond the cut
        // leaves the allocation instead of landing on the remaining valid bytes.
        auto copy = std::make_unique<std::uint8_t[]>(cut);
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(cut), copy.get());
        ATree read;
        EXPECT_EQ(read.ioRead(copy.get(), static_cast<int>(cut)), IO_TRUNCATED) << cut;
    }
    const std::uint8_t end[] = {0, 0, 0, 0};
    ATree read;
    // All four bytes are there, so this is damage and not truncation: a zero word can only close a
    // child list, never begin a node.
    EXPECT_EQ(read.ioRead(end, 4), IO_DAMAGED);
}

TEST(ATree, FindChildMatchesWholeTypeWords) {
    ATree node(JT_LOCALS);
    EXPECT_EQ(node.findChild(0x13), nullptr) << "no child list";
    ATree* var = new ATree(JT_VAR, 1);
    ATree* type = new ATree(JT_TYPE, 2);
    node.addChild(var);
    // Adding null changes nothing: the next real child still follows directly after the previous
    // one.
    node.addChild(nullptr);
    node.addChild(type);
    EXPECT_EQ(node.findChild(0x13), nullptr);
    EXPECT_EQ(node.findChild(JT_VAR), var);
    EXPECT_EQ(node.findChild(JT_TYPE), type);
    EXPECT_EQ(var->parent(), &node);
    EXPECT_EQ(var->nextSibling(), type);
}

TEST(ATree, DeletingASubtreeLeavesItsSiblingsLinked) {
    ATree root(JT_BLOCK);
    ATree* first = new ATree(JT_EMPTY);
    ATree* middle = new ATree(JT_BLOCK);
    ATree* last = new ATree(JT_BREAK);
    root.addChild(first);
    root.addChild(middle);
    root.addChild(last);
    middle->addChild(new ATree(JT_RETURN));
    middle->firstChild()->addChild(new ATree(JT_INT, 1));
    delete middle;
    EXPECT_EQ(first->nextSibling(), last);
    EXPECT_EQ(last->nextSibling(), nullptr);
    // The root and the two remaining leaves take 12 bytes each. A node left over from the deleted
    // subtree would raise the sum.
    EXPECT_EQ(root.ioSize(), 36);
}

TEST(ATree, AdoptChildrenTakesAListOnlyIntoANodeWithoutChildren) {
    ATree node(JT_ARGS);
    auto* list = new T_VmList;
    ATree* a = new ATree(JT_NULL);
    ATree* b = new ATree(JT_NULL);
    list->append(a);
    list->append(b);
    // The node takes over the list and its nodes, so the test deletes neither.
    node.adoptChildren(list);
    EXPECT_EQ(node.firstChild(), a);
    EXPECT_EQ(a->parent(), &node);
    EXPECT_EQ(b->parent(), &node);

    auto* more = new T_VmList;
    EXPECT_VM_FATAL(node.adoptChildren(more), "!ATree: Unimplemented feature requested!");
    // The refused list was not taken over and still belongs to the caller. The refusal applies
    // even though this list is empty.
    delete more;
}

TEST(ATree, CopyIsDeepAndSetsEveryParent) {
    std::unique_ptr<ATree> tree(sample_tree());
    ATree unrelated(JT_TYPES);
    // Siblings of the copied node are not part of its copy.
    ATree* inner = tree->firstChild();
    std::unique_ptr<ATree> copy(ATree::copy(inner));
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->nextSibling(), nullptr);
    EXPECT_EQ(copy->ioSize(), inner->ioSize());

    std::unique_ptr<ATree> whole(ATree::copy(tree.get()));
    EXPECT_EQ(script_fixture_tree_difference(tree.get(), whole.get()), "");
    // The walk starts below the root because the root of a copy has no parent.
    for (ATree* node = whole->firstChild(); node != nullptr;
         node = node->nextInPreOrder(whole.get())) {
        ASSERT_NE(node->parent(), nullptr);
        EXPECT_TRUE(node->parent()->findChild(node->getType()) != nullptr);
        for (ATree* original = tree.get(); original != nullptr;
             original = original->nextInPreOrder(tree.get())) {
            ASSERT_NE(node, original) << "the copy shares a node";
        }
    }
    // A payload of a kind that carries none is not copied.
    ATree stray(JT_RETURN, 5);
    std::unique_ptr<ATree> strayCopy(ATree::copy(&stray));
    EXPECT_EQ(strayCopy->getPayload(), 0);
    EXPECT_EQ(ATree::copy(nullptr), nullptr);
}

// Trees nest as deep as the source: a chain of 100000 nodes goes through
// every operation in the default stack.
TEST(ATree, DeepChainsNeedNoStackPerLevel) {
    const int depth = 100000;
    ConstantPool source;
    // Another name takes the first place, so the index of "deep" in the source pool differs from
    // the 0 it must get in the target.
    source.addUtf8("skip");
    int name = source.addUtf8("deep");
    auto* root = new ATree(JT_BLOCK);
    ATree* tip = root;
    for (int i = 1; i < depth; ++i) {
        auto* node = i % 2 == 0 ? new ATree(JT_IDENT, static_cast<std::uint32_t>(name))
                                : new ATree(JT_BLOCK);
        node->setLine(i);
        tip->addChild(node);
        tip = node;
    }
    std::unique_ptr<ATree> copy(ATree::copy(root));
    // The original goes before the copy is used, so everything after this relies on the copy's own
    // nodes.
    delete root;
    const int size = copy->ioSize();
    // The root and the odd levels are blocks, the even ones names.
    EXPECT_EQ(size, (depth / 2 + 1) * 12 + (depth / 2 - 1) * 16);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    EXPECT_EQ(copy->ioWrite(bytes.data()), size);
    ATree read;
    EXPECT_EQ(read.ioRead(bytes.data(), size), size);
    EXPECT_EQ(script_fixture_tree_difference(copy.get(), &read), "");

    ConstantPool target;
    target.importNames(&read, &source);
    // All 49999 names refer to the same text, so the import adds one entry, leaves "skip" behind
    // and rewrites the payloads to the new index.
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(read.firstChild()->firstChild()->getPayload(), 0);
}
