#include "script/runtime/Instance.h"
#include "tests/bindings/BindingsTest.h"
#include "tests/script/script_fatal.h"

#include <cstring>

namespace {

using ArrayCopyTest = BindingsTest;

std::vector<int> ints_of(Instance* array) {
    std::vector<int> values;
    for (int i = 0; array != nullptr && i < array->arrayLength(); ++i) {
        values.push_back(static_cast<int>(vm_get_array_element(array, i)));
    }
    return values;
}

// Within one array the range is read before it is written, whichever way it
// moves; between arrays the elements copy in order.
TEST_F(ArrayCopyTest, IntRangesCopyAsThroughABuffer) {
    static const struct {
        const char* step;
        int from;
        int to;
        int count;
        std::vector<int> result;
    } kRows[] = {
        {"within", 0, 1, 4, {1, 1, 2, 3, 4}},  {"within", 1, 0, 4, {2, 3, 4, 5, 5}},
        {"within", 2, 2, 3, {1, 2, 3, 4, 5}},  {"within", 0, 0, 0, {1, 2, 3, 4, 5}},
        {"between", 1, 0, 4, {2, 3, 4, 5, 0}}, {"between", 0, 2, 3, {0, 0, 1, 2, 3}},
        {"between", 0, 0, 5, {1, 2, 3, 4, 5}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message()
                     << row.step << " " << row.from << " " << row.to << " " << row.count);
        Answer answer =
            callOn("Copies", row.step, {intValue(row.from), intValue(row.to), intValue(row.count)});
        EXPECT_EQ(ints_of(answer.object), row.result);
    }
}

// Floats copy as their bits, into float arrays and from int arrays alike;
// references copy as the same objects.
TEST_F(ArrayCopyTest, FloatBitsAndReferencesCopy) {
    Instance* floats = callOn("Copies", "floatsToFloats").object;
    ASSERT_NE(floats, nullptr);
    const float expected[] = {1.5f, -2.25f, 0.001f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vm_get_array_float(floats, i), expected[i]) << i;
    }
    Instance* converted = callOn("Copies", "intsToFloats").object;
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(ints_of(converted), (std::vector<int>{1, 2, 3, 4, 5}));

    Instance* objects = callOn("Copies", "boxesToObjects").object;
    Instance* boxes = machine->findClass("Copies")->getStatic("boxes")->getInstance();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(boxes, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(vm_get_array_element(objects, i), 0u) << i;
        EXPECT_EQ(vm_get_array_element(objects, i), vm_get_array_element(boxes, i)) << i;
    }
}

// The demo's growable list copies its elements into a larger array.
TEST_F(ArrayCopyTest, TheDemoVectorGrowsThroughIt) {
    EXPECT_EQ(callOn("Copies", "grownVector").integer, 20);
}

// Outside either array, a negative position or count, or a sum past 2^31.
TEST_F(ArrayCopyTest, ARangeOutsideAnArrayIsFatal) {
    static const struct {
        int from;
        int to;
        int count;
    } kRows[] = {
        {1, 0, 5},  {0, 1, 5},  {5, 0, 1},          {-1, 0, 1},
        {0, -1, 1}, {0, 0, -1}, {1, 0, 2147483647}, {0, 1, 2147483647},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.from << " " << row.to << " " << row.count);
        EXPECT_VM_FATAL(callOn("Copies", "between",
                               {intValue(row.from), intValue(row.to), intValue(row.count)}),
                        "!System.arraycopy: copy out of bounds");
    }
}

// Numbers never become references nor references numbers; an object that
// only has a "length" has no elements, and null has no "length".
TEST_F(ArrayCopyTest, IncompatibleOrElementlessArraysAreFatal) {
    static const struct {
        int pair;
        const char* text;
    } kRows[] = {
        {0, "!System.arraycopy: incompatible arrays"},
        {1, "!System.arraycopy: incompatible arrays"},
        {2, "!System.arraycopy: incompatible arrays"},
        {3, "!System.arraycopy: empty array"},
        {4, "!System.arraycopy: empty array"},
        {5, "!vm_get_int_field: unknown field: /length"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pair);
        EXPECT_VM_FATAL(callOn("Copies", "refused", {intValue(row.pair)}), row.text);
    }
}

} // namespace
