#pragma once

#include <optional>
#include <string>

#include "app/present/FrontEnd.h"

namespace web {

// The page's canvas (the element with id "game") as the game's front end: display lists are
// replayed on its 2-D context and texts measured with its fonts, the desktop's DejaVu Sans
// where the browser has it, else a sans-serif. Output pixels are the canvas's own pixels.
class WebCanvas : public app::Canvas, public app::TextMeasure {
  public:
    void Replay(const app::DisplayList& list, const app::CanvasView& view) override;
    std::optional<Size> Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                bool centred) override;

    // The canvas's size in pixels, as the page last set it to fill the viewport.
    static void OutputSize(int& width, int& height);

  private:
    void FillPolygon(const std::vector<engine::Vector2>& points, engine::Color color,
                     const app::CanvasView& view);
    void FillRect(const engine::RectTransform::Rect& r, float radius, engine::Color color,
                  const app::CanvasView& view);
    void DrawText(const app::DrawOp& op, const app::CanvasView& view);

    std::vector<float> coordinates;
};

}  // namespace web
