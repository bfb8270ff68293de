#pragma once

#include "traffic/TrafficCar.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

// The car operations of the tests (traffic_car_standin.cpp): a car answers
// 11, 41, 42 and 43 from its fields, takes the simple state changes of 36 to
// 38, 44, 50 and 51 into its fields, and every call (messages and the
// operations) is recorded in car_standin.
enum CarStandInOperation {
    CAR_OP_REFRESH = 1000,
    CAR_OP_SYNC = 1001,
    CAR_OP_ADVANCE = 1002,
    CAR_OP_POSITION = 1003,
};

struct CarCall {
    TrafficCar* car;
    int code;                 // a message code or a CarStandInOperation
    TrafficCar* leader;       // 50: the new leader
    TrafficPathPosition next; // 51: the new next element
    ResourceRef* bound;       // CAR_OP_SYNC: the bound object
};

struct CarStandIn {
    std::vector<CarCall> calls;
    // positionOn answers for the cars listed here; the others give their
    // distance on their current position and false elsewhere.
    std::map<const TrafficCar*, float> positions;
    // Cars that answer neither 41 nor 42.
    std::set<const TrafficCar*> silent;
    // Runs inside every recorded call.
    std::function<void(const CarCall&)> hook;
    // False: calls go to the hook only (long runs).
    bool keep = true;

    void clear() {
        calls.clear();
        positions.clear();
        silent.clear();
        hook = nullptr;
        keep = true;
    }
    // The codes car received, in order, without the queries 11 and 41 to 43.
    std::vector<int> codes(const TrafficCar* car) const {
        std::vector<int> out;
        for (const CarCall& call : calls) {
            if (call.car == car && call.code != 11 && (call.code < 41 || call.code > 43) &&
                call.code != CAR_OP_POSITION) {
                out.push_back(call.code);
            }
        }
        return out;
    }
    int count(const TrafficCar* car, int code) const {
        int n = 0;
        for (const CarCall& call : calls) {
            n += call.car == car && call.code == code;
        }
        return n;
    }
};

inline CarStandIn car_standin;
