#pragma once

#include "net/Net_Node.h"

#include <cstdint>
#include <vector>

class Net_OobMessage;
class Net_Session;
class Net_Thread;

// Session states.
enum NetState {
    NET_STATE_OFF = 0,       // no network
    NET_STATE_REFUSED = 1,   // JOIN_NO received while joining
    NET_STATE_JOINING = 2,   // System.netJoin
    NET_STATE_CONNECTED = 3, // System.netHost, or JOIN_OK received
    NET_STATE_LEAVING = 4,   // System.netLeave
};

// One machine's part in a LAN game: its session, the session's root node and
// the net root (the reference through which game objects attach their
// nodes), the session state, and the join protocol's clocks. Machines find
// each other with out-of-band messages: a joining machine broadcasts JOIN_REQ
// {1, u16 local port} twice a second until a connected machine answers
// JOIN_OK {2, u16 local port}; a leaving one broadcasts LEAVE_REQ {4, u16
// local port}; JOIN_NO {3} refuses.
//
// The game has one, net_world; tests make more (each with its own ports).
// Everything here runs on the game thread under the session lock, which
// every operation takes itself.
class Net_World {
public:
    // No session; the ports of the settings (VARNOK_NET_PORT, VARNOK_NET_DEST_PORT).
    Net_World();
    // Shuts a live session down.
    ~Net_World();
    Net_World(const Net_World&) = delete;
    Net_World& operator=(const Net_World&) = delete;

    // Starts the network layer on port (nothing while a session lives): the
    // local user id (milliseconds since the clock started x 10000, taken
    // through 64 bits, mod 0x3FFFFFFF + 1) is logged "My UserID=%x"; the
    // session is created with its root, which the net root references; a
    // UDP_IN and a UDP_OUT for port are attached; and a DynamicNode of
    // fields 12, 3, 9, 9 and GameType id 1 goes under the net root holding
    // "Client", 27, 123.456 and 1.0.
    void start(std::uint16_t port);
    // The per-frame step, after the session state: joining starts the layer
    // when needed and sends JOIN_REQ to the broadcast address at the
    // destination port every 0.5 s ("JOIN_REQ sent"); connected starts it
    // when needed and dispatches the node tree. Then, with a session, one
    // out-of-band message is handled every 0.1 s. Leaving broadcasts
    // LEAVE_REQ ("LEAVE_REQ sent") when a session lives and shuts it down;
    // the state becomes 0 either way.
    void tick();
    // The natives' requests: host (state 3) and join (state 2) start the
    // layer when no session exists; leave (state 4) waits for the next tick.
    void host();
    void join();
    void leave();
    // Leaves a live session at once (a tick in state 4) and waits up to
    // milliseconds for the transport threads to close down, so that the
    // LEAVE_REQ has gone out. Nothing without a session.
    void leaveNow(int milliseconds);

    // A session of user userId with a new root; the net root references it.
    void createSession(std::uint32_t userId);
    // Removes the root's subtree, deletes the session (which stops and lets
    // go of every thread) and releases the root.
    void shutdown();
    // The per-frame dispatch of the node tree from the net root, depth first
    // (and first the remote nodes removed since the last one): remote nodes
    // hand their data elements to the bound object (event 0x8000), queue it
    // for destruction on a delete notice, and have a create info make their
    // proxy while none is bound; a local DynamicNode whose create record went
    // out logs "cinf for %d " and has its object send its create info.
    // Incoming elements are deleted once handled.
    void dispatch();

    // Takes the oldest out-of-band message of the session and handles it by
    // its type byte (tick does so every 0.1 s): JOIN_REQ while connected,
    // JOIN_OK and JOIN_NO while joining, LEAVE_REQ always; another type logs
    // "unhandled OOB packet (<type>)<length> bytes". The machine's own
    // broadcasts are ignored.
    void pollOob();

    // The sender's user id when the sender is a user, else -1.
    std::int64_t userOfSender(const Net_OobMessage& message) const;
    // Net_Session::addUser for the sender. Result: its slot, or -1.
    int addSender(const Net_OobMessage& message);

    Net_Session* session() const { return sessionRecord; }
    // The net root: null while no session exists.
    Net_Node* netRoot() const { return netRootRef.get(); }
    std::uint32_t localUserId() const { return localUser; }
    // Join messages refused: too short, a port of 0, or a claim in a user's
    // name from another address.
    std::uint32_t refusedMessages() const { return refused; }

    int state = NET_STATE_OFF;
    std::uint16_t localPort = 12345;
    std::uint16_t destPort = 12345;
    // Makes the send thread for a user's port (a UDP_OUT; tests and the
    // fuzz target put in threads of their own).
    Net_Thread* (*sendThreadFactory)(std::uint16_t port);

private:
    void handleOob(Net_OobMessage& message);
    void joinRequest(Net_OobMessage& message);
    void joinAccepted(Net_OobMessage& message);
    void leaveRequest(Net_OobMessage& message);
    // The port after the type byte of a join message; 0 when it has none.
    std::uint16_t portOf(Net_OobMessage& message);
    // A new user heard at message's address: the slot is bound to it, logged
    // "User at ... connected", and a send thread for port is attached unless
    // one sends there already.
    void connectUser(const Net_OobMessage& message, int slot, std::uint16_t port);
    // Sends {type, local port} to ip:port (broadcast: ip 0 and the
    // destination port).
    void sendJoinMessage(std::uint8_t type, std::uint32_t ip, std::uint16_t port, bool toAll);
    void dispatchRemote(Net_Node* node);
    void dispatchLocal(Net_Node* node);

    Net_Session* sessionRecord = nullptr;
    Net_NodePtr rootNode;
    Net_NodePtr netRootRef;
    std::uint32_t localUser = 0;
    double lastJoinRequest = 0.0;
    double lastPoll = 0.0;
    std::uint32_t refused = 0;
    std::vector<Net_Node*> visiting;
};

// The game's network world.
extern Net_World net_world;

// Adds the node every session starts with under a node: a DynamicNode of
// fields 12, 3, 9, 9 and GameType id 1 holding "Client", 27, 123.456 and 1.0.
void net_add_client_node(Net_Node* under);

// net_world.start(port) and net_world.tick(); the main loop ticks while the
// state is not 0.
void net_start(std::uint16_t port);
void net_tick();
