#pragma once

class ResourceRef;
struct Vector3;

// The traffic manager as the collision pass sees it: the moving objects that
// are obstacles for traffic (getInfo 62 non-zero) are reported to it.
class PhysicsTraffic {
public:
    // Forgets every contact noted for obstacle so far. Called once per
    // collision pass for each listed obstacle, before its walk.
    virtual void clearObstacle(ResourceRef& obstacle) = 0;
    // obstacle, at position and moving with velocity (its getInfo 2 and 3,
    // zero without an answer to 3), overlaps node, a loaded game instance of
    // its world tree. When node stands for a traffic element, the manager
    // notes the contact there with radius; other nodes are ignored.
    virtual void noteObstacleContact(ResourceRef& node, ResourceRef& obstacle,
                                     const Vector3& position, const Vector3& velocity,
                                     float radius) = 0;

protected:
    ~PhysicsTraffic() = default;
};

// What the physics engine asks of the game above it: the one door upwards.
// world/ fills the table once at start-up; tests fill the entries they need.
// Every entry is called on the game thread from inside a physics operation,
// which is not reentrant: an entry must not step the world. An entry left null
// does nothing.
struct PhysicsServices {
    // The drive pass: every object on the drive list adds its forces and joint
    // inputs for a step of dt seconds. Called once per step that runs, after
    // the joint forces and before the integration.
    void (*runDrive)(float dt);
    // Delivers event code to the game object target names, with sender (null:
    // none) and argument, at once: collision (1, a contact's token), touch
    // (0x20) and touch ended (0x40, a touch record's token). The receiver
    // reads the record during the call only: a touch record's token is dropped
    // when the call returns. Called from inside the step's passes; it may
    // queue work but must not create, destroy or step bodies.
    void (*sendEvent)(ResourceRef& target, ResourceRef* sender, unsigned code, int argument);
    // The game object's answer to getInfo code (GameWorld::getInfo); 0 for
    // none. The collision pass asks code 1 of a world-tree root's owner: the
    // id of the physics instance whose body stands for the static world; and,
    // while traffic runs, code 62 of a moving object (non-zero: an obstacle
    // for traffic), then codes 2 and 3, whose argument is the token
    // (TOKEN_VECTOR) of the Vector3 to write the position or velocity to,
    // valid during the call; non-zero when written.
    int (*getInfo)(ResourceRef& object, int code, int argument);
    // The current traffic manager, null while no traffic runs: then no
    // object is asked whether it is an obstacle and nothing is reported.
    PhysicsTraffic* (*trafficManager)();
};

// The table the physics engine calls through; all entries start null.
extern PhysicsServices phys_services;
