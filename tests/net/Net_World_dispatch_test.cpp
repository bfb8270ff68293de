/*
 * Lets two worlds in one process exchange packets by hand and checks which object hooks their
 * dispatch calls, how often and with which id. Recorders stand in for the net_services hooks and
 * append a text to one shared list, which the tests count. The owner's node is announced to the
 * viewer, its object queues a create info, and the hook that makes the proxy binds it to the
 * viewer's node, so later data and the removal name the proxy. The lists and the id counter are
 * file-wide, so SetUp resets them before each test.
 */
#include "net/DynamicNode.h"
#include "net/NetServices.h"
#include "net/Net_QEData.h"
#include "net/Net_Session.h"
#include "net/Net_World.h"
#include "net/net_log.h"
#include "platform/sys_byteorder.h"
#include "tests/net/NetFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace net_test;

namespace {

// What the dispatch asked of the world, in order: "data <object> <bytes>",
// "destroy <object>", "remote <type> <text>", "info <object>".
std::vector<std::string> calls;
// Objects this test pretends exist, by id, with the node each is bound to.
std::map<std::uint32_t, DynamicNode*> objects;
std::uint32_t next_proxy = 0x900;

void record_data(ResourceRef& object, Net_QEData& message) {
    std::string bytes(reinterpret_cast<const char*>(message.data()),
                      static_cast<std::size_t>(message.size()));
    calls.push_back("data " + std::to_string(object.id()) + " " + bytes);
}

void record_destroy(ResourceRef& object) {
    calls.push_back("destroy " + std::to_string(object.id()));
}

int record_remote(std::uint32_t type, Net_QECreateInfo& info, DynamicNode& node) {
    // Cuts off the four bytes of parent id that record_info wrote. The info must hold at least
    // four bytes, or the subtraction turns negative and the cast makes it huge.
    std::string text(reinterpret_cast<const char*>(info.data()) + 4,
                     static_cast<std::size_t>(info.size() - 4));
    calls.push_back("remote " + std::to_string(type) + " " + text);
    node.boundObject.setId(next_proxy);
    objects[next_proxy++] = &node;
    return 1;
}

// The object's type queues its create info: parent id 4 and a text.
void record_info(ResourceRef& object) {
    calls.push_back("info " + std::to_string(object.id()));
    auto* info = new Net_QECreateInfo(16, Net_UserMask::none());
    std::uint8_t parent[4];
    sys_write_u32le(parent, 4);
    info->write(parent, 4);
    info->write("1,2,3", 5);
    // operator[] gives null for an id that was not registered, so bound() must have entered the
    // object first.
    objects[object.id()]->queueMessage(info);
}

class Net_World_dispatch : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        objects.clear();
        next_proxy = 0x900;
        net_services.deliverData = record_data;
        net_services.destroyObject = record_destroy;
        net_services.createRemote = record_remote;
        net_services.sendCreateInfo = record_info;
        owner.createSession(kMe);
        viewer.createSession(kPeer);
        // Each session is told of the other's user directly, in place of a join handshake.
        owner.session()->insertUser(kPeer);
        viewer.session()->insertUser(kMe);
    }
    void TearDown() override {
        // The worlds shut down while the recorders are still installed; only then do the hooks go
        // back to their defaults.
        owner.shutdown();
        viewer.shutdown();
        net_services = NetServices{};
    }
    // Each world builds a packet and the other receives it; then both
    // dispatch.
    void round() {
        // Both packets are built before either is delivered, so an answer to this round's packet
        // can leave in the next round at the earliest.
        Bytes fromOwner = bytes_of(owner.session()->buildPacket(Net_UserMask::all(), 10000));
        Bytes fromViewer = bytes_of(viewer.session()->buildPacket(Net_UserMask::all(), 10000));
        deliver(*viewer.session(), fromOwner);
        deliver(*owner.session(), fromViewer);
        owner.dispatch();
        viewer.dispatch();
    }
    // A local node of three floats bound to object 0x777.
    DynamicNode* bound() {
        auto* node = new DynamicNode;
        node->addField(9);
        node->addField(9);
        node->addField(9);
        node->allocateData(0x00010005);
        owner.netRoot()->addChild(node);
        node->boundObject.setId(0x777);
        objects[0x777] = node;
        return node;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& made : calls) {
            n += made == call ? 1 : 0;
        }
        return n;
    }

    Net_World owner;
    Net_World viewer;
};

} // namespace

TEST_F(Net_World_dispatch, ACreateInfoMakesOneProxyWhichGetsTheDataAndGoesWithItsNode) {
    LogCapture log(kNetLogChannel);
    DynamicNode* node = bound();
    for (int i = 0; i < 4; ++i) {
        round();
    }
    // The record went out, its object sent its create info, and the proxy
    // was made once, whatever came again.
    EXPECT_NE(log.take().find("cinf for 1 \r\n"), std::string::npos);
    // 1911 is 0x777 and 65541 is 0x00010005. Requests may repeat, so this is only a lower bound.
    EXPECT_GE(count("info 1911"), 1);
    EXPECT_EQ(count("remote 65541 1,2,3"), 1);
    Net_Node* found = viewer.session()->findNode(kMe, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->asDynamic()->boundObject.id(), 0x900u);
    found->release();

    auto* data = new Net_QEData(8, Net_UserMask::none());
    data->write("hello", 5);
    node->queueMessage(data);
    round();
    round();
    // 2304 is 0x900: the viewer's proxy gets the bytes, not object 0x777, and the second round
    // must not deliver them again.
    EXPECT_EQ(count("data 2304 hello"), 1);

    node->remove();
    round();
    round();
    EXPECT_EQ(count("destroy 2304"), 1);
    EXPECT_EQ(viewer.session()->findNode(kMe, 1), nullptr);
}

TEST_F(Net_World_dispatch, WithoutABoundObjectNothingIsDeliveredOrAsked) {
    LogCapture log(kNetLogChannel);
    auto* node = new DynamicNode;
    node->addField(9);
    node->allocateData(0x00010005);
    owner.netRoot()->addChild(node);
    round();
    EXPECT_NE(log.take().find("cinf for 1 \r\n"), std::string::npos);
    auto* data = new Net_QEData(8, Net_UserMask::none());
    data->write("x", 1);
    node->queueMessage(data);
    round();
    round();
    node->remove();
    round();
    round();
    // All four recorders append to this list, so its being empty rules out each hook.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(viewer.session()->findNode(kMe, 1), nullptr);
}
