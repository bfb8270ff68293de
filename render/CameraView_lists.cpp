/*
 * Draws the view's lists of draw items in several orders. Key-ordered lists go through
 * for_each_group, which hands runs of equal keys to drawGroup; drawBatched first has large groups
 * merged by mergeGroup into one pre-transformed section. Alpha lists go through drawAlphaOrder,
 * which picks list order, whole items by depth or single triangles by depth. The heaps and merge
 * arrays are process-wide and cleared at the start of each use, so a draw running inside
 * for_each_group must not start another grouped draw.
 */
#include "render/CameraView.h"

#include "render/DrawItem.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/ObjectEntry.h"
#include "render/RenderSystem.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/RenderDriver.h"

#include <algorithm>
#include <vector>

namespace {

// Groups of more items than this are merged into pre-transformed geometry.
constexpr int kMergedGroup = 8;
// The work heaps grow by this many entries and never shrink.
constexpr std::size_t kHeapStep = 1024;

// One triangle of a triangle-sorted list: its three batch-relative indices
// and the view-space depth of its centre.
struct SortedTriangle {
    DrawItem* item;
    MeshBatch* batch;
    std::uint32_t firstIndices; // first (low 16 bits) and second (high 16 bits)
    std::uint32_t thirdIndex;   // low 16 bits
    float depth;
};

// The process-wide work heaps: items by key, items by depth and triangles
// by depth.
std::vector<DrawItem*> ordering;
std::vector<DrawItem*> depthOrder;
std::vector<SortedTriangle> triangleOrder;
std::vector<Matrix4> mergeMatrices;
std::vector<MeshSubset*> mergeParts;
std::vector<DrawItem*> mergeItems;

template <class T>
void reserve_step(std::vector<T>& heap, std::size_t needed) {
    if (heap.capacity() < needed) {
        heap.reserve((needed + kHeapStep - 1) / kHeapStep * kHeapStep);
    }
}

bool key_below(const DrawItem* a, const DrawItem* b) {
    return b->sortsAbove(*a);
}

// Used as the heap's less-than, this puts the smallest z on top: of -50 and -5, the item at -50 is
// popped first. That is back to front for a view that looks along negative z. triangle_farther
// works the same way.
bool farther(const DrawItem* a, const DrawItem* b) {
    return a->viewPosition.z > b->viewPosition.z;
}

bool triangle_farther(const SortedTriangle& a, const SortedTriangle& b) {
    return a.depth > b.depth;
}

// Every item of the list, by key, largest first; the items stay in the list.
void order_items(DualList& list, std::vector<DrawItem*>& heap) {
    heap.clear();
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        reserve_step(heap, heap.size() + 1);
        heap.push_back(static_cast<DrawItem*>(node));
        std::push_heap(heap.begin(), heap.end(), key_below);
    }
}

DrawItem* pop_item(std::vector<DrawItem*>& heap, bool (*below)(const DrawItem*, const DrawItem*)) {
    std::pop_heap(heap.begin(), heap.end(), below);
    DrawItem* item = heap.back();
    heap.pop_back();
    return item;
}

// Groups of equal keys in key order; each drawn by draw(group, count) and
// put back at the end of the list, so the list is left in key order.
template <class Draw>
void for_each_group(DualList& list, Draw draw) {
    order_items(list, ordering);
    std::vector<DrawItem*> group;
    while (!ordering.empty()) {
        DrawItem* item = pop_item(ordering, key_below);
        // Comparing with the group's first item is enough because equal keys leave the heap one
        // after another: keys 4, 9, 9 come out as 9, 9, 4 and are drawn as a group of two and a
        // group of one.
        if (!group.empty() && !group.front()->sameGroup(*item)) {
            draw(group.data(), static_cast<int>(group.size()));
            group.clear();
        }
        // Items leave the list here, so a draw callback that does not call relist loses them from
        // it.
        item->unlinkSlot(0);
        group.push_back(item);
    }
    if (!group.empty()) {
        draw(group.data(), static_cast<int>(group.size()));
    }
}

void relist(DualList& list, DrawItem** group, int count) {
    for (int n = 0; n < count; ++n) {
        list.append(0, group[n]);
    }
}

} // namespace

int CameraView::alphaSortMode = 1;

// Draws the whole group under the first item's material. For a merged group the first item borrows
// the holder's section, record and state, and its own are put back at the end.
void CameraView::drawGroup(DrawItem** group, int count, bool merged) {
    RenderDriver* driver = rnd_driver;
    DrawItem* first = group[0];
    if (driver == nullptr) {
        return;
    }
    MeshSection* ownSection = first->section;
    DrawBatch* ownRecord = first->record;
    MaterialState* ownState = first->state;
    if (merged) {
        first->section = first->mergedHolder;
        first->record = &first->mergedHolder->drawLink;
        first->state = &first->mergedHolder->state;
    }
    MeshSection* section = first->section;
    first->applyMaterial();
    // The pass count is unknown until the first batch that is not empty has filled the record;
    // that count then serves all batches. With two passes and three batches, pass 0 runs over all
    // three before pass 1 starts.
    int passes = -1;
    for (int pass = 0; passes < 0 || pass < passes; ++pass) {
        bool any = false;
        for (int b = 0; b < section->batchCount; ++b) {
            MeshBatch* batch = section->batches[b];
            if (rnd_batch_empty(batch)) {
                continue;
            }
            any = true;
            rnd_fill_record(*first->record, batch, first->state);
            if (passes < 0) {
                passes = driver->materialPassCount(first->record);
                if (passes <= 0) {
                    break;
                }
            }
            driver->beginMaterialPass(pass, first->record);
            // Merged vertices are already transformed, so one draw with the identity matrix covers
            // all items; an item's own matrix would place them a second time.
            if (merged && first->matrixCount == 1) {
                driver->setWorldMatrix(rnd_system.identity());
                driver->drawSubset(first->record);
            } else if (merged) {
                first->drawWithMatrices(first->record);
            } else {
                for (int n = 0; n < count; ++n) {
                    group[n]->drawWithMatrices(first->record);
                }
            }
            driver->endMaterialPass(pass, first->record);
        }
        // Without a filled batch passes would stay at -1 and the outer loop would never end.
        if (!any || passes <= 0) {
            break;
        }
    }
    // restoreMaterial runs before the swap back, so it sees the same section, record and state as
    // applyMaterial did.
    first->restoreMaterial();
    first->section = ownSection;
    first->record = ownRecord;
    first->state = ownState;
}

// Adds to the shared holder only the items that have no part yet: of ten items with seven already
// merged, three matrices are copied in and references rises by three. False means there is no
// holder, and drawBatched then draws the items one by one.
bool CameraView::mergeGroup(DrawItem** group, int count) {
    MeshSection* holder = nullptr;
    mergeItems.clear();
    mergeMatrices.clear();
    for (int n = 0; n < count; ++n) {
        if (group[n]->mergedHolder != nullptr) {
            holder = holder != nullptr ? holder : group[n]->mergedHolder;
        } else if (group[n]->mergedPart == nullptr) {
            reserve_step(mergeItems, mergeItems.size() + 1);
            reserve_step(mergeMatrices, mergeMatrices.size() + 1);
            mergeItems.push_back(group[n]);
            mergeMatrices.push_back(group[n]->skinMatrix(0));
        }
    }
    if (!mergeItems.empty()) {
        const bool made = holder == nullptr;
        mergeParts.assign(mergeItems.size(), nullptr);
        holder = CMS_Copytransformed(group[0]->section, holder, static_cast<int>(mergeItems.size()),
                                     mergeMatrices.data(), mergeParts.data());
        if (holder == nullptr) {
            return false;
        }
        if (made) {
            // Only the items hold it: the last to go releases it.
            holder->references = 0;
        }
        for (std::size_t n = 0; n < mergeItems.size(); ++n) {
            mergeItems[n]->mergedPart = mergeParts[n];
            mergeItems[n]->mergedHolder = holder;
            ++holder->references;
        }
    }
    if (holder != nullptr) {
        // Parts of items that left the group went with them.
        CMS_Build(holder, 0);
    }
    return holder != nullptr;
}

void CameraView::drawSorted(DualList& list) {
    for_each_group(list, [&](DrawItem** group, int count) {
        drawGroup(group, count, false);
        relist(list, group, count);
    });
}

void CameraView::drawBatched(DualList& list) {
    for_each_group(list, [&](DrawItem** group, int count) {
        if (count <= kMergedGroup) {
            drawGroup(group, count, false);
        } else {
            // mergeGroup has to run first, since it can give the first item the holder that
            // drawGroup reads when merged is true. A group of eight is drawn singly, a group of
            // nine is merged.
            drawGroup(group, count, mergeGroup(group, count) && group[0]->mergedHolder != nullptr);
        }
        relist(list, group, count);
    });
}

void CameraView::drawBackToFront(DualList& list) {
    depthOrder.clear();
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        auto* item = static_cast<DrawItem*>(node);
        // The translation row of the matrix stands for the whole item, so sorting goes by its
        // origin and not by its extent. The list keeps its order; only the heap is consumed.
        const Matrix4 placed = item->skinMatrix(0);
        viewMatrix.transformPoint(Vector3{placed.m[3][0], placed.m[3][1], placed.m[3][2]},
                                  item->viewPosition);
        reserve_step(depthOrder, depthOrder.size() + 1);
        depthOrder.push_back(item);
        std::push_heap(depthOrder.begin(), depthOrder.end(), farther);
    }
    while (!depthOrder.empty()) {
        pop_item(depthOrder, farther)->draw();
    }
}

void CameraView::drawTextList(DualList& list) {
    if (list.isEmpty(0) || rnd_driver == nullptr) {
        return;
    }
    const void* font = nullptr;
    for_each_group(list, [&](DrawItem** group, int count) {
        for (int n = 0; n < count; ++n) {
            group[n]->drawText(&font);
        }
        relist(list, group, count);
    });
    rnd_driver->flushText();
}

void CameraView::drawParticleList(DualList& list) {
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        static_cast<DrawItem*>(node)->drawParticles();
    }
}

void CameraView::drawListOrder(DualList& list) {
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        static_cast<DrawItem*>(node)->draw();
    }
}

void CameraView::drawAlphaOrder(DualList& list) {
    switch (alphaSortMode) {
    case 0:
        drawListOrder(list);
        break;
    case 2:
        drawTriangleSorted(list);
        break;
    default:
        drawBackToFront(list);
        break;
    }
}

// The buffer must be unlocked before it is drawn from, so the caller has to lock it again for the
// next run. The index buffer and triangle count are set after rnd_fill_record so that the fill
// cannot replace them. count is narrowed to 16 bits, so RND_VIEW_SORT_TRIANGLES must not exceed
// 65535.
void CameraView::drawTriangleRun(DrawItem* item, MeshBatch* batch, int count) {
    sortIndices->unlock();
    item->applyMaterial();
    rnd_fill_record(*item->record, batch, item->state);
    item->record->indices = sortIndices;
    item->record->triangleCount = static_cast<std::uint16_t>(count);
    item->drawRecord();
    item->restoreMaterial();
}

void CameraView::drawTriangleSorted(DualList& list) {
    if (rnd_driver == nullptr) {
        return;
    }
    triangleOrder.clear();
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        auto* item = static_cast<DrawItem*>(node);
        const Matrix4 placed = item->skinMatrix(0);
        for (int b = 0; b < item->section->batchCount; ++b) {
            MeshBatch* batch = item->section->batches[b];
            if (rnd_batch_empty(batch) || batch->centres == nullptr ||
                batch->indexCopy == nullptr) {
                continue;
            }
            const int triangles = batch->builtIndices / 3;
            for (int t = 0; t < triangles; ++t) {
                const float* centre = batch->centres + 3 * t;
                Vector3 world;
                Vector3 seen;
                placed.transformPoint(Vector3{centre[0], centre[1], centre[2]}, world);
                viewMatrix.transformPoint(world, seen);
                const std::uint32_t* corner = batch->indexCopy + 3 * t;
                reserve_step(triangleOrder, triangleOrder.size() + 1);
                // Corners 5, 6, 7 are packed as 5 | 6 << 16 = 393221 and 7. Indices are cut to 16
                // bits, so a batch's corners have to stay below 65536.
                triangleOrder.push_back(SortedTriangle{item, batch,
                                                       (corner[0] & 0xFFFFu) | corner[1] << 16,
                                                       corner[2] & 0xFFFFu, seen.z});
                std::push_heap(triangleOrder.begin(), triangleOrder.end(), triangle_farther);
            }
        }
    }
    if (triangleOrder.empty()) {
        return;
    }
    void* locked = nullptr;
    // Nothing has been drawn yet, so a failed lock can still fall back to sorting whole items.
    if (sortIndices == nullptr || !sortIndices->lock(0, 0, &locked, 0)) {
        triangleOrder.clear();
        drawBackToFront(list);
        return;
    }
    auto* indices = static_cast<std::uint16_t*>(locked);
    DrawItem* runItem = nullptr;
    MeshBatch* runBatch = nullptr;
    int run = 0;
    while (!triangleOrder.empty()) {
        std::pop_heap(triangleOrder.begin(), triangleOrder.end(), triangle_farther);
        const SortedTriangle triangle = triangleOrder.back();
        triangleOrder.pop_back();
        // Indices count from the start of their batch and each item has its own matrices, so a run
        // covers one item and one batch. Order A, A, B, A makes three draws. A run that reaches
        // RND_VIEW_SORT_TRIANGLES is also cut, which keeps the writes below within that many
        // triangles.
        if (run > 0 && (triangle.item != runItem || triangle.batch != runBatch ||
                        run == RND_VIEW_SORT_TRIANGLES)) {
            drawTriangleRun(runItem, runBatch, run);
            run = 0;
            // Some triangles have been drawn by now, so falling back to whole items would draw
            // them twice; the rest of the heap is dropped.
            if (!sortIndices->lock(0, 0, &locked, 0)) {
                triangleOrder.clear();
                return;
            }
            indices = static_cast<std::uint16_t*>(locked);
        }
        runItem = triangle.item;
        runBatch = triangle.batch;
        indices[3 * run] = static_cast<std::uint16_t>(triangle.firstIndices);
        indices[3 * run + 1] = static_cast<std::uint16_t>(triangle.firstIndices >> 16);
        indices[3 * run + 2] = static_cast<std::uint16_t>(triangle.thirdIndex);
        ++run;
    }
    drawTriangleRun(runItem, runBatch, run);
}
