// The frame's mask from keyboard and joystick, the repeat pulses, the
// history, double taps and the menu test, with the virtual clock.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "tests/platform/input/input_fixture.h"

using inputtest::HeadlessInput;

namespace {

// One case: events at given times (applied before the poll of that time),
// polls every `step` ms from 0 to `end`; the record after the last poll,
// the times of the polls whose repeat word was not 0, and joystick 0's x
// after the last poll (nullopt: Di_GetJoystick must find no joystick).
struct PollCase {
    const char* name;
    std::vector<std::pair<uint32_t, const char*>> events;
    uint32_t step, end;
    uint16_t held, pressed, released;
    uint32_t source;
    std::vector<uint32_t> pulses;
    std::optional<int32_t> padX;
};

// clang-format off
const PollCase kPollCases[] = {
    // name, events, step and end, held, pressed, released, source, pulses, x
    {"keypad 1 is down and left", {{0, "key down NUMPAD1"}},
     16, 0, 0x6, 0x6, 0, 1, {0}, {}},
    {"a key beats the joystick pushed right", {{0, "key down Z"}, {0, "pad 0 axis 0 32767"}},
     16, 0, 0x10, 0x10, 0, 1, {0}, 100},
    {"the joystick counts when no key is down", {{0, "pad 0 axis 0 32767"}},
     16, 0, 0x8, 0x8, 0, 2, {0}, 100},
    {"joystick buttons through the pad map", {{0, "pad 0 down 0"}, {0, "pad 0 down 8"}},
     16, 0, 0x1010, 0x1010, 0, 2, {0}, 0},
    {"a joystick diagonal", {{0, "pad 0 axis 0 32767"}, {0, "pad 0 axis 1 -32768"}},
     16, 0, 0x9, 0x9, 0, 2, {0}, 100},
    // Left and up need beyond -80, right and down 80 or more.
    {"x -81 is left", {{0, "pad 0 axis 0 -26215"}}, 16, 0, 0x4, 0x4, 0, 2, {0}, -81},
    {"x -80 is nothing", {{0, "pad 0 axis 0 -26214"}}, 16, 0, 0, 0, 0, 0, {}, -80},
    {"x 80 is right", {{0, "pad 0 axis 0 26214"}}, 16, 0, 0x8, 0x8, 0, 2, {0}, 80},
    {"x 79 is nothing", {{0, "pad 0 axis 0 26213"}}, 16, 0, 0, 0, 0, 0, {}, 79},
    {"y -81 is up", {{0, "pad 0 axis 1 -26215"}}, 16, 0, 0x1, 0x1, 0, 2, {0}, 0},
    {"y -80 is nothing", {{0, "pad 0 axis 1 -26214"}}, 16, 0, 0, 0, 0, 0, {}, 0},
    {"y 80 is down", {{0, "pad 0 axis 1 26214"}}, 16, 0, 0x2, 0x2, 0, 2, {0}, 0},
    {"y 79 is nothing", {{0, "pad 0 axis 1 26213"}}, 16, 0, 0, 0, 0, 0, {}, 0},
    {"no joystick attached", {{0, "key down Z"}}, 16, 0, 0x10, 0x10, 0, 1, {0}, std::nullopt},
    // The first frame, the first at least 200 ms after that pulse, then the
    // first at least 66 ms after the previous one.
    {"repeat polled every ms", {{0, "key down Z"}},
     1, 340, 0x10, 0, 0, 1, {0, 200, 266, 332}, {}},
    {"repeat polled every 16 ms", {{0, "key down Z"}},
     16, 400, 0x10, 0, 0, 1, {0, 208, 288, 368}, {}},
    {"a release ends the pulses", {{0, "key down Z"}, {224, "key up Z"}},
     16, 400, 0, 0, 0, 0, {0, 208}, {}},
    {"a new press starts over", {{0, "key down Z"}, {208, "key up Z"}, {224, "key down Z"}},
     16, 460, 0x10, 0, 0, 1, {0, 224, 432}, {}},
    {"losing the focus clears keys and joystick",
     {{0, "key down Z"}, {0, "pad 0 axis 0 32767"}, {16, "focus 0"}},
     16, 16, 0, 0, 0x10, 0, {0}, 0},
    {"losing the focus clears the joystick alone", {{0, "pad 0 axis 0 32767"}, {16, "focus 0"}},
     16, 16, 0, 0, 0x8, 0, {0}, 0},
    // The window system forgets keys held across a focus change; a joystick
    // reads as it stands.
    {"with the focus back the joystick reads again, a key must be pressed anew",
     {{0, "key down Z"}, {0, "pad 0 axis 0 32767"}, {16, "focus 0"}, {32, "focus 1"}},
     16, 32, 0x8, 0x8, 0, 2, {0, 32}, 100},
};
// clang-format on

TEST(InputPoll, EdgeCases) {
    for (const PollCase& c : kPollCases) {
        SCOPED_TRACE(c.name);
        HeadlessInput in;
        ASSERT_TRUE(in.ok);
        std::vector<uint32_t> pulses;
        size_t next = 0;
        for (uint32_t t = 0; t <= c.end; t += c.step) {
            while (next < c.events.size() && c.events[next].first <= t)
                in.Event(c.events[next++].second);
            in.PollAt(t);
            if (in.state.repeat)
                pulses.push_back(t);
        }
        EXPECT_EQ(in.state.held, c.held);
        EXPECT_EQ(in.state.pressed, c.pressed);
        EXPECT_EQ(in.state.released, c.released);
        EXPECT_EQ(in.state.source, c.source);
        EXPECT_EQ(pulses, c.pulses);
        int32_t x = 12345;
        const int found = Di_GetJoystick(0, &x, nullptr, nullptr);
        EXPECT_EQ(found, c.padX.has_value() ? 1 : 0);
        if (c.padX) {
            EXPECT_EQ(x, *c.padX);
        }
    }
}

// The poll keeps the frame's mask in the history; a given mask counts as
// the keyboard's.
TEST(InputPoll, HistoryRing) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    for (uint16_t f = 1; f <= 40; f++)
        Inp_Poll(&in.state, 0, f);
    EXPECT_EQ(in.state.source, 1u);
    for (int n = 0; n <= 31; n++)
        EXPECT_EQ(Inp_History(&in.state, n), 40 - n) << n;
    EXPECT_EQ(Inp_History(&in.state, 32), 0);
    EXPECT_EQ(Inp_History(&in.state, -1), 0);
    // Slot 31 is followed by slot 0.
    InputState s;
    Inp_Init(&s, nullptr, nullptr);
    Inp_Poll(&s, 0, 0x8);
    EXPECT_EQ(s.historyIndex, 0u);
    EXPECT_EQ(s.history[0], 0x8);
}

// Masks oldest first, the last one this frame's.
struct TapCase {
    const char* name;
    std::vector<uint16_t> masks;
    int window;
    int expected;
};

std::vector<uint16_t> Repeat(uint16_t mask, int n) {
    return std::vector<uint16_t>(size_t(n), mask);
}

std::vector<uint16_t> Join(std::vector<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(InputPoll, DoubleTap) {
    const TapCase cases[] = {
        {"right 3 frames, a gap, right now", {8, 8, 8, 0, 8}, 14, 1},
        {"no gap", {8, 8, 8, 8}, 14, 0},
        {"the earlier tap was left", {4, 4, 4, 0, 8}, 14, 0},
        {"a diagonal matches only itself", {0xA, 0xA, 0, 0x8}, 14, 0},
        {"diagonal twice", {0x9, 0x9, 0, 0x9}, 14, 1},
        {"nothing held now", {8, 0, 0}, 14, 0},
        {"window 1", {8, 0, 8}, 1, 0},
        {"a button does not break the gap", {8, 0x10, 8}, 14, 1},
        {"the earlier tap held for the whole window", Join({Repeat(8, 14), {0, 8}}), 14, 0},
        {"the earlier tap held one frame less", Join({Repeat(8, 13), {0, 8}}), 14, 1},
        {"the earlier tap ended the window ago", Join({{8}, Repeat(0, 13), {8}}), 14, 0},
        {"the earlier tap ended just inside", Join({{8}, Repeat(0, 12), {8}}), 14, 1},
        // The ring holds 32 frames; a longer window counts as 16.
        {"window 40 reaches 15 frames back", Join({{8}, Repeat(0, 14), {8}}), 40, 1},
        {"window 40 does not reach 16", Join({{8}, Repeat(0, 15), {8}}), 40, 0},
        {"a hold seen twice through the ring is no tap", Join({Repeat(8, 29), {0, 0, 8}}), 32, 0},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputState s;
        Inp_Init(&s, nullptr, nullptr);
        for (int i = 0; i < 40; i++)
            Inp_Poll(&s, 0, 0);
        for (uint16_t m : c.masks)
            Inp_Poll(&s, 0, m);
        EXPECT_EQ(Inp_DoubleTap(&s, c.window), c.expected);
    }
}

TEST(InputPoll, DoubleTapFromKeys) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    const char* frames[] = {"key down NUMPAD6", nullptr, "key up NUMPAD6", "key down NUMPAD6"};
    uint32_t t = 0;
    for (const char* e : frames) {
        if (e)
            in.Event(e);
        in.PollAt(t += 16);
    }
    EXPECT_EQ(Inp_DoubleTap(&in.state, 14), 1);
}

struct MenuCase {
    const char* name;
    uint16_t pressed, released, held, repeat;
    uint32_t mouse;
    int action, field, expected;
};

TEST(InputPoll, MenuKey) {
    const MenuCase cases[] = {
        {"primary pressed with no key", 0, 0, 0, 0, 0x4, 0, 0, 1},
        {"secondary pressed", 0, 0, 0, 0, 0x8, 1, 0, 1},
        {"primary held", 0, 0, 0, 0, 0x1, 0, 2, 1},
        {"secondary held", 0, 0, 0, 0, 0x2, 1, 2, 1},
        {"primary held is not pressed", 0, 0, 0, 0, 0x1, 0, 0, 0},
        {"A pressed", 0x10, 0, 0, 0, 0, 0, 0, 1},
        {"B released", 0, 0x20, 0, 0, 0, 1, 1, 1},
        {"A released", 0, 0x10, 0, 0, 0, 0, 1, 1},
        {"C repeat", 0, 0, 0, 0x40, 0, 2, 3, 1},
        {"escape held", 0, 0, 0x1000, 0, 0, 3, 2, 1},
        // The mouse word's 0x10 and 0x40 are the middle button.
        {"middle held is no A release", 0, 0, 0, 0, 0x10, 0, 1, 0},
        {"middle held is no B release", 0, 0, 0, 0, 0x30, 1, 1, 0},
        {"middle pressed is no A repeat", 0, 0, 0, 0, 0x40, 0, 3, 0},
        {"C has no mouse button", 0, 0, 0, 0, 0xFF, 2, 0, 0},
        {"escape has no mouse button", 0, 0, 0, 0, 0xFF, 3, 0, 0},
        {"another word's A does not count", 0, 0, 0x10, 0, 0, 0, 0, 0},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputState s;
        Inp_Init(&s, nullptr, nullptr);
        s.pressed = c.pressed;
        s.released = c.released;
        s.held = c.held;
        s.repeat = c.repeat;
        EXPECT_EQ(Inp_MenuKey(s, c.mouse, c.action, c.field), c.expected);
    }
}

// Maps from the settings file may name no key, a code beyond the keyboard,
// or no joystick button.
TEST(InputPoll, StoredMapsOutOfRange) {
    HeadlessInput in;
    ASSERT_TRUE(in.ok);
    uint16_t keys[INP_BUTTONS], pads[INP_BUTTONS];
    for (int i = 0; i < INP_BUTTONS; i++) {
        keys[i] = INP_NO_KEY;
        pads[i] = 0xFFFF;
    }
    keys[8] = 0x1234;  // A
    keys[9] = 0x2D;    // B on X
    pads[10] = 0x2;    // C on button 1
    Inp_Init(&in.state, keys, pads);
    in.Event("key down Z");
    in.Event("pad 0 down 0");
    in.PollAt(0);
    EXPECT_EQ(in.state.held, 0);
    in.Event("pad 0 down 1");
    in.PollAt(16);
    EXPECT_EQ(in.state.held, 0x40);
    in.Event("key down X");
    in.PollAt(32);
    EXPECT_EQ(in.state.held, 0x20);
}

// The maps the game starts with when the settings give none.
TEST(InputPoll, DefaultMaps) {
    InputState s;
    Inp_Init(&s, nullptr, nullptr);
    const uint16_t keys[INP_BUTTONS] = {0x50, 0x4F, 0x4B, 0x47,   0x48,   0x49,  0x4D,
                                        0x51, 0x2C, 0x2D, 0x2E,   0x4C,   0x1F,  0x20,
                                        0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
    const uint16_t pads[INP_BUTTONS] = {0,    0,    0,     0,      0,      0,     0,
                                        0,    0x1,  0x2,   0x4,    0x8,    0x10,  0x20,
                                        0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int i = 0; i < INP_BUTTONS; i++) {
        EXPECT_EQ(s.keyMap[i], keys[i]) << i;
        EXPECT_EQ(s.padMap[i], pads[i]) << i;
    }
}

}  // namespace
