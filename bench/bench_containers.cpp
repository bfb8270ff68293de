// The system's containers beside their standard peers on the same work:
// T_Container push and pop against std::vector<void*>, and T_List append,
// iterate and unlink of preallocated elements against std::list.
#include "platform/T_Container.h"
#include "platform/T_List.h"

#include <benchmark/benchmark.h>
#include <list>
#include <vector>

namespace {

// An item counts once in the reported rate although it is both added and removed, so a rate covers
// the whole round trip.
constexpr int kItems = 4096;

// The links are part of the element, so appending needs no separate node. The cast back from
// T_ListNode in the iteration holds because the list contains nothing but Elements.
struct Element : T_ListNode {
    int value = 0;
};

void BM_T_Container_PushPop(benchmark::State& state) {
    // Left uninitialised because only the addresses are stored; the values are never read.
    int items[kItems];
    for (auto _ : state) {
        // Made afresh in each iteration, so growth from empty and destruction are timed, as they
        // are for the vector.
        T_Container stack;
        for (int i = 0; i < kItems; ++i) {
            stack.push(&items[i]);
        }
        void* last = nullptr;
        for (int i = 0; i < kItems; ++i) {
            last = stack.pop();
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_T_Container_PushPop);

void BM_StdVector_PushPop(benchmark::State& state) {
    int items[kItems];
    for (auto _ : state) {
        std::vector<void*> stack;
        for (int i = 0; i < kItems; ++i) {
            stack.push_back(&items[i]);
        }
        void* last = nullptr;
        for (int i = 0; i < kItems; ++i) {
            last = stack.back();
            stack.pop_back();
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdVector_PushPop);

void BM_T_List_AppendIterateUnlink(benchmark::State& state) {
    // Must not be resized while the list is in use, as the list links the elements where they lie.
    std::vector<Element> elements(kItems);
    for (int i = 0; i < kItems; ++i) {
        elements[i].value = i;
    }
    for (auto _ : state) {
        T_List list;
        for (Element& element : elements) {
            list.append(&element);
        }
        long sum = 0;
        for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
            sum += static_cast<Element*>(node)->value;
        }
        benchmark::DoNotOptimize(sum);
        // Leaves every element free to be appended again in the next iteration, before this list
        // is destroyed.
        for (Element& element : elements) {
            element.unlink();
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_T_List_AppendIterateUnlink);

void BM_StdList_AppendIterateErase(benchmark::State& state) {
    for (auto _ : state) {
        std::list<int> list;
        // Each push allocates a node and each erase frees one, a cost the preallocated elements
        // above don't have.
        for (int i = 0; i < kItems; ++i) {
            list.push_back(i);
        }
        long sum = 0;
        for (int value : list) {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        while (!list.empty()) {
            list.erase(list.begin());
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdList_AppendIterateErase);

} // namespace

BENCHMARK_MAIN();
