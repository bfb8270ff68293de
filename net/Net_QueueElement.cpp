/*
 * Gives the base element an empty wire form, strikes acknowledging users from its mask, and lets a
 * new-node notice hold one reference to its node from constructor to destructor.
 */
#include "net/Net_QueueElement.h"

#include "net/Net_Node.h"
#include "net/net_log.h"

void Net_QueueElement::write(Net_Packet&) const {}

void Net_QueueElement::read(Net_Packet&) {}

bool Net_QueueElement::acknowledge(Net_UserMask mask) {
    users.remove(mask);
    return !users.isEmpty();
}

Net_QENewNode::Net_QENewNode(Net_Node* node) : child(node) {
    if (child != nullptr) {
        child->addRef();
    } else {
        net_log_text("Hiba! A Net_QENewNode-nal nincs megadva node!\r\n");
    }
}

Net_QENewNode::~Net_QENewNode() {
    if (child != nullptr) {
        child->release();
    }
}
