#pragma once

#include <SDL.h>

#include "app/present/CanvasView.h"
#include "app/present/DisplayList.h"
#include "app/present/FrontEnd.h"
#include "app/sdl/TextCache.h"

namespace app {

// The desktop's canvas and text measure: display lists replayed with an SDL renderer
// (polygons and rounded rectangles as filled triangles, texts through the text cache,
// everything clipped to the canvas's area of the window and blended by its colour's alpha),
// texts measured with the same fonts and cache they are drawn with.
class SdlCanvas : public Canvas, public TextMeasure {
  public:
    // Throws WindowError when a font cannot be opened.
    SdlCanvas(SDL_Renderer* renderer, FontFiles fonts);

    std::optional<Size> Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                bool centred) override;
    void Replay(const DisplayList& list, const CanvasView& view) override;
    TextCache& texts() { return textCache; }

  private:
    void FillPolygon(const std::vector<engine::Vector2>& canvasPoints, engine::Color color,
                     const CanvasView& view);
    void FillRect(const engine::RectTransform::Rect& r, float radius, engine::Color color,
                  const CanvasView& view);
    void DrawText(const DrawOp& op, const CanvasView& view);

    SDL_Renderer* renderer;
    TextCache textCache;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

}  // namespace app
