/*
 * Chooses a drawn size for each text in a display list by measuring it, shrinking until it fits
 * its box and then growing back while it still does. Sizes are worked out in whole output pixels
 * and written back in canvas units. The overload taking a front end's measure only adapts it to
 * the callback that the main routine uses.
 */
#include "app/present/TextFitter.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A room of zero or less sets no limit in that direction.
bool Fits(TextFitter::Size size, float roomWidth, float roomHeight) {
    return (roomWidth <= 0 || size.width <= roomWidth) &&
           (roomHeight <= 0 || size.height <= roomHeight);
}

}  // namespace

int TextFitter::PixelSize(float fontSize, float scale) {
    return static_cast<int>(std::lround(fontSize * scale));
}

int TextFitter::WrapWidth(const DrawOp& op, float scale) {
    // At least 1, because the caller below passes 0 to mean no wrapping.
    return std::max(1, static_cast<int>(std::floor(op.rect.width * scale * (1 - 2 * SIDE_MARGIN))));
}

void TextFitter::Fit(DisplayList& list, const Measure& measure, float scale) {
    for (auto& op : list.ops()) {
        if (op.kind != DrawOp::Kind::Text)
            continue;
        const float roomWidth = op.rect.width * scale * (1 - 2 * SIDE_MARGIN);
        const float roomHeight = op.rect.height * scale;
        const int asked = PixelSize(op.fontSize, scale);
        int pixels = asked;
        op.wrapped = false;
        if (roomWidth > 0 && roomHeight > 0) {
            DrawOp line = op;
            line.text = "Ag";
            // One line is measured at the asked size; a box with room for two such lines counts as
            // prose.
            if (const auto one = measure(line, pixels); one && roomHeight >= 2 * one->height)
                op.wrapped = true;
        }
        std::optional<Size> size = measure(op, pixels);
        while (size && !Fits(*size, roomWidth, roomHeight) && pixels > SMALLEST_PIXEL_SIZE) {
            // Glyphs do not shrink exactly in proportion: aim by the ratio, then step.
            float ratio = 1;
            if (roomWidth > 0 && size->width > roomWidth)
                ratio = std::min(ratio, roomWidth / static_cast<float>(size->width));
            if (roomHeight > 0 && size->height > roomHeight)
                ratio = std::min(ratio, roomHeight / static_cast<float>(size->height));
            const int aimed = static_cast<int>(std::floor(static_cast<float>(pixels) * ratio));
            // A 260 wide text at 40 pixels in a room of 200 aims at floor(40 * 0.769) = 30. Taking
            // at least one pixel off each round guarantees that the loop ends.
            pixels = std::max(SMALLEST_PIXEL_SIZE, std::min(pixels - 1, aimed));
            size = measure(op, pixels);
        }
        // The aim may undershoot: take back the sizes that still fit.
        while (size && pixels < asked && Fits(*size, roomWidth, roomHeight)) {
            const auto larger = measure(op, pixels + 1);
            if (!larger || !Fits(*larger, roomWidth, roomHeight))
                break;
            ++pixels;
            size = larger;
        }
        // Rounding this size times the scale gives the same pixel count back.
        op.fontSize = static_cast<float>(pixels) / scale;
        if (!size) {
            op.extent = {};
            continue;
        }
        const float w = static_cast<float>(size->width) / scale;
        const float h = static_cast<float>(size->height) / scale;
        const float cy = op.rect.y + op.rect.height / 2;
        const float x =
            op.align == DrawOp::Align::Centre ? op.rect.x + op.rect.width / 2 - w / 2 : op.rect.x;
        op.extent = {x, cy - h / 2, w, h};
    }
}

void TextFitter::Fit(DisplayList& list, TextMeasure& measure, float scale) {
    Fit(
        list,
        [&measure, scale](const DrawOp& op, int pixels) -> std::optional<Size> {
            const int wrap = op.wrapped ? WrapWidth(op, scale) : 0;
            const auto size =
                measure.Measure(op.text, pixels, op.bold, wrap, op.align == DrawOp::Align::Centre);
            if (!size)
                return std::nullopt;
            return Size{size->width, size->height};
        },
        scale);
}

}  // namespace app
