#pragma once

class TrafficCar;

// The messages that tracks, crossings and cars send each other (the receiver
// decides what a code means to it; a code it does not list answers 0).
// Arguments are in-process pointers of the type each code names; they never
// come from scripts and never leave the process.
enum TrafficMessage {
    // car: its half length, (front + rear extent) / 2, into the float the
    // argument points at (when given); answers the half length x 100 truncated.
    TRAFFIC_MSG_HALF_LENGTH = 11,
    // track: its active flag; crossing: 1 while its active count is not 0.
    TRAFFIC_MSG_ACTIVE = 35,
    // car: go; crossing: a track at it became active.
    TRAFFIC_MSG_GO = 36,
    // car: stop; crossing: a track at it became idle.
    TRAFFIC_MSG_STOP = 37,
    // car: stop unless it already has its next element; crossing: as 37.
    TRAFFIC_MSG_STOP_UNLESS_NEXT = 38,
    TRAFFIC_MSG_NOTHING_A = 39, // car: no effect, answers 1
    TRAFFIC_MSG_NOTHING_B = 40, // car: no effect, answers 1
    // car: its length on a track, ceil(front + rear extent + gap), into the
    // int the argument points at.
    TRAFFIC_MSG_LENGTH = 41,
    // car: brought up to date, its time to the stop point into the float the
    // argument points at.
    TRAFFIC_MSG_TIME = 42,
    // car: 1 when it has no next element yet.
    TRAFFIC_MSG_NO_NEXT = 43,
    // car: forgets its leader and its previous leader.
    TRAFFIC_MSG_FORGET_LEADERS = 44,
    // crossing: a path request (TrafficPathRequest); 1 when the car got a way on.
    TRAFFIC_MSG_PATH_REQUEST = 45,
    // track: a car enters, placed by its distance (TrafficCarArgument).
    TRAFFIC_MSG_ENTER_PLACED = 46,
    // track: a car enters at the entry end; crossing: a car enters the
    // crossing path of the argument's index (TrafficCarArgument).
    TRAFFIC_MSG_ENTER = 47,
    // track: the entering car (TrafficCarArgument) follows the car that
    // entered last.
    TRAFFIC_MSG_FOLLOW_LAST = 48,
    // track, crossing: a car left (TrafficCarArgument).
    TRAFFIC_MSG_LEFT = 49,
    // car: its leader becomes the car the argument points at.
    TRAFFIC_MSG_LEADER = 50,
    // car: its next element becomes the TrafficPathPosition the argument
    // points at.
    TRAFFIC_MSG_NEXT = 51,
    // track: 1 when a car needing the length the float argument points at
    // fits at the entry.
    TRAFFIC_MSG_ROOM = 52,
    // track: capacity - occupied length into the float the argument points at.
    TRAFFIC_MSG_FREE_LENGTH = 53,
    // track: occupied length / capacity into the float the argument points at.
    TRAFFIC_MSG_OCCUPANCY = 54,
    // crossing: a request for the path index the int argument points at: 1
    // (refused) while that path is blocked, else the path is claimed and 0.
    TRAFFIC_MSG_REQUEST_PATH = 55,
    // crossing: claims the path index the int argument points at; answers 0.
    TRAFFIC_MSG_CLAIM_PATH = 56,
};

// The argument of 46 to 49: the car and its path index on the element (-1
// on a track).
struct TrafficCarArgument {
    TrafficCar* car;
    int pathIndex;
};

// The argument of 45: the car, its time to the stop point and the arm of the
// crossing at which it waits.
struct TrafficPathRequest {
    TrafficCar* car;
    float time;
    int arm;
};
