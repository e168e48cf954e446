/*
 * Paints display lists on the page's canvas and measures texts with it. Replay walks the
 * operations between one begin and one end call, and a helper for each kind maps game coordinates
 * through the view to output pixels, skips what would not show and makes a single JavaScript call.
 * Measuring and the size query run the other way: JavaScript writes its results into C++ ints
 * through their addresses.
 */
#include "WebCanvas.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "app/present/TextFitter.h"

// The JavaScript half lives in canvas-glue.js (Module.gameCanvas); these calls only pass
// numbers and UTF-8 texts across.
// clang-format off
EM_JS(void, mp_canvas_size, (int* width, int* height), {
    const size = Module.gameCanvas.size();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(void, mp_canvas_begin, (int x, int y, int width, int height), {
    Module.gameCanvas.begin(x, y, width, height);
});
EM_JS(void, mp_canvas_end, (), { Module.gameCanvas.end(); });
// `count` is in points, each two floats, so a triangle passes 3 and the view spans 6 elements.
EM_JS(void, mp_canvas_polygon, (const float* xy, int count, float r, float g, float b, float a), {
    Module.gameCanvas.polygon(HEAPF32.subarray(xy >> 2, (xy >> 2) + count * 2), r, g, b, a);
});
EM_JS(void, mp_canvas_rect, (float x, float y, float width, float height, float radius,
                             float r, float g, float b, float a), {
    Module.gameCanvas.rect(x, y, width, height, radius, r, g, b, a);
});
EM_JS(void, mp_canvas_text, (const char* text, int pixels, int bold, int wrap, int centred,
                             float x, float centreY, float r, float g, float b, float a), {
    Module.gameCanvas.text(UTF8ToString(text), pixels, bold, wrap, centred, x, centreY, r, g, b, a);
});
// Without a box it returns 0 and leaves `size` unwritten; otherwise `size` must have room for two
// ints, width then height.
EM_JS(int, mp_canvas_measure, (const char* text, int pixels, int bold, int wrap, int* size), {
    const box = Module.gameCanvas.measure(UTF8ToString(text), pixels, bold, wrap);
    if (!box) return 0;
    HEAP32[size >> 2] = box[0];
    HEAP32[(size >> 2) + 1] = box[1];
    return 1;
});
// clang-format on

namespace web {

namespace {

constexpr int SMALLEST_READABLE_TEXT = 4;

}  // namespace

void WebCanvas::OutputSize(int& width, int& height) {
    mp_canvas_size(&width, &height);
}

std::optional<app::TextMeasure::Size> WebCanvas::Measure(const std::string& text, int pixelSize,
                                                         bool bold, int wrapWidth, bool) {
    if (pixelSize <= 0)
        return std::nullopt;
    int size[2] = {0, 0};
    // A negative wrap width becomes 0, which is also what DrawText sends for a text that does not
    // wrap.
    if (!mp_canvas_measure(text.c_str(), pixelSize, bold ? 1 : 0, std::max(wrapWidth, 0), size))
        return std::nullopt;
    return Size{size[0], size[1]};
}

void WebCanvas::Replay(const app::DisplayList& list, const app::CanvasView& view) {
    mp_canvas_begin(view.x, view.y, view.width, view.height);
    // List order is paint order: a later operation covers an earlier one.
    for (const auto& op : list.ops()) {
        switch (op.kind) {
            case app::DrawOp::Kind::Polygon:
                FillPolygon(op.points, op.color, view);
                break;
            case app::DrawOp::Kind::Rect:
                FillRect(op.rect, op.radius, op.color, view);
                break;
            case app::DrawOp::Kind::Text:
                DrawText(op, view);
                break;
        }
    }
    mp_canvas_end();
}

void WebCanvas::FillPolygon(const std::vector<engine::Vector2>& points, engine::Color color,
                            const app::CanvasView& view) {
    if (points.size() < 3 || color.a <= 0)
        return;
    // Clearing keeps the member's capacity, so later polygons reuse the buffer instead of
    // allocating for each one.
    coordinates.clear();
    for (auto& p : points) {
        const auto o = view.ToOutput(p);
        coordinates.push_back(o.x);
        coordinates.push_back(o.y);
    }
    mp_canvas_polygon(coordinates.data(), static_cast<int>(points.size()), color.r, color.g,
                      color.b, color.a);
}

void WebCanvas::FillRect(const engine::RectTransform::Rect& r, float radius, engine::Color color,
                         const app::CanvasView& view) {
    if (color.a <= 0)
        return;
    // At most half the shorter side, so opposite corners cannot overlap: a 100 by 20 rect asking
    // for 30 gets 10. The lower bound turns a negative radius into 0.
    radius = std::clamp(std::min({radius, r.width / 2, r.height / 2}), 0.0f, 1e6f);
    // The top edge is y + height, as y grows upwards in the game's rects.
    const auto topLeft = view.ToOutput({r.x, r.y + r.height});
    // Corners under 1.5 output pixels are drawn square: radius 4 at scale 0.25 gives 1, so 0,
    // while at scale 0.5 it stays 2.
    const float outRadius = radius * view.scale < 1.5f ? 0 : radius * view.scale;
    mp_canvas_rect(topLeft.x, topLeft.y, r.width * view.scale, r.height * view.scale, outRadius,
                   color.r, color.g, color.b, color.a);
}

void WebCanvas::DrawText(const app::DrawOp& op, const app::CanvasView& view) {
    const int pixels = app::TextFitter::PixelSize(op.fontSize, view.scale);
    if (pixels < SMALLEST_READABLE_TEXT || op.color.a <= 0)
        return;
    const bool centred = op.align == app::DrawOp::Align::Centre;
    const int wrap = op.wrapped ? app::TextFitter::WrapWidth(op, view.scale) : 0;
    const auto centre =
        view.ToOutput({op.rect.x + op.rect.width / 2, op.rect.y + op.rect.height / 2});
    // The text is placed by its vertical centre in both cases, but x is the rect's middle when
    // centred and its left edge otherwise. Only x is taken from this second mapping, so its y of 0
    // does not matter.
    const float x = centred ? centre.x : view.ToOutput({op.rect.x, 0}).x;
    mp_canvas_text(op.text.c_str(), pixels, op.bold ? 1 : 0, wrap, centred ? 1 : 0, x, centre.y,
                   op.color.r, op.color.g, op.color.b, op.color.a);
}

}  // namespace web
