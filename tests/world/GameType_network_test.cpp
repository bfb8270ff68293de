// The network slots the network types share, with the world's entries of the
// network's table: proxies made from create infos, data as event 0x8000,
// deletion, create infos sent after the record went out.
#include "net/DynamicNode.h"
#include "net/Net_Address.h"
#include "net/Net_Packet.h"
#include "net/Net_QEData.h"
#include "net/Net_Session.h"
#include "net/Net_World.h"
#include "net/net_lock.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"
#include "world/world_events.h"

#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kMe = 0x00ABCDEF;
constexpr std::uint32_t kPeer = 0x00123456;

// A type with network slots as a camera's: three floats, a create info of
// its parent's id and "params", and the shared createRemote and
// releaseNetNode. Its objects take a node when they are made while a
// session exists, as the player's do.
class NetType : public RecordingType {
public:
    NativeInstance* createInstance(ResourceRef& object, const char* params) override {
        NativeInstance* record = GameType::createInstance(object, params);
        createNetNode(record, nullptr);
        return record;
    }
    void createNetNode(NativeInstance* record, DynamicNode* remoteNode) override {
        if (DynamicNode* node = bindNetNode(record, remoteNode)) {
            for (int i = 0; i < 3; ++i) {
                node->addField(9);
            }
            if (remoteNode == nullptr) {
                node->allocateData(typeRef.id());
            }
        }
    }
    void sendCreateInfo(NativeInstance* record) override {
        NetLock hold;
        auto* node = record->networkLink.get<DynamicNode>();
        if (node == nullptr) {
            return;
        }
        auto* info = new Net_QECreateInfo(16, Net_UserMask::none());
        std::uint8_t parent[4];
        sys_write_u32le(parent, parentId);
        info->write(parent, 4);
        info->write("params", 6);
        node->queueMessage(info);
    }
    void createRemote(Net_QECreateInfo* info, DynamicNode* node) override {
        createRemoteShared(info, node);
    }
    void releaseNetNode(NativeInstance* record) override { releaseNetNodeShared(record); }

    std::uint32_t parentId = 0;
};

class GameTypeNetwork : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        type = new NetType;
        typeRecord = typeWith(type);
        parent = record(UC_IGAME);
        parent->setLoaded(1);
        type->parentId = parent->id;
        net_world.createSession(kMe);
        peer.createSession(kPeer);
        NetLock hold;
        net_world.session()->insertUser(kPeer);
        peer.session()->insertUser(kMe);
    }
    void TearDown() override {
        // Proxies die as objects do, letting their nodes go.
        for (Resource* proxy : proxies()) {
            proxy->unload(1);
        }
        peer.shutdown();
        net_world.shutdown();
        WorldTest::TearDown();
    }

    // One packet from the peer to this machine, then this machine's dispatch.
    void fromPeer() {
        NetLock hold;
        Net_Packet* built = peer.session()->buildPacket(Net_UserMask::all(), 10000);
        Net_Packet packet(built->totalLength());
        std::memcpy(packet.data(), built->data(), static_cast<std::size_t>(built->totalLength()));
        Net_IpAddress from;
        from.setIp(0x7F000001u);
        net_world.session()->receivePacket(packet, built->totalLength(), from);
        net_world.dispatch();
    }
    // The peer's node of type id with a create info queued.
    DynamicNode* peerNode(std::uint32_t typeId) {
        NetLock hold;
        auto* node = new DynamicNode;
        node->addField(9);
        node->allocateData(typeId);
        peer.netRoot()->addChild(node);
        auto* info = new Net_QECreateInfo(16, Net_UserMask::none());
        std::uint8_t id[4];
        sys_write_u32le(id, parent->id);
        info->write(id, 4);
        info->write("1,2,3", 5);
        node->queueMessage(info);
        return node;
    }
    // The node this machine holds for the peer's node of local id.
    DynamicNode* proxyNode(int localId) {
        NetLock hold;
        Net_Node* node = net_world.session()->findNode(kPeer, static_cast<std::uint32_t>(localId));
        if (node == nullptr) {
            return nullptr;
        }
        node->release(); // the tree holds it
        return node->asDynamic();
    }
    // The proxies made under the parent.
    std::vector<Resource*> proxies() const {
        std::vector<Resource*> made;
        for (Resource* child = parent->firstChild(); child != nullptr;
             child = child->nextSibling()) {
            made.push_back(child);
        }
        return made;
    }

    NetType* type = nullptr;
    Resource* typeRecord = nullptr;
    Resource* parent = nullptr;
    Net_World peer;
};

} // namespace

TEST_F(GameTypeNetwork, ACreateInfoMakesOneRemoteProxyBoundToTheRemoteNode) {
    DynamicNode* original = peerNode(typeRecord->id);
    fromPeer();
    fromPeer();
    fromPeer();
    std::vector<Resource*> made = proxies();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(made[0]->alias, "remote");
    NativeInstance* record = data(made[0]).nativeInstance;
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->flags & NI_REMOTE_PROXY, 0u);
    DynamicNode* remote = proxyNode(original->id());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(record->networkLink.get<DynamicNode>(), remote);
    EXPECT_EQ(remote->boundObject.id(), made[0]->id);
    EXPECT_EQ(remote->boundCount(), 1);
    EXPECT_EQ(remote->fieldCount(), 3);
    // The local node its creation made was let go for the remote one.
    NetLock hold;
    EXPECT_EQ(net_world.netRoot()->child(), remote);
    EXPECT_EQ(remote->next(), nullptr);

    // Releasing keeps a remote node bound.
    GameType::releaseNetNodeShared(record);
    EXPECT_EQ(record->networkLink.get<DynamicNode>(), remote);
}

TEST_F(GameTypeNetwork, AnIdThatIsNoGameTypeMakesNoProxy) {
    peerNode(parent->id);
    peerNode(0x12345678);
    fromPeer();
    fromPeer();
    EXPECT_TRUE(proxies().empty());
}

TEST_F(GameTypeNetwork, DataReachesTheProxyAsEvent0x8000AndDeletionDestroysIt) {
    DynamicNode* original = peerNode(typeRecord->id);
    fromPeer();
    ASSERT_EQ(proxies().size(), 1u);
    uint32_t proxy = proxies()[0]->id;
    GameRef::setEventMask(ref(proxies()[0]), WORLD_EVENT_NETWORK);
    std::string read;
    type->hook = [&](const SlotCall& call) {
        if (call.slot == 11 && call.code == WORLD_EVENT_NETWORK) {
            auto* message =
                static_cast<Net_QEData*>(sys_token_get(call.argument, TOKEN_NET_MESSAGE));
            ASSERT_NE(message, nullptr);
            char bytes[8] = {};
            message->read(bytes, message->bytesLeft());
            read = bytes;
        }
    };
    {
        NetLock hold;
        auto* data = new Net_QEData(8, Net_UserMask::none());
        data->write("hello", 5);
        original->queueMessage(data);
    }
    fromPeer();
    EXPECT_EQ(read, "hello");
    ASSERT_FALSE(slot_log.empty());
    EXPECT_EQ(sys_token_get(slot_log.back().argument, TOKEN_NET_MESSAGE), nullptr);

    int localId = original->id();
    {
        NetLock hold;
        original->remove(); // the peer's last reference
    }
    fromPeer();
    EXPECT_EQ(proxyNode(localId), nullptr);
    world_game.flushQueues();
    EXPECT_TRUE(proxies().empty());
    EXPECT_EQ(res_engine.find(proxy, 0), nullptr);
}

TEST_F(GameTypeNetwork, ALocalObjectSendsItsCreateInfoOnceItsRecordWentOut) {
    Resource* made = object(typeRecord);
    NativeInstance* record = data(made).nativeInstance;
    NetLock hold;
    auto* node = record->networkLink.get<DynamicNode>();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isRemote());
    EXPECT_EQ(node->gameTypeId(), typeRecord->id);
    EXPECT_EQ(node->boundObject.id(), made->id);
    net_world.session()->buildPacket(Net_UserMask::all(), 10000);
    net_world.dispatch();
    ASSERT_EQ(node->outgoing().count(), 1);
    EXPECT_EQ(node->outgoing().first()->typeId(), 5);

    // Its object going lets the local node go; the node stays in the tree.
    GameType::releaseNetNodeShared(record);
    EXPECT_EQ(record->networkLink.target(), nullptr);
    EXPECT_EQ(node->boundCount(), 0);
    EXPECT_EQ(node->session(), net_world.session());
}

namespace {

// GameRef names an object by its node: the session's user id of the node's
// owner and the node's local id.
TEST_F(GameTypeNetwork, AnObjectWithANodeHasItsNodesNetworkName) {
    Resource* made = object(typeRecord);
    auto* node = data(made).nativeInstance->networkLink.get<DynamicNode>();
    ASSERT_NE(node, nullptr);
    std::uint32_t user = 0;
    std::uint32_t local = 0;
    {
        NetLock hold;
        ASSERT_TRUE(net_world.session()->nodeName(node, &user, &local));
    }
    int32_t name[2] = {0, 0};
    EXPECT_EQ(GameRef::getNetworkId(ref(made), name), 1);
    EXPECT_EQ(name[0], static_cast<int32_t>(kMe));
    EXPECT_EQ(name[0], static_cast<int32_t>(user));
    EXPECT_EQ(name[1], static_cast<int32_t>(local));
    EXPECT_NE(name[1], -1);
}

} // namespace
