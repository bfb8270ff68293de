#pragma once

// A vector of pointers used as a stack: the script machine keeps its value
// stacks, local lists, monitor waiters and the collector's work list in it.
// The capacity grows by count + 1 whenever a push finds it full (1, 3, 7,
// 15, ...). Popping an empty container is a fatal error. Buffers of up to
// 16 pointers come from the small-block lists of sys_blocks.h, larger ones
// from the heap. Not safe for concurrent use.
class T_Container {
public:
    T_Container() = default;
    ~T_Container();
    T_Container(const T_Container&) = delete;
    T_Container& operator=(const T_Container&) = delete;

    // Nothing when the capacity is already n or more; otherwise the capacity
    // becomes capacity + n. Result: 0, or -1 when the heap cannot serve it (the
    // container is then unchanged).
    int reserve(int n);
    // Appends item. Result: 0, or -1 when there is no room (nothing stored).
    // The script machine pushes and pops on every operation: the common case
    // stays inline, growth and underflow are out of line.
    int push(void* item) {
        if (used < room) {
            items[used++] = item;
            return 0;
        }
        return pushGrowing(item);
    }
    // The item at index, or null when index is not below the count.
    void* get(int index) const { return index >= 0 && index < used ? items[index] : nullptr; }
    // Replaces the item at index; an index not below the count is ignored.
    void set(int index, void* item) {
        if (index >= 0 && index < used) {
            items[index] = item;
        }
    }
    // Removes and returns the last item. An empty container is the fatal error
    // "!T_Container: underflow" (code -1).
    void* pop() {
        if (used == 0) {
            return underflow();
        }
        --used;
        void* item = items[used];
        items[used] = nullptr;
        return item;
    }

    int count() const { return used; }
    int capacity() const { return room; }

private:
    int pushGrowing(void* item);
    static void* underflow();

    int room = 0;
    void** items = nullptr;
    int used = 0;
};
