#include "platform/AxisMap.h"

#include "platform/sys_message_pump.h"
#include "tests/platform/InputFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// The controls the cases bind: two keys, and an analogue value that the test
// sets directly (the mouse's X position, which reads whatever value it holds).
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kPositionX = 7;

// The cases bind axis 5.
constexpr int kAxis = 5;
using Bind = AxisMap::Binding;

const Bind kLeftKey = {kAxis, 0, kKeyLeft, 0.0f, 1.0f, 0.0f, -1.0f};
const Bind kRightKey = {kAxis, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 1.0f};
const Bind kStick = {kAxis, 1, kPositionX, -1.0f, 1.0f, -1.0f, 1.0f};

struct Step {
    float x;
    bool left;
    bool right;
    float expected;
};

struct Case {
    const char* what;
    std::vector<Bind> binds;
    float smooth[4]; // dead zone, centre, reverse and follow rates
    std::vector<Step> steps;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AxisMapTest : public InputTest {
protected:
    // One input frame with these control values.
    void frame(float x, bool left, bool right) {
        sys_input_poll();
        InputDevice& mouse = set().devices[1];
        mouse.values[kPositionX] = x;
        set().devices[0].keys[kKeyLeft] = left ? 0x80 : 0;
        set().devices[0].keys[kKeyRight] = right ? 0x80 : 0;
    }
};

} // namespace

TEST_F(AxisMapTest, TargetsAndSmoothingFollowTheirRules) {
    const Case cases[] = {
        {"opposite keys cancel",
         {kLeftKey, kRightKey},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0, true, false, -1.0f},
          {0, false, true, 0.0f}, // crossing zero stops at 0 first
          {0, false, true, 1.0f},
          {0, true, true, 0.0f},
          {0, false, false, 0.0f}}},
        {"input [0.2, 1] to output [0, -1]",
         {{kAxis, 1, kPositionX, 0.2f, 1.0f, 0.0f, -1.0f}},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0.1f, false, false, 0.0f}, {0.6f, false, false, -0.5f}, {1.0f, false, false, -1.0f}}},
        {"bounds in either order",
         {{kAxis, 1, kPositionX, 1.0f, 0.2f, -1.0f, 0.0f}},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0.1f, false, false, 0.0f}, {0.6f, false, false, -0.5f}, {1.0f, false, false, -1.0f}}},
        {"dead zone 0.1, centre rate 0.3",
         {kRightKey},
         {0.1f, 0.3f, 1.0f, 1.0f},
         {{0, false, true, 1.0f},
          {0, false, false, 0.7f},
          {0, false, false, 0.49f},
          {0, false, false, 0.343f}}},
        {"reverse rate 0.35 stops at exactly 0, then the follow rate",
         {kStick},
         {0.1f, 1.0f, 0.35f, 0.5f},
         {{1.0f, false, false, 0.5f},
          {-1.0f, false, false, 0.0f}, // 0.5 + -1.5 * 0.35 = -0.025 crossed zero
          {-1.0f, false, false, -0.5f},
          {-1.0f, false, false, -0.75f}}},
        {"the sum is clamped",
         {kStick, kRightKey},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0.8f, false, true, 1.0f}, {-0.5f, false, true, 0.5f}}},
        {"equal input bounds give the output maximum at the bound",
         {{kAxis, 0, kKeyRight, 1.0f, 1.0f, 0.0f, 0.8f},
          {kAxis, 1, kPositionX, 0.5f, 0.5f, -1.0f, -0.25f}},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0.0f, false, true, 0.8f},
          {0.0f, false, false, 0.0f},
          {0.5f, false, false, -0.25f},
          {0.5f, false, true, 0.0f}, // -0.25 toward 0.55 crosses zero
          {0.5f, false, true, 0.55f},
          {0.49f, false, false, 0.0f}}},
        {"bounds that give no number contribute nothing",
         {{kAxis, 1, kPositionX, -kInf, kInf, 0.0f, 1.0f},
          {kAxis, 1, kPositionX, kNaN, 1.0f, 0.0f, 1.0f}},
         {0.1f, 1.0f, 1.0f, 1.0f},
         {{0.3f, false, false, 0.0f}, {1.0f, false, false, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AxisMap map;
        for (const Bind& bind : c.binds) {
            ASSERT_GT(map.mapAxis(bind.axis, bind.device, bind.control, bind.inputMin,
                                  bind.inputMax, bind.outputMin, bind.outputMax),
                      0);
        }
        map.setAxisSmooth(kAxis, c.smooth[0], c.smooth[1], c.smooth[2], c.smooth[3]);
        int step = 0;
        for (const Step& s : c.steps) {
            frame(s.x, s.left, s.right);
            float read = map.getAxis(kAxis);
            EXPECT_FALSE(std::isnan(read)) << "step " << step;
            EXPECT_NEAR(read, s.expected, 1e-6) << "step " << step;
            ++step;
        }
    }
}

TEST_F(AxisMapTest, AnAxisIsComputedOncePerInputFrame) {
    AxisMap map;
    map.mapAxis(1, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 1.0f);
    map.setAxisSmooth(1, 0.1f, 1.0f, 1.0f, 0.5f);
    frame(0, false, true);
    EXPECT_FLOAT_EQ(map.getAxis(1), 0.5f);
    EXPECT_FLOAT_EQ(map.getAxis(1), 0.5f);
    set().devices[0].keys[kKeyRight] = 0; // changes nothing within the frame
    EXPECT_FLOAT_EQ(map.getAxis(1), 0.5f);
    frame(0, false, true);
    EXPECT_FLOAT_EQ(map.getAxis(1), 0.75f);
    EXPECT_FLOAT_EQ(map.getAxis(1), 0.75f);
}

TEST_F(AxisMapTest, BindingsFillFreeSlotsAndUnmapFreesTheFirstMatch) {
    AxisMap map;
    for (int i = 1; i <= 128; ++i) {
        ASSERT_EQ(map.mapAxis(2, 0, i % 200, 0.0f, 1.0f, 0.0f, 1.0f), i);
    }
    EXPECT_EQ(map.mapAxis(2, 0, 57, 0.0f, 1.0f, 0.0f, 1.0f), 0);
    map.reset();
    EXPECT_EQ(map.mapAxis(3, -1, 0, 0.0f, 1.0f, 0.0f, 1.0f), -1);
    EXPECT_EQ(map.mapAxis(3, 0, -1, 0.0f, 1.0f, 0.0f, 1.0f), -1);
    EXPECT_EQ(map.bindings[0].axis, 0); // nothing stored
    EXPECT_EQ(map.mapAxis(3, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(map.mapAxis(3, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 0.5f), 2);
    map.unmapAxis(3, 0, kKeyLeft); // no exact match
    map.unmapAxis(4, 0, kKeyRight);
    map.unmapAxis(3, 1, kKeyRight);
    EXPECT_EQ(map.bindings[0].axis, 3);
    map.unmapAxis(3, 0, kKeyRight);
    EXPECT_EQ(map.bindings[0].axis, 0);
    EXPECT_EQ(map.bindings[1].axis, 3);
    frame(0, false, true);
    EXPECT_FLOAT_EQ(map.getAxis(3), 0.5f); // only the second binding is left
    EXPECT_EQ(map.mapAxis(3, 0, kKeyLeft, 0.0f, 1.0f, 0.0f, 1.0f), 1);
}

TEST_F(AxisMapTest, AxesOutsideTheRangeRead0AndTakeNoSmoothing) {
    AxisMap map;
    map.mapAxis(64, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 1.0f);
    map.setAxisSmooth(64, 0.5f, 0.5f, 0.5f, 0.5f);
    map.setAxisSmooth(-1, 0.5f, 0.5f, 0.5f, 0.5f);
    frame(0, false, true);
    EXPECT_EQ(map.getAxis(64), 0.0f);
    EXPECT_EQ(map.getAxis(-1), 0.0f);
    for (const AxisMap::Axis& axis : map.axes) {
        EXPECT_FLOAT_EQ(axis.deadZone, 0.1f);
        EXPECT_FLOAT_EQ(axis.followRate, 1.0f);
    }
    // Axis 0 has no bindings of its own: free slots are not its bindings.
    EXPECT_EQ(map.getAxis(0), 0.0f);
}

TEST_F(AxisMapTest, ResetRestoresTheDefaults) {
    AxisMap map;
    map.mapAxis(1, 0, kKeyRight, 0.0f, 1.0f, 0.0f, 1.0f);
    map.setAxisSmooth(1, 0.3f, 0.2f, 0.2f, 0.2f);
    frame(0, false, true);
    map.getAxis(1);
    map.reset();
    EXPECT_EQ(map.axes[1].value, 0.0f);
    EXPECT_EQ(map.axes[1].frame, 0u);
    EXPECT_FLOAT_EQ(map.axes[1].deadZone, 0.1f);
    EXPECT_FLOAT_EQ(map.axes[1].centreRate, 1.0f);
    EXPECT_FLOAT_EQ(map.axes[1].reverseRate, 1.0f);
    EXPECT_EQ(map.bindings[0].axis, 0);
}

// The whole road: events pushed between frames and a pad moved, frames run as
// the main loop runs them (poll, reads, message pump), into an axis bound to
// the Up key (output 0..1) and the pad's X axis (input 0.15..1 to output 0..1),
// with dead zone 0.1 and every rate 0.5.
class AxisMapEndToEnd : public InputTest {
protected:
    VirtualPad pad{"Test Pad", 8, 20, 2};
};

TEST_F(AxisMapEndToEnd, TheAxisFollowsTheSmoothedSequenceFrameByFrame) {
    AxisMap map;
    ASSERT_EQ(map.mapAxis(1, 0, 200, 0.0f, 1.0f, 0.0f, 1.0f), 1);
    ASSERT_EQ(map.mapAxis(1, 2, 0, 0.15f, 1.0f, 0.0f, 1.0f), 2);
    map.setAxisSmooth(1, 0.1f, 0.5f, 0.5f, 0.5f);
    enum Push { NOTHING, UP_DOWN, UP_UP, UP_TAP };
    struct Frame {
        Sint16 padX;     // set before the frame
        float expected;  // the axis in the frame
        Push beforePump; // pushed during the frame: the pump hands it to the next poll
        Push afterPump;  // pushed between frames: still in SDL's queue at the poll
    };
    // The pad at 0.5 gives 0.35 / 0.85 = 0.41176471.
    const Frame frames[] = {
        {0, 0.0f, UP_DOWN, NOTHING},
        {0, 0.5f, NOTHING, NOTHING},        // Up: target 1, follow rate
        {-32768, 0.75f, UP_UP, NOTHING},    // Up and the pad at 1: 2, clamped to 1
        {-32768, 0.875f, NOTHING, NOTHING}, // the pad alone
        {0, 0.4375f, NOTHING, NOTHING},     // the pad below its range: centre rate
        {-16384, 0.42463235f, NOTHING, UP_TAP},
        {-16384, 0.41819853f, NOTHING, NOTHING}, // Up pressed and released before the poll
        {32767, 0.20909926f, NOTHING, NOTHING},  // the pad outside its range again
    };
    auto push = [](Push what) {
        if (what == UP_DOWN || what == UP_TAP) {
            push_key(SDL_SCANCODE_UP, true);
        }
        if (what == UP_UP || what == UP_TAP) {
            push_key(SDL_SCANCODE_UP, false);
        }
    };
    int index = 0;
    for (const Frame& f : frames) {
        pad.setAxis(0, f.padX);
        sys_input_poll();
        float read = map.getAxis(1);
        EXPECT_NEAR(read, f.expected, 1e-6) << "frame " << index;
        EXPECT_LE(std::fabs(read), 1.0f);
        push(f.beforePump);
        ASSERT_EQ(sys_pump_messages(), 0);
        push(f.afterPump);
        ++index;
    }
    EXPECT_EQ(value(0, 200), 0.0f);
    std::vector<int> typed;
    for (int i = 0; i < 5; ++i) {
        typed.push_back(set().lastKey());
    }
    EXPECT_EQ(typed, (std::vector<int>{200, 0, 200, 0, 0}));
}
