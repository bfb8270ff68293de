#pragma once

// The data object every typed resource embeds and Resource::getData returns.
// Types whose data can be copied (for clones) override copyTo.
class ResourceData {
public:
    // Copies this object's contents into target, an object of the same type.
    // Result 1 when copied, 0 when the type does not copy.
    virtual int copyTo(ResourceData* target) {
        (void)target;
        return 0;
    }

protected:
    ~ResourceData() = default;
};
