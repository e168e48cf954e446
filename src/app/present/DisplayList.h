#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/UI.h"

namespace app {

// One thing to draw. Coordinates are canvas pixels with the origin at the bottom left.
struct DrawOp {
    enum class Kind { Polygon, Rect, Text };
    enum class Align { Centre, Left };

    Kind kind = Kind::Rect;
    std::vector<engine::Vector2> points;  // a convex polygon, for Polygon
    engine::RectTransform::Rect rect{};   // the box of a Rect, or the box a Text sits in
    float radius = 0;                     // corner radius of a Rect
    engine::Color color;
    std::string text;
    float fontSize = 0;  // canvas pixels
    bool bold = true;
    Align align = Align::Centre;
    // Where a Text's pixels land, once the screen has fitted it to its box (zero before),
    // and whether it was given the box's width to wrap its words in (a box of more than
    // one line); otherwise it breaks lines only at newlines.
    engine::RectTransform::Rect extent{};
    bool wrapped = false;
};

// What one frame draws, in painting order (later ops cover earlier ones). The painters
// fill it from the World; a front end replays it, so what is drawn can be checked without
// a display.
class DisplayList {
  public:
    void AddPolygon(std::vector<engine::Vector2> points, engine::Color color);
    void AddRect(engine::RectTransform::Rect rect, engine::Color color, float radius = 0);
    void AddText(engine::RectTransform::Rect box, std::string text, float fontSize,
                 engine::Color color, bool bold = true,
                 DrawOp::Align align = DrawOp::Align::Centre);
    void Append(const std::vector<DrawOp>& more);

    const std::vector<DrawOp>& ops() const { return list; }
    std::vector<DrawOp>& ops() { return list; }
    void Clear() { list.clear(); }

  private:
    std::vector<DrawOp> list;
};

}  // namespace app
