/*
 * Decides whether a frame must be drawn by comparing its display list, op by op, with a kept copy
 * of the last one shown.
 */
#include "app/present/RepaintGate.h"

#include <algorithm>

namespace app {

namespace {

bool SameRect(const engine::RectTransform::Rect& a, const engine::RectTransform::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

bool RepaintGate::Same(const DrawOp& a, const DrawOp& b) {
    return a.kind == b.kind && a.points == b.points && SameRect(a.rect, b.rect) &&
           a.radius == b.radius && a.color == b.color && a.text == b.text &&
           a.fontSize == b.fontSize && a.bold == b.bold && a.align == b.align &&
           SameRect(a.extent, b.extent) && a.wrapped == b.wrapped;
}

bool RepaintGate::ShouldShow(const DisplayList& next) {
    // This form of std::equal compares the lengths too, so a list that merely adds ops to the
    // shown one counts as new.
    if (known && std::equal(shown.ops().begin(), shown.ops().end(), next.ops().begin(),
                            next.ops().end(), Same))
        return false;
    shown = next;
    known = true;
    return true;
}

}  // namespace app
