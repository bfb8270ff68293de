#pragma once

// A car native type for the traffic tests: each object answers the traffic
// driver's queries (getInfo 56 binds and answers its driver's identifier, 60
// takes its colour, 64 and 65 give its axle distance and body box) and
// records what it is told: its creation text, re-creation packs and text
// commands. Records are kept by object id in recording_cars.

#include "traffic/traffic_car_object.h"

#include "world/GameRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include "resources/Resource.h"

#include "platform/ArgPack.h"
#include "platform/Vector3.h"
#include "platform/sys_token.h"

#include <map>
#include <string>
#include <vector>

struct RecordedPack {
    float x, y, z, yaw, pitch, roll;
};

struct RecordedCar {
    std::string params;
    int driver = 0;
    std::vector<int> drivers; // every binding, in order
    std::uint32_t colour = 0;
    int colourCalls = 0;
    int extentQueries = 0;
    std::vector<RecordedPack> packs;
    std::vector<std::string> commands;
    int crashes = 0; // event 1
};

inline std::map<std::uint32_t, RecordedCar> recording_cars;

class RecordingCarType : public GameType {
public:
    float axle = 2.6f;
    Vector3 boxMin{-0.9f, 0.0f, -3.2f};
    Vector3 boxMax{0.9f, 1.4f, 1.5f};

    static RecordedCar& of(NativeInstance* record) { return recording_cars[record->self.id()]; }

    NativeInstance* createInstance(ResourceRef& object, const char* params) override {
        NativeInstance* record = GameType::createInstance(object, params);
        recording_cars[object.id()].params = params != nullptr ? params : "";
        GameRef::setEventMask(object, 0x11); // collisions and text commands
        return record;
    }
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        RecordedCar& car = of(record);
        switch (code) {
        case TRAFFIC_INFO_DRIVER:
            if (argument != 0) {
                if (auto* cell =
                        static_cast<int*>(sys_token_get(argument, TOKEN_TRAFFIC_DRIVER_CELL))) {
                    car.driver = *cell;
                    car.drivers.push_back(*cell);
                }
            }
            return car.driver;
        case TRAFFIC_INFO_COLOUR:
            car.colour = std::uint32_t(argument);
            ++car.colourCalls;
            return 1;
        case TRAFFIC_INFO_AXLE:
            if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
                ++car.extentQueries;
                out->x = axle;
                return 1;
            }
            return 0;
        case TRAFFIC_INFO_BOX:
            if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
                ++car.extentQueries;
                out[0] = boxMin;
                out[1] = boxMax;
                return 1;
            }
            return 0;
        default:
            return 0;
        }
    }
    void reCreate(NativeInstance* record, ArgPack* pack) override {
        RecordedPack p{};
        pack->read("ffffff", &p.x, &p.y, &p.z, &p.yaw, &p.pitch, &p.roll);
        of(record).packs.push_back(p);
    }
    void handleEvent(NativeInstance* record, ResourceRef*, uint32_t code,
                     int32_t argument) override {
        if (code == 1) {
            ++of(record).crashes;
            return;
        }
        if (code != 16) {
            return;
        }
        if (auto* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT))) {
            of(record).commands.push_back(text);
        }
    }
};
