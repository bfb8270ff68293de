/*
 * Queues record updates and runs them in processUpdates. A queued record holds
 * RIF_IN_UPDATE_QUEUE, which keeps it to one request, until its update reports done. Each
 * processUpdates call updates the active requests, then handles the world-tree work those updates
 * deferred, recycles finished requests and finally enforces the budgets.
 */
#include "platform/T_List.h"
#include "resources/InstanceResource.h"
#include "resources/RefNode.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"
#include "resources/ResourceEngine.h"

void ResourceEngine::queueUpdate(Resource* record, float value, float b, float c) {
    if (record == nullptr || record->isUpdateable() == 0) {
        return;
    }
    // Such game instances update at once and use no request. The null argument means there is no
    // list to defer world-tree work to.
    if (record->type == UC_IGAME &&
        ((record->flags & RIF_INSTANTUPDATE) != 0 || (b == 0.0f && c == 0.0f))) {
        record->update(value, nullptr);
        return;
    }
    // The request already queued stands, and the new value is not passed on to the record.
    if ((record->flags & RIF_IN_UPDATE_QUEUE) != 0) {
        return;
    }
    // A mesh takes a request only if its data for this detail still needs building.
    if (record->type == UC_MESH) {
        ResourceData* data = record->getData(value);
        if (data == nullptr || data->needsBuild() == 0) {
            return;
        }
    }
    ResourceLoadRequest* request = updatePool.firstFree();
    // With no free request the update is dropped; the flag is still clear, so a later call can
    // queue it.
    if (request == nullptr) {
        return;
    }
    request->flags.store(RES_REQUEST_IN_USE, std::memory_order_relaxed);
    request->resource.bind(record);
    if (record->type != UC_TEXTURE && record->type != UC_IRENDER && value > 0.0f) {
        record->requestDetail(value);
    }
    request->b = b;
    request->c = c;
    record->flags |= RIF_IN_UPDATE_QUEUE;
    updatePool.activate(request);
}

int ResourceEngine::processUpdates() {
    // Update operations append a node for each record whose world-tree node
    // must follow this frame's changes.
    T_List deferred;

    ResourceLoadRequest* next = nullptr;
    for (ResourceLoadRequest* request = updatePool.firstActive(); request != nullptr;
         request = next) {
        next = RequestPool::next(request);
        Resource* record = request->resource.getResource();
        // A nonzero result means finished. On 0 the request stays active and is updated again in
        // the next call. A record that has died counts as finished, which frees its request.
        if (record == nullptr || record->update(record->requestedDetail, &deferred) != 0) {
            request->flags.fetch_or(RES_REQUEST_DONE, std::memory_order_relaxed);
        }
    }

    // Asks for the first node each time, so it relies on delete taking the node out of the list.
    while (T_ListNode* node = deferred.first()) {
        RefNode* ref = static_cast<RefNode*>(node);
        Resource* record = ref->ref.getResource();
        if (record != nullptr) {
            if (record->isInstance() != 0) {
                static_cast<InstanceResource*>(record)->updateWorldTreeNode();
            }
            // Cleared for records that are not instances as well.
            record->flags &= ~RIF_UPDATEWTN;
        }
        delete ref;
    }

    for (ResourceLoadRequest* request = updatePool.firstActive(); request != nullptr;
         request = next) {
        next = RequestPool::next(request);
        if ((request->flags.load(std::memory_order_relaxed) & RES_REQUEST_DONE) == 0) {
            continue;
        }
        // The record has to be reached before release drops the reference; its flag is cleared so
        // that it can be queued again.
        if (Resource* record = request->resource.getResource()) {
            record->flags &= ~RIF_IN_UPDATE_QUEUE;
        }
        request->resource.release();
        request->flags.store(0, std::memory_order_relaxed);
        updatePool.recycle(request);
    }

    enforceBudgets();
    return 0;
}
