#pragma once

#include <SDL.h>

#include "app/sdl/CanvasView.h"
#include "app/sdl/DisplayList.h"
#include "app/sdl/TextCache.h"

namespace app {

// Renders display lists with an SDL renderer: polygons and rounded rectangles as filled
// triangles, texts through the text cache, everything clipped to the canvas's area of the
// window and blended by its colour's alpha. Texts are drawn at their op's size, never
// wrapped: FitTexts makes them fit first.
class SdlCanvas {
  public:
    // Throws WindowError when a font cannot be opened.
    SdlCanvas(SDL_Renderer* renderer, FontFiles fonts);

    // Shrinks the list's texts to their boxes at this view's scale (see TextFitter).
    void FitTexts(DisplayList& list, const CanvasView& view);
    // Clears the window (bars black) and draws the list.
    void Render(const DisplayList& list, const CanvasView& view);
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
