#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/present/DisplayList.h"
#include "app/present/FrontEnd.h"

namespace app {

// Fits texts to their boxes the way a phone UI does: a text wider or taller than its box
// is drawn at a smaller size until it fits, never clipped. A label (a box one line tall)
// is never wrapped: its lines break only at newlines. Prose (a box of two lines or more)
// wraps its words in the box's width and shrinks only if that is still too tall.
// Afterwards every Text op's fontSize is the size it is drawn at, `wrapped` says whether
// it wraps, and its extent is the box its pixels cover. A text with no box (a zero-sized
// one, as world labels have) keeps its size.
class TextFitter {
  public:
    struct Size {
        int width = 0, height = 0;  // output pixels
    };
    // How large a text comes out at a pixel size, wrapped in WrapWidth when op.wrapped;
    // nullopt when it cannot be rendered.
    using Measure = std::function<std::optional<Size>(const DrawOp& op, int pixelSize)>;

    static constexpr int SMALLEST_PIXEL_SIZE = 4;
    // Part of a box's width kept clear at each side, so no text touches its box's edge.
    static constexpr float SIDE_MARGIN = 0.04f;

    // `scale` is output pixels per canvas pixel.
    static void Fit(DisplayList& list, const Measure& measure, float scale);
    // The same with a front end's measure.
    static void Fit(DisplayList& list, TextMeasure& measure, float scale);
    // The pixel size a text is drawn at for an op's font size.
    static int PixelSize(float fontSize, float scale);
    // The output pixels a wrapped op's lines may span.
    static int WrapWidth(const DrawOp& op, float scale);
};

}  // namespace app
