#pragma once

#include <cstdint>

// Where an out-of-band message goes or came from. A send thread takes a
// message whose address kind equals its own transport kind.
class Net_Address {
public:
    Net_Address() = default;
    virtual ~Net_Address() = default;

    // A copy of this address on the heap (null when the heap is exhausted).
    virtual Net_Address* clone() const;
    // A copy that uses the default port; the base has no port and clones.
    virtual Net_Address* cloneForDefaultPort() const;
    // -2 for the base, which names no transport.
    virtual int kind() const { return -2; }

protected:
    Net_Address(const Net_Address&) = default;
    Net_Address& operator=(const Net_Address&) = default;
};

// An IPv4 address and UDP port, both in host order. A new address is the
// broadcast address on the default port until setIp and setPort are called.
class Net_IpAddress : public Net_Address {
public:
    Net_IpAddress() = default;
    Net_IpAddress(const Net_IpAddress&) = default;
    Net_IpAddress& operator=(const Net_IpAddress&) = default;

    Net_Address* clone() const override;
    Net_Address* cloneForDefaultPort() const override;
    // 1: an IP address.
    int kind() const override { return 1; }

    // Stores the address and clears the broadcast flag.
    void setIp(std::uint32_t address);
    // Stores the port and clears the default-port flag.
    void setPort(std::uint16_t port);

    bool usesBroadcast() const { return useBroadcast != 0; }
    bool usesDefaultPort() const { return useDefaultPort != 0; }
    std::uint32_t ip() const { return address; }
    std::uint16_t port() const { return portNumber; }

private:
    std::uint8_t useBroadcast = 1;
    std::uint8_t useDefaultPort = 1;
    std::uint32_t address = 0;
    std::uint16_t portNumber = 0;
};
