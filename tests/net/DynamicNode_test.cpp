/*
 * Follows a dynamic node from its field layout to its bytes on the wire. Declaring fields fixes
 * their offsets; the data block then comes either from a local allocation or, for a proxy, from
 * the peer's first update. A field pointer is available only once the block exists and reaches
 * that far, and handing one out marks the node dirty for the users. The wire tests compare built
 * packets with stored vectors and deliver stored vectors to a session.
 */
#include "net/DynamicNode.h"

#include "net/Net_Packet.h"
#include "net/Net_QueueElement.h"
#include "net/Net_World.h"
#include "net/net_log.h"
#include "platform/sys_byteorder.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace net_test;

TEST(DynamicNode, FieldsFollowEachOtherAndBadOnesAreRefused) {
    LogCapture log(kNetLogChannel);
    DynamicNode node;
    // The result is the field's index. Type 12 takes 16 bytes and types 3 and 9 take 4 each, so
    // the offsets run 0, 16, 20, 24 and the block ends at 28. The refused type 7 uses up neither
    // an index nor space.
    EXPECT_EQ(node.addField(12), 0);
    EXPECT_EQ(node.addField(3), 1);
    EXPECT_EQ(node.addField(9), 2);
    EXPECT_EQ(node.addField(9), 3);
    EXPECT_EQ(node.addField(7), -1);
    EXPECT_EQ(log.take(), "Hiba! DynamicNode-nal nem ismert a merete az adott tipusnak!\r\n");
    static const int offsets[] = {0, 16, 20, 24};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node.fieldOffset(i), offsets[i]);
    }
    EXPECT_EQ(node.declaredSize(), 28);
    EXPECT_EQ(node.fieldPtr(0), nullptr); // no block yet
    ASSERT_EQ(node.allocateData(0x00010005), 0);
    EXPECT_EQ(node.allocateData(7), -1); // once
    EXPECT_EQ(node.dataSize(), 28);
    EXPECT_EQ(node.gameTypeId(), 0x00010005u);
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(node.data()[i], 0);
    }
    // Must be checked before the next line, because asking for a field pointer counts as a write
    // and marks the node for all users.
    EXPECT_TRUE(node.dirtyFor().isEmpty());
    EXPECT_EQ(static_cast<std::uint8_t*>(node.fieldPtr(3)), node.data() + 24);
    EXPECT_EQ(node.dirtyFor(), Net_UserMask::all());
    EXPECT_EQ(node.fieldPtr(4), nullptr);
    EXPECT_EQ(node.fieldPtr(-1), nullptr);

    // Offsets live in one byte: the field after 256 bytes of texts, and a
    // 33rd, are refused.
    DynamicNode texts;
    // Sixteen fields of 16 bytes: the last starts at 240, and the next would start at 256, one
    // more than a byte can hold.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(texts.addField(12), i);
    }
    EXPECT_EQ(texts.addField(1), -1);
    DynamicNode bytes;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(bytes.addField(1), i);
    }
    EXPECT_EQ(bytes.addField(1), -1);
    EXPECT_EQ(bytes.fieldCount(), 32);
    // Unlike an unknown type, running out of offsets or fields is refused without a log line.
    EXPECT_EQ(log.take(), "");
}

TEST(DynamicNode, TheClientNodeWritesTheEncodersUpdate) {
    TestSession me(kMe, {kPeer});
    net_add_client_node(me.root.get());
    Net_Node* client = me.root->child();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->asDynamic(), nullptr);
    EXPECT_EQ(client->id(), 1);
    Bytes packet = bytes_of(me.session.buildPacket(Net_UserMask::all(), 10000));
    Bytes create = wire("client_create.bin");
    Bytes update = wire("client_update.bin");
    ASSERT_EQ(update.size(), 40u);
    // The session block starts at byte 8 with its own length, low byte first, and the node blocks
    // follow it. With bytes 0x2C and 0x01 the length is 300 and the first node block starts at
    // 308. The packet's last 2 bytes belong to no block.
    std::size_t first = 8 + (packet[8] | (packet[9] << 8));
    ASSERT_EQ(packet.size(), first + create.size() + update.size() + 2);
    EXPECT_EQ(Bytes(packet.begin() + static_cast<long>(first),
                    packet.begin() + static_cast<long>(first + create.size())),
              create);
    EXPECT_EQ(Bytes(packet.begin() + static_cast<long>(first + create.size()), packet.end() - 2),
              update);
    // Sent: clean until written again.
    EXPECT_TRUE(client->asDynamic()->dirtyFor().intersects(Net_UserMask::of(1)) == false);
    // Taking the mark also clears it, so the second call answers false.
    EXPECT_TRUE(client->asDynamic()->takeCreateMark());
    EXPECT_FALSE(client->asDynamic()->takeCreateMark());
}

TEST(DynamicNode, AProxyTakesItsBlockFromTheFirstUpdateAndDropsOtherSizes) {
    LogCapture log(kNetLogChannel);
    TestSession me(kMe, {kPeer});
    deliver(me.session, wire("peer_dynamic_create.bin"));
    Net_Node* found = me.session.findNode(kPeer, 30);
    ASSERT_NE(found, nullptr);
    // The smart pointer takes its own reference before the one obtained from findNode is given
    // back, so the node stays held throughout.
    Net_NodePtr proxy(found);
    found->release();
    DynamicNode* node = proxy->asDynamic();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isRemote());
    EXPECT_EQ(node->gameTypeId(), 0x00010005u);
    // 11259375 is kMe in decimal, and 12 is the size of the block received.
    EXPECT_EQ(log.take(), "My ID:11259375************************** 12\r\nRead data!\r\n");
    // Fields are declared after the block has arrived and are laid over its bytes at 0, 4, 8 and
    // 12. The block has 12 bytes, so the fourth field would end at 16 and gets no pointer.
    node->addField(9);
    node->addField(9);
    node->addField(9);
    node->addField(9); // past the peer's block
    ASSERT_NE(node->fieldPtr(2), nullptr);
    EXPECT_EQ(node->fieldPtr(3), nullptr);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(0)), 1.5f);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(1)), -2.25f);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(2)), 3.0f);
    // The create info came with it.
    ASSERT_EQ(node->incoming().count(), 1);
    EXPECT_EQ(node->incoming().first()->typeId(), 5);

    // An update of another size is dropped whole and silently: the block keeps its 12 bytes and
    // its earlier values.
    deliver(me.session, wire("peer_dynamic_short.bin"));
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(node->dataSize(), 12);
    EXPECT_EQ(sys_read_f32le(node->fieldPtr(0)), 1.5f);
}

TEST(DynamicNode, AProxyBeforeItsFirstUpdateAnswersNoField) {
    DynamicNode proxy;
    proxy.addField(9);
    EXPECT_EQ(proxy.fieldPtr(0), nullptr);
    // A field request that yields null does not mark the node dirty.
    EXPECT_TRUE(proxy.dirtyFor().isEmpty());
}
