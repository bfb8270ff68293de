#pragma once

// What the car objects ask of the traffic above them: a car object whose
// traffic driver is bound (getInfo 56) is driven by it. A driver is named by
// its identifier, which stops resolving once the traffic car is retired or
// the traffic is emptied; an identifier that does not resolve is no driver.
//
// The binding itself goes by the car object's getInfo 56: argument 0 asks
// only (the answer is the identifier it holds, 0 for none); any other
// argument is the token (TOKEN_TRAFFIC_DRIVER_CELL, registered for the call
// only) of an int cell holding the new driver's identifier, 0 meaning no
// driver; a token that does not resolve changes nothing. The object keeps
// the identifier, resolves it at each use and answers the one it holds
// after the call. getInfo 64 and 65 write the axle distance (into x) and
// the body box (minimum and maximum corner) through TOKEN_VECTOR tokens.
// traffic/ fills the table when it is installed; tests fill the entries they
// need. An empty entry does nothing. Game thread only.
struct VehicleServices {
    // The car type's update of an object driven by a traffic car: places it
    // and steers it by text commands, at most once per traffic clock time.
    void (*driveTrafficCar)(int driver);
    // Takes the traffic car off the network (a crash ends its drive).
    void (*retireTrafficCar)(int driver);
    // 1 when the identifier names a traffic car, else 0.
    int (*trafficDriverAlive)(int driver);
};

// The one table of the vehicles' upward calls; all entries start empty.
extern VehicleServices vehicle_services;
