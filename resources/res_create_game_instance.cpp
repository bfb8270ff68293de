/*
 * Builds a game instance at run time for two entry points, which differ in whether the script
 * object is supplied or constructed. The shared function checks the type and the parent, creates
 * the record, sees to the record above it, binds the type, makes the object and then settles the
 * record in the world tree. That order matters, since the object is made from the type data
 * acquired through the record.
 */
#include "platform/ErrorLog.h"
#include "platform/sys_text.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_create_common.h"
#include "resources/res_types.h"

namespace {

// "<package file>:0x<type id>" after text, reported with code 0.
void report_type_error(const char* text, uint32_t typeId) {
    // An id that belongs to no package is reported with an empty file name, so id 18 ends the
    // message in ":0x00000012".
    ResourcePackage* package = res_engine.packageOf(typeId);
    char message[256];
    sys_sprintf(message, "%s %s:0x%08X", text, package != nullptr ? package->fileName : "", typeId);
    ErrorLog::report(0, message);
}

Resource* create(ResourceRef& parent, ResourceRef& type, Instance* existing, bool construct,
                 const char* params, const char* alias) {
    // Type id 0 passes as "no type" and later yields a record without an object.
    if (type.id() != 0) {
        Resource* target = type.getResource();
        if (target == nullptr || target->type != UC_TGAME) {
            report_type_error("create: Wrong GameType!", type.id());
            return nullptr;
        }
    }
    // Either an id or a target is enough, because res_create_record can place the record by both.
    if (parent.id() == 0 && parent.target() == nullptr) {
        return nullptr;
    }
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.flags = RIF_INSTANCE | RIF_OBJECT;
    descriptor.alias = alias;
    Resource* made = res_create_record(parent, descriptor, "_gameinst", nullptr);
    if (made == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<GameInstanceResource*>(made);
    Resource* above = record->parentRecord();
    // An unloaded parent is acquired at full detail before the new record is marked loaded. The
    // result is not checked, so creation goes on either way.
    if (above != nullptr && !above->isLoaded()) {
        ResourceRef handle;
        handle.bind(above);
        handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    }
    record->flags |= RIF_UNREPRODUCABLE;
    record->markLoaded();
    record->detail = 1.0f;
    record->data.gameType.assign(type);
    // Without a type there is no object to make, so the record is returned loaded but bare, and is
    // not moved in the tree.
    if (type.id() == 0) {
        return record;
    }
    GameTypeData* typeData = record->acquireType(ACQ_SELF);
    if (typeData == nullptr) {
        return record;
    }
    // The text is prepared in advance because makeObject takes it as an argument.
    char missing[128];
    ResourcePackage* package = res_engine.packageOf(type.id());
    sys_sprintf(missing, "create: Undefined GameType Constructor! %s:0x%08X",
                package != nullptr ? package->fileName : "", type.id());
    record->makeObject(typeData, params != nullptr ? params : "", existing, construct, missing);
    record->markLoaded();
    record->detail = 1.0f;
    // The bounds are refitted before the moves below, once the object exists.
    if (res_services.refitTreeBounds != nullptr) {
        res_services.refitTreeBounds(record);
    }
    if (res_services.relocateInTree != nullptr) {
        // Called again until it returns 0, so the service must report 0 once the record has no
        // further move to make.
        while (res_services.relocateInTree(record) != 0) {
        }
    }
    return record;
}

} // namespace

Resource* res_create_game_instance(ResourceRef& parent, ResourceRef& type, const char* params,
                                   const char* alias) {
    // No script object is given, so one is constructed; the variant below passes its own and skips
    // the constructor.
    return create(parent, type, nullptr, true, params, alias);
}

Resource* res_create_game_instance_for_script(ResourceRef& parent, ResourceRef& type,
                                              Instance* object, const char* params,
                                              const char* alias) {
    return create(parent, type, object, false, params, alias);
}
