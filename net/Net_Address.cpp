/*
 * Copies addresses through virtual calls, so a caller holding only the base pointer gets the full
 * derived object.
 */
#include "net/Net_Address.h"

Net_Address* Net_Address::clone() const {
    return new Net_Address(*this);
}

Net_Address* Net_Address::cloneForDefaultPort() const {
    return clone();
}

Net_Address* Net_IpAddress::clone() const {
    return new Net_IpAddress(*this);
}

Net_Address* Net_IpAddress::cloneForDefaultPort() const {
    // The copy keeps its stored port number; only the flag changes, until setPort clears it.
    auto* copy = new Net_IpAddress(*this);
    if (copy != nullptr) {
        copy->useDefaultPort = 1;
    }
    return copy;
}

void Net_IpAddress::setIp(std::uint32_t ip) {
    useBroadcast = 0;
    address = ip;
}

void Net_IpAddress::setPort(std::uint16_t port) {
    useDefaultPort = 0;
    portNumber = port;
}
