#pragma once

struct TrafficContact;

// What tracks and crossings are to the cars and to each other: something that
// answers small integer messages (the codes of the network elements; a code a
// receiver does not list answers 0). Every receiver starts with the head of
// the obstacle contacts the traffic manager keeps on it, which cars read when
// they plan their speed. Owned by the traffic manager's element pools; game
// thread only.
class MessageReceiver {
public:
    virtual int message(int code, void* argument);

    TrafficContact* contacts = nullptr;

protected:
    virtual ~MessageReceiver() = default;
};
