#pragma once

#include "platform/Bound.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"

// The base of the game, physics and render instances (RIF_INSTANCE): a record
// with a bound, an occluder bound and a handle to the instance at the root of
// its world tree. An instance under a non-instance parent, or with
// RIF_WORLDTREEROOT, is its own root; one under an instance shares that
// instance's root.
class InstanceResource : public Resource {
public:
    // A given bound is copied; without one the bound covers everything.
    InstanceResource(const ResourceDescriptor* descriptor, const Bound* given);
    // Releases the world-tree root handle before the record's own teardown.
    ~InstanceResource() override;

    int isInstance() override { return 1; }
    void attach(Resource* parent) override;
    void setWorldTreeRoot(const ResourceRef& root) override;
    ResourceRef* getWorldTreeRootRef() override { return &worldTreeRoot; }
    // The record's dump followed by its bound and, with RIF_ISOCCLUDER, its
    // occluder bound.
    void dump(char* text) override;
    virtual int isGameInstance() { return 0; }
    virtual void updateWorldTreeNode() {}
    // Whether the instance is placed by IK targets, so that its world-tree
    // update must follow the others of a frame.
    virtual int isIkDriven() { return 0; }

    Bound bound;
    Bound occluderBound;
    ResourceRef worldTreeRoot;
};
