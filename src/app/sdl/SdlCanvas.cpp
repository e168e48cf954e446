/*
 * Draws display lists with an SDL renderer, taking canvas positions, whose y grows upwards,
 * through CanvasView::ToOutput to output pixels. Replay clears the window, clips to the view's
 * area and hands each op in list order to a polygon, rectangle or text routine, so later ops cover
 * earlier ones. Rounded rectangles become polygons, and polygons refill the same vertex and index
 * buffers. Measuring and drawing share one text cache, which ages by a frame at the end of each
 * Replay.
 */
#include "app/sdl/SdlCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/present/TextFitter.h"

namespace app {

namespace {

constexpr int CORNER_SEGMENTS = 6;
constexpr int SMALLEST_READABLE_TEXT = 4;

// Channels outside 0 to 1 are clamped before the cast, which would otherwise wrap; 0.5 becomes
// 127.5 and rounds to 128.
SDL_Color ToSdl(engine::Color c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, FontFiles fonts)
    : renderer(renderer), textCache(renderer, std::move(fonts)) {}

std::optional<TextMeasure::Size> SdlCanvas::Measure(const std::string& text, int pixelSize,
                                                    bool bold, int wrapWidth, bool centred) {
    // A miss renders the text here, so drawing it later with the same five arguments finds the
    // texture ready.
    const auto* t = textCache.Get(text, pixelSize, bold, wrapWidth, centred);
    if (!t)
        return std::nullopt;
    return Size{t->width, t->height};
}

void SdlCanvas::Replay(const DisplayList& list, const CanvasView& view) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect area{view.x, view.y, view.width, view.height};
    // The clear painted the whole target black; from here only the view's area can change, so the
    // rest stays as black bars.
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const auto& op : list.ops()) {
        switch (op.kind) {
            case DrawOp::Kind::Polygon:
                FillPolygon(op.points, op.color, view);
                break;
            case DrawOp::Kind::Rect:
                FillRect(op.rect, op.radius, op.color, view);
                break;
            case DrawOp::Kind::Text:
                DrawText(op, view);
                break;
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    // Comes after the ops, so every text drawn above is already stamped as used in this frame.
    textCache.EndFrame();
}

void SdlCanvas::FillPolygon(const std::vector<engine::Vector2>& points, engine::Color color,
                            const CanvasView& view) {
    if (points.size() < 3)
        return;
    const SDL_Color c = ToSdl(color);
    vertices.clear();
    indices.clear();
    for (auto& p : points) {
        const auto o = view.ToOutput(p);
        vertices.push_back({{o.x, o.y}, c, {0, 0}});
    }
    // A fan from point 0: five points give (0,1,2), (0,2,3) and (0,3,4). It fills convex outlines;
    // a concave one could be covered outside its edge.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void SdlCanvas::FillRect(const engine::RectTransform::Rect& r, float radius, engine::Color color,
                         const CanvasView& view) {
    // At most half the shorter side, or the corner arcs would overlap: 40 by 10 with radius 8 is
    // drawn with 5.
    radius = std::min({radius, r.width / 2, r.height / 2});
    // Rounding below 1.5 output pixels is dropped for one plain fill: radius 4 at scale 0.3 is 1.2
    // pixels.
    if (radius * view.scale < 1.5f) {
        const auto topLeft = view.ToOutput({r.x, r.y + r.height});
        const SDL_FRect out{topLeft.x, topLeft.y, r.width * view.scale, r.height * view.scale};
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer, &out);
        return;
    }
    // A rounded rectangle is convex: its outline is one polygon.
    std::vector<engine::Vector2> outline;
    const engine::Vector2 centres[4] = {{r.x + r.width - radius, r.y + r.height - radius},
                                        {r.x + radius, r.y + r.height - radius},
                                        {r.x + radius, r.y + radius},
                                        {r.x + r.width - radius, r.y + radius}};
    // Each corner adds seven points over its quarter turn, in the order of centres,
    // counterclockwise from the right: corner 1 at s = 3 is 135 degrees, up and to the left.
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= CORNER_SEGMENTS; ++s) {
            const float a =
                (corner + static_cast<float>(s) / CORNER_SEGMENTS) * std::numbers::pi_v<float> / 2;
            outline.push_back({centres[corner].x + std::cos(a) * radius,
                               centres[corner].y + std::sin(a) * radius});
        }
    FillPolygon(outline, color, view);
}

void SdlCanvas::DrawText(const DrawOp& op, const CanvasView& view) {
    const int pixels = TextFitter::PixelSize(op.fontSize, view.scale);
    // Leaving before the cache is asked keeps unreadable sizes from being rendered at all.
    if (pixels < SMALLEST_READABLE_TEXT)
        return;
    const bool centred = op.align == DrawOp::Align::Centre;
    const int wrap = op.wrapped ? TextFitter::WrapWidth(op, view.scale) : 0;
    const auto* t = textCache.Get(op.text, pixels, op.bold, wrap, centred);
    if (!t)
        return;
    const auto centre =
        view.ToOutput({op.rect.x + op.rect.width / 2, op.rect.y + op.rect.height / 2});
    // Only x depends on the alignment; the text is centred vertically in its rectangle either way.
    const float left = centred ? centre.x - t->width / 2.0f : view.ToOutput({op.rect.x, 0}).x;
    const SDL_FRect out{left, centre.y - t->height / 2.0f, static_cast<float>(t->width),
                        static_cast<float>(t->height)};
    const SDL_Color c = ToSdl(op.color);
    // The cached texture is white and shared by ops with the same text, so colour and alpha are
    // set for every draw.
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    SDL_RenderCopyF(renderer, t->texture, nullptr, &out);
}

}  // namespace app
