// Targets, links, motion and collision of battle objects.
//
// Targets: a TargetKind (0 to 30) names an object related to a battle
// object (itself, its parent, the target actor, the shots of its launch
// chains, ...) or a point of the view; a point number names a spot on it
// (negative: its origin; 0 to 31: judgement rectangle n of its frame; 32 and
// above: its middle). A LinkPoint adds offsets, a random spread and
// placement options; an object whose block follows its link is placed at
// the link point every frame.
//
// Motion: an object moves as the sum of seven motion channels (base
// inertia, free movement, the move's vector, hit reaction, gravity, wall
// bounce, knock-back). Each channel's angle (1/256 degree) turns toward a
// wanted angle and its speed (1/256 pixel per animation step) approaches a
// wanted speed, step by step; between steps the current values move toward
// the step targets by equal shares per frame. Four direction channels give
// angles from links or other objects: channel 0 sets the facing and channel
// 1 the vector direction at block entry; channels 2 and 3 steer them after
// every step.
//
// Collision: the object's box sweeps along the straight path from its
// position to the step destination against the other objects and the edges
// of the map, the view and the ground, as its CollisionTypes element asks;
// contacts become status flags 50 to 79, stops hold the object back (and
// let it slide along walls), overlaps are pushed out. The ground flags 80 to
// 83 are kept for every object.
//
// Arithmetic stays in integers; products that can pass 2^31 are taken in
// 64 bits. Random numbers come from the process-wide generator, one draw
// per statement, x before y.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/moveelem.h"
#include "engine/task.h"

struct BattleObject;

// Target kinds: 0 to 26 resolve to objects, 27 to 30 are points.
inline constexpr int32_t TARGET_KIND_COUNT = 31;
enum : int32_t {
    TARGET_SELF = 0,
    TARGET_PARENT = 1,
    TARGET_PREV_BRANCH = 21,
    TARGET_VIEW_NEAR_EDGE = 27,
    TARGET_VIEW_LEFT_GROUND = 28,
    TARGET_VIEW_RIGHT_GROUND = 29,
    TARGET_STICK_TO_HIT = 30,
};

// The result of a point query, and the link state of an object.
struct TargetPoint {
    const LinkPoint* link = nullptr;   // link state only: the current link
    TaskRef object;                    // the resolved object
    int32_t x = 0, y = 0;              // map pixels
    int32_t offsetX = 0, offsetY = 0;  // the point's offset from the object's origin
    int32_t dx = 0, dy = 0;            // the link's applied offsets
    int32_t randomX = 0, randomY = 0;
};

// Motion channels.
inline constexpr int32_t MOTION_CHANNELS = 7;
enum : int32_t {
    CH_BASE = 0,
    CH_FREE = 1,
    CH_VECTOR = 2,
    CH_REACTION = 3,
    CH_GRAVITY = 4,
    CH_BOUNCE = 5,
    CH_KNOCK = 6,
};
inline constexpr int32_t FULL_TURN_256 = 360 * 256;

struct MotionAngle {
    const void* part = nullptr;
    int32_t current = 0;                                    // 1/256 degree
    int32_t wanted = 0;                                     // degrees
    int32_t target = 0;                                     // step target, 1/256 degree
    int32_t dir = 1;                                        // +1 or -1
    int32_t turnSpeed = 0, wantedTurn = 0, turnChange = 0;  // degrees per step
};
struct MotionSpeed {
    const void* part = nullptr;
    int32_t current = 0, wanted = 0, target = 0;  // 1/256 pixel per step
    int32_t accel = 0, maxAccel = 0, accelChange = 0;
};
struct MotionChannel {
    uint8_t active = 0;
    MotionAngle angle;
    MotionSpeed speed;
    int32_t lastSpeed = 0, lastAngle = 0;  // what the vector sum used
};
struct FacingState {
    const MotionFacingPart* part = nullptr;
    int32_t current = 0;                                    // 1/256 degree
    int32_t wanted = 0;                                     // degrees
    int32_t target = 0;                                     // 1/256 degree
    int32_t turnSpeed = 0, wantedTurn = 0, turnChange = 0;  // 1/256 degree per step
    int32_t dir = 1;
    int32_t rotPercent = 100, rotChange = 0;
};
struct DirChannel {
    const DirectionElement* element = nullptr;
    TargetPoint p1, p2;
    int32_t angle = 0;  // degrees
};

// The motion half of a battle object.
struct MotionState {
    MotionChannel ch[MOTION_CHANNELS];
    FacingState facing;
    const MotionElement* element = nullptr;  // the current MotionElement
    const MotionGravityPart* gravityPart = nullptr;
    int32_t frameSpeed = 100;      // percent
    int32_t totalSpeed = 0;        // 1/256 pixel per step
    int32_t direction = 0;         // degrees
    int32_t destX = 0, destY = 0;  // 16.16
    DirChannel dirs[4];
    const InertiaElement* inertia = nullptr;
    TargetPoint link;  // link.link: the current link (none: not linked)
    const CollisionTypes* collision = nullptr;
    int32_t launchRotation = 0;  // degrees added to the wanted facing
};

// ---------------------------------------------------------------------------
// Targets and links.

// The object of kind (0 to 26) for task, or null.
Task* Target_Resolve(Task* task, int32_t kind);
// Kinds 0 to 26 fill the record (0 when the object is missing or inactive);
// 27 to 29 fill x and y only; 30 and other kinds change nothing (1).
int Target_GetPoint(Task* task, int32_t kind, int32_t point, TargetPoint* out);
// x and y only; with no object the asking task's own position.
void Target_GetPointXY(Task* task, int32_t kind, int32_t point, int32_t* x, int32_t* y);
Task* Link_GetParent(Task* task);
int Link_Resolve(Task* task, const LinkPoint* link, TargetPoint* out);
void Link_Update(Task* task);
// 8 right, 4 left.
int32_t Motion_FacingCode(const Task* task);
// Clears o's references to the dying task: its link target (status flag
// 42) and the objects of its direction channels.
void Motion_ForgetTask(BattleObject* o, const Task* dying);
int Motion_IsInFront(const Task* task, const Task* other);

// ---------------------------------------------------------------------------
// Motion.

// Whole-degree angle normalised to 0..359.
int32_t Motion_Norm360(int32_t a);
// The sum of two vectors (speed 1/256 pixel, angle degrees).
void Motion_AddVectors(int32_t s1, int32_t a1, int32_t s2, int32_t a2, int32_t* s, int32_t* a);
void Motion_StartBounce(Task* task, int32_t angle, int32_t speed);
void Motion_End(Task* task);
void Inertia_Apply(Task* task, int32_t flags);
int32_t Dir_Compute(Task* task, int32_t channel, const DirectionElement* e, int32_t reresolve);
void Dir_UpdateChannels(Task* task);

// ---------------------------------------------------------------------------
// Collision.

int Collision_RectTest(Rect* out, const Rect& a, const Rect& b, int32_t sides);
int Collision_Sweep(Task* task, int32_t x0, int32_t y0, int32_t* x1, int32_t* y1, int32_t slide);
void Collision_Bounce(Task* task, int32_t angle, int32_t speed);
