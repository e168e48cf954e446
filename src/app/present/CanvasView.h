#pragma once

#include <optional>

#include "engine/Math.h"

namespace app {

// Where the portrait canvas sits in the output's pixels (a window, a page's canvas): scaled to fit,
// centred, with bars on the sides that do not fit. Canvas points have their origin at the bottom
// left, output pixels at the top left.
class CanvasView {
  public:
    static CanvasView Fit(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight);

    engine::Vector2 ToOutput(engine::Vector2 canvas) const;
    // The canvas point under an output pixel; nullopt on the bars.
    std::optional<engine::Vector2> ToCanvas(engine::Vector2 output) const;
    // As ToCanvas, but a pixel on the bars maps to the nearest canvas edge.
    engine::Vector2 ToCanvasClamped(engine::Vector2 output) const;

    float scale = 1;                          // output pixels per canvas pixel
    int x = 0, y = 0, width = 0, height = 0;  // the canvas's area in the output
    int canvasWidth = 0, canvasHeight = 0;
};

}  // namespace app
