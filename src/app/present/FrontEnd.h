#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/present/CanvasView.h"
#include "app/present/DisplayList.h"

namespace app {

// What a front end gives the presentation: a place to replay display lists, a measure for
// texts in its fonts, and a device for sound samples. Input goes the other way, into the
// GameScreen's pointer and key calls. All of them are used on the thread that steps the
// World.

// Measures texts as the front end will draw them.
class TextMeasure {
  public:
    struct Size {
        int width = 0, height = 0;  // output pixels
    };
    virtual ~TextMeasure() = default;
    // How large `text` comes out at `pixelSize` output pixels, its lines broken at newlines
    // and, when `wrapWidth` > 0, wrapped at that many pixels (lines centred or left aligned).
    // Nullopt when it cannot be drawn.
    virtual std::optional<Size> Measure(const std::string& text, int pixelSize, bool bold,
                                        int wrapWidth, bool centred) = 0;
};

// Draws display lists: every op in order, clipped to the view's area of the output, blended
// by its colour's alpha; texts at their op's size (already fitted), never wrapped again.
class Canvas {
  public:
    virtual ~Canvas() = default;
    // Clears the output (the bars black) and draws the list.
    virtual void Replay(const DisplayList& list, const CanvasView& view) = 0;
};

// Plays mono 16-bit sound samples, several at once.
class SamplePlayer {
  public:
    virtual ~SamplePlayer() = default;
    // Samples per second the sounds are made for; 0 when there is no device.
    virtual int sampleRate() const = 0;
    // Keeps `samples` as sound `id`, replacing what it held.
    virtual void Load(size_t id, const std::vector<int16_t>& samples) = 0;
    // Starts sound `id` once; false when it could not (no device, no free voice).
    virtual bool Play(size_t id) = 0;
};

}  // namespace app
