/*
 * Appends drawing ops in painting order, leaving out those that would show nothing: full
 * transparency, an empty rectangle or text, fewer than three points.
 */
#include "app/present/DisplayList.h"

namespace app {

void DisplayList::AddPolygon(std::vector<engine::Vector2> points, engine::Color color) {
    if (points.size() < 3 || color.a <= 0)
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Polygon;
    op.points = std::move(points);
    op.color = color;
    list.push_back(std::move(op));
}

void DisplayList::AddRect(engine::RectTransform::Rect rect, engine::Color color, float radius) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0)
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Rect;
    op.rect = rect;
    op.radius = radius;
    op.color = color;
    list.push_back(std::move(op));
}

void DisplayList::AddText(engine::RectTransform::Rect box, std::string text, float fontSize,
                          engine::Color color, bool bold, DrawOp::Align align) {
    // The box is not checked, so a text may be given one of zero width.
    if (text.empty() || fontSize < 1 || color.a <= 0)
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = box;
    op.text = std::move(text);
    op.fontSize = fontSize;
    op.color = color;
    op.bold = bold;
    op.align = align;
    list.push_back(std::move(op));
}

// Copies the ops unchecked. `more` must not be this list's own ops, as vector::insert does not
// allow a range from itself.
void DisplayList::Append(const std::vector<DrawOp>& more) {
    list.insert(list.end(), more.begin(), more.end());
}

}  // namespace app
