/*
 * Calls the vector natives through script steps that take plain floats and answer a vector object
 * or a number. The floats helper packs the arguments, fields unpacks the answer into a native
 * Vector3, and expect_near compares it by component. Rotations are held against the engine's own
 * matrix code and, where only yaw is set, against a turn about the y axis. Degenerate input, such
 * as a zero vector or a nearly zero axis, has its own checks.
 */
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "tests/bindings/BindingsTest.h"

#include <cmath>

namespace {

class VectorNativesTest : public BindingsTest {
public:
    // A null answer is recorded as a failure and read as a zero vector, so the test goes on
    // without touching the null object.
    static Vector3 fields(Instance* vector) {
        EXPECT_NE(vector, nullptr);
        if (vector == nullptr) {
            return {};
        }
        return {vm_get_float_field(vector, "x"), vm_get_float_field(vector, "y"),
                vm_get_float_field(vector, "z")};
    }
    std::vector<Value> floats(std::initializer_list<float> values) {
        std::vector<Value> arguments;
        for (float value : values) {
            arguments.push_back(floatValue(value));
        }
        return arguments;
    }
};

// A tolerance of 0 demands equal components.
void expect_near(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(VectorNativesTest, TheForwardOfNoRotationIsMinusZ) {
    Vector3 forward = fields(callOn("Vectors", "forward", floats({0.0f, 0.0f, 0.0f})).object);
    // Negative and positive zero compare equal, so the sign of the zeros is not tested.
    EXPECT_EQ(forward.x, -0.0f);
    EXPECT_EQ(forward.y, -0.0f);
    EXPECT_EQ(forward.z, -1.0f);
    // Roll turns about the forward axis: the forward stays.
    expect_near(fields(callOn("Vectors", "forward", floats({0.0f, 0.0f, 1.0f})).object),
                {0.0f, 0.0f, -1.0f}, 1e-6f);
    // A quarter yaw to the left faces -x; a quarter pitch up faces +y.
    expect_near(fields(callOn("Vectors", "forward", floats({1.5707964f, 0.0f, 0.0f})).object),
                {-1.0f, 0.0f, 0.0f}, 1e-6f);
    expect_near(fields(callOn("Vectors", "forward", floats({0.0f, 1.5707964f, 0.0f})).object),
                {0.0f, 1.0f, 0.0f}, 1e-6f);
}

// rotate(Ypr) is the orientation's matrix; rotate(axis, angle) about y is
// the same turn as a yaw.
TEST_F(VectorNativesTest, RotationsByAnOrientationAndAboutAnAxis) {
    static const struct {
        float yaw, pitch, roll;
    } kAngles[] = {
        {0.7f, 0.0f, 0.0f},
        {-2.0f, 0.4f, 0.0f},
        {0.3f, -0.5f, 1.2f},
        {3.0f, 1.0f, -0.7f},
    };
    const Vector3 v = {0.5f, -1.5f, 2.0f};
    for (const auto& row : kAngles) {
        SCOPED_TRACE(testing::Message() << row.yaw << " " << row.pitch << " " << row.roll);
        Matrix3 m;
        // The matrix gives the expected vector without going through the script, so the native is
        // checked against a separate path.
        m.setFromYpr({row.yaw, row.pitch, row.roll});
        Vector3 expected;
        expected.setRotated(m, v);
        Vector3 byYpr = fields(
            callOn("Vectors", "rotated", floats({v.x, v.y, v.z, row.yaw, row.pitch, row.roll}))
                .object);
        expect_near(byYpr, expected, 1e-6f);
        // Only a pure yaw is also a single turn about y; of the rows, that is the first, with 0.7.
        // The call passes the vector, the axis 0, 1, 0 and then the angle.
        if (row.pitch == 0.0f && row.roll == 0.0f) {
            Vector3 byAxis = fields(
                callOn("Vectors", "turned", floats({v.x, v.y, v.z, 0.0f, 1.0f, 0.0f, row.yaw}))
                    .object);
            expect_near(byAxis, byYpr, 1e-6f);
        }
    }
    // The axis is normalised; one without a direction leaves the vector.
    expect_near(
        fields(callOn("Vectors", "turned", floats({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 1.5707964f}))
                   .object),
        {0.0f, 1.0f, 0.0f}, 1e-6f);
    // An axis of length 0.0000001 counts as having no direction, so the vector must come back
    // exactly as 1, 2, 3 despite the angle of 1.
    expect_near(
        fields(callOn("Vectors", "turned", floats({1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0000001f, 1.0f}))
                   .object),
        {1.0f, 2.0f, 3.0f}, 0.0f);
}

TEST_F(VectorNativesTest, LengthAndNormalize) {
    EXPECT_EQ(callOn("Vectors", "length", floats({3.0f, 4.0f, 0.0f})).real, 5.0f);
    EXPECT_EQ(callOn("Vectors", "length", floats({0.0f, 0.0f, 0.0f})).real, 0.0f);
    // The length is 5, so the components become 0, 3/5 and 4/5.
    expect_near(fields(callOn("Vectors", "normalized", floats({0.0f, 3.0f, 4.0f})).object),
                {0.0f, 0.6f, 0.8f}, 1e-7f);
    // Normalising a zero vector must leave zeros; a plain division by its length would give NaN.
    Vector3 zero = fields(callOn("Vectors", "normalized", floats({0.0f, 0.0f, 0.0f})).object);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

} // namespace
