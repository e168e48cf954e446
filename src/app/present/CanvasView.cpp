/*
 * Fits a canvas into an output area and converts points between the two. Fit computes the scale
 * and rectangle that the conversions read, so a view should come from it before points are
 * converted.
 */
#include "app/present/CanvasView.h"

#include <algorithm>
#include <cmath>

namespace app {

CanvasView CanvasView::Fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight) {
    CanvasView v;
    // Sizes of zero or less count as 1, which keeps the divisions below defined.
    v.canvasWidth = std::max(1, canvasWidth);
    v.canvasHeight = std::max(1, canvasHeight);
    outputWidth = std::max(1, outputWidth);
    outputHeight = std::max(1, outputHeight);
    // The smaller ratio lets both sides fit: a 1080 by 1920 canvas in 1280 by 720 gets 0.375,
    // hence 405 by 720 at x = 437.
    v.scale = std::min(static_cast<float>(outputWidth) / v.canvasWidth,
                       static_cast<float>(outputHeight) / v.canvasHeight);
    v.width = std::max(1, static_cast<int>(std::lround(v.canvasWidth * v.scale)));
    v.height = std::max(1, static_cast<int>(std::lround(v.canvasHeight * v.scale)));
    v.x = (outputWidth - v.width) / 2;
    v.y = (outputHeight - v.height) / 2;
    return v;
}

engine::Vector2 CanvasView::ToOutput(engine::Vector2 c) const {
    return {x + c.x * scale, y + (canvasHeight - c.y) * scale};
}

std::optional<engine::Vector2> CanvasView::ToCanvas(engine::Vector2 o) const {
    if (o.x < x || o.y < y || o.x > x + width || o.y > y + height)
        return std::nullopt;
    return ToCanvasClamped(o);
}

engine::Vector2 CanvasView::ToCanvasClamped(engine::Vector2 o) const {
    // Inverts ToOutput, including the flip of y.
    const float cx = (o.x - x) / scale, cy = canvasHeight - (o.y - y) / scale;
    return {std::clamp(cx, 0.0f, static_cast<float>(canvasWidth)),
            std::clamp(cy, 0.0f, static_cast<float>(canvasHeight))};
}

}  // namespace app
