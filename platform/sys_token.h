#pragma once

// Tokens stand for object addresses wherever a 32-bit number must name an
// object: event arguments, getInfo answers, script int fields, creation and
// event texts. A token is never 0 and lies in 1 to 0x7FFFFFFF; a stale, forged
// or wrongly kinded token resolves to null, so a number read back from outside
// can never make the engine touch memory it names. Safe from any thread.

// Kinds of object a token may name; a token only resolves under its own kind.
enum SysTokenKind {
    TOKEN_ANY = 0, // accepted by sys_token_get for every kind
    TOKEN_RESOURCE = 1,
    TOKEN_CONTACT = 2,
    TOKEN_TOUCH = 3,
    TOKEN_THREAD = 4,
    TOKEN_FILE = 5,
    TOKEN_TEXT = 6,
    TOKEN_INSTANCE = 7,
    TOKEN_BODY = 8,
    TOKEN_NATIVE = 9,
    TOKEN_VECTOR = 10,      // a Vector3 a query writes its answer to, during the call
    TOKEN_NET_MESSAGE = 11, // a network message (event 0x8000), during its delivery
    // a traffic light crossing, named in the creation texts of its lamp objects
    TOKEN_LIGHT_CROSSING = 12,
    // a ground's traffic manager and its pedestrian manager (ground getInfo 57, 61)
    TOKEN_TRAFFIC = 13,
    TOKEN_PEDESTRIANS = 14,
    TOKEN_OTHER = 15,
    TOKEN_AXIS_MAP = 16, // a controller's AxisMap (getInfo 27)
    // the one float a query writes its answer to, during the call (a
    // controller's getInfo 67, a part's bounding radius of getInfo 11)
    TOKEN_AXIS_VALUE = 17,
    TOKEN_SLOT_ATTACHMENT =
        20,           // a part's or car's slot attachment record (getInfo 47), during the call
    TOKEN_WING = 21,  // a part type's wing record ("add_wing", "rem_wing")
    TOKEN_SPAWN = 24, // a creation block (SpawnHeader) named in a creation text, during the call
    // an element of a road network (a light crossing in its lamps' creation texts)
    TOKEN_TRAFFIC_ELEMENT = 26,
    // a traffic car record: its identifier for scripts, car objects and computer drivers
    TOKEN_TRAFFIC_CAR = 28,
    // a cell holding a traffic car identifier, passed to a car object's getInfo 56 during the call
    TOKEN_TRAFFIC_DRIVER_CELL = 29,
};

// The token of object (registering it under kind when it has none). The same
// object gets the same token until it is dropped. Null gives 0; a full table
// gives 0.
int sys_token_of(const void* object, int kind);

// The object behind token, or null for 0, an unknown or stale token, or one
// registered under another kind (TOKEN_ANY matches every kind).
void* sys_token_get(int token, int kind);

// Forgets object's token; its destructor calls this. Unknown objects are ignored.
void sys_token_drop(const void* object);

// Number of objects registered now.
int sys_token_count();
