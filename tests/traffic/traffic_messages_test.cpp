/*
 * Sends every code from -1 to 64 to three kinds of message receiver and compares each answer with
 * a table of expected ones. A listed code must give its row's answer, and a code with no row for
 * that receiver must give 0. Each probe loads its own network and places its own car, because the
 * expected answers hold for an idle network that has handled no other message.
 */
#include "traffic/traffic_messages.h"

#include "tests/traffic/star_network.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using TrafficMessages = StarTest;

// TRACK sends to track(0), the other two to centre(); LIGHT_CROSSING differs from CROSSING only in
// the light flag set on the network before it is loaded.
enum Receiver { TRACK, CROSSING, LIGHT_CROSSING };

struct Listed {
    Receiver receiver;
    int code;
    int answer; // on a fresh idle network, the argument the code takes
};

// Every code each receiver lists, with its answer; every other code answers 0.
const Listed kListed[] = {
    {TRACK, 35, 0},          {TRACK, 46, 1},          {TRACK, 47, 1},
    {TRACK, 48, 1},          {TRACK, 49, 1},          {TRACK, 52, 1},
    {TRACK, 53, 1},          {TRACK, 54, 1},          {CROSSING, 35, 0},
    {CROSSING, 36, 1},       {CROSSING, 37, 1},       {CROSSING, 38, 1},
    {CROSSING, 45, 1},       {CROSSING, 47, 1},       {CROSSING, 49, 1},
    {CROSSING, 55, 0},       {CROSSING, 56, 0},       {LIGHT_CROSSING, 35, 0},
    {LIGHT_CROSSING, 36, 1}, {LIGHT_CROSSING, 37, 1}, {LIGHT_CROSSING, 38, 1},
    {LIGHT_CROSSING, 45, 1}, {LIGHT_CROSSING, 47, 1}, {LIGHT_CROSSING, 49, 1},
    {LIGHT_CROSSING, 55, 0}, {LIGHT_CROSSING, 56, 0},
};

TEST_F(TrafficMessages, EveryReceiverAnswersItsCodesAndZeroForTheRest) {
    for (Receiver receiver : {TRACK, CROSSING, LIGHT_CROSSING}) {
        std::set<int> listed;
        for (const Listed& row : kListed) {
            if (row.receiver == receiver) {
                listed.insert(row.code);
            }
        }
        // The listed codes run from 35 to 56, so the range also tries a negative code, zero and
        // codes above the last row.
        for (int code = -1; code <= 64; ++code) {
            SCOPED_TRACE(testing::Message() << "receiver " << receiver << " code " << code);
            StarNetwork n;
            n.light = receiver == LIGHT_CROSSING;
            n.arms = {{0, 1}, {1, 0}};
            n.paths = {{0, 1, 30}};
            load(n);
            TrafficCar* car = carOn(0, 4.0f);
            MessageReceiver* to = receiver == TRACK ? static_cast<MessageReceiver*>(track(0))
                                                    : static_cast<MessageReceiver*>(centre());
            // An unlisted code is sent with a null argument and must still answer 0.
            if (listed.count(code) == 0) {
                EXPECT_EQ(to->message(code, nullptr), 0);
                continue;
            }
            // The argument each listed code takes.
            TrafficCarArgument carArgument{car, code == 47 && receiver != TRACK ? 0 : -1};
            TrafficPathRequest request{car, 0.0f, 0};
            float length = 1.0f;
            int path = 0;
            void* argument = nullptr;
            // Listed codes without a case here, such as 35 and 36, go out with a null argument.
            switch (code) {
            case 45:
                argument = &request;
                break;
            case 46:
            case 47:
            case 48:
            case 49:
                argument = &carArgument;
                break;
            case 52:
            case 53:
            case 54:
                argument = &length;
                break;
            case 55:
            case 56:
                argument = &path;
                break;
            default:
                break;
            }
            // The set lookup above guarantees a matching row, so -1 is always replaced. Receiver
            // and code must both match, since codes such as 47 are listed for more than one
            // receiver.
            int answer = -1;
            for (const Listed& row : kListed) {
                answer = row.receiver == receiver && row.code == code ? row.answer : answer;
            }
            EXPECT_EQ(to->message(code, argument), answer);
        }
    }
}

} // namespace
