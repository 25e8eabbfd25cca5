// Rectangles and points.
#include "platform/io/rect.h"

#include <algorithm>

// Fills, copies, moves, intersects and tests rectangles given by their four edges, and sets
// points. The edges are not put in order: a left greater than right is stored as it comes. The
// setters return a constant 1, while the tests and the intersection return 1 or 0.
int Rect_Set(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return 1;
}

int Rect_Copy(Rect* dst, const Rect* src) {
    *dst = *src;
    return 1;
}

int Rect_Offset(Rect* rect, int32_t dx, int32_t dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return 1;
}

int Rect_Intersect(Rect* out, const Rect* a, const Rect* b) {
    // Built in a local, so out may be a or b. Spans 0 to 10 and 5 to 20 give 5 to 10; 0 to 10 and
    // 10 to 20 only touch and count as empty.
    Rect r;
    r.left = std::max(a->left, b->left);
    r.top = std::max(a->top, b->top);
    r.right = std::min(a->right, b->right);
    r.bottom = std::min(a->bottom, b->bottom);
    // Compared, not subtracted: the difference of two far-apart edges does
    // not fit in 32 bits.
    if (r.right <= r.left || r.bottom <= r.top)
        return 0;
    *out = r;
    return 1;
}

int Rect_Contains(const Rect* outer, const Rect* inner) {
    return outer->left <= inner->left && outer->top <= inner->top && outer->right >= inner->right &&
                   outer->bottom >= inner->bottom
               ? 1
               : 0;
}

int Rect_ContainsPt(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x,
                    int32_t y) {
    // All four edges count as inside, so x equal to right is a hit.
    return left <= x && x <= right && top <= y && y <= bottom ? 1 : 0;
}

void Pt_Set(Point* point, int32_t x, int32_t y) {
    point->x = x;
    point->y = y;
}
