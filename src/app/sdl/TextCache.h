#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "app/window/FontLocator.h"

namespace app {

// Rendered texts as white textures (tinted when drawn), kept while they are used, and the
// fonts they are rendered with, one per face and pixel size. Call EndFrame() once a frame:
// a text not drawn for a while is let go, so changing texts (timers, money) do not pile
// up. Owns its fonts and textures; the renderer must outlive it.
class TextCache {
  public:
    // Throws WindowError when a font file cannot be opened.
    TextCache(SDL_Renderer* renderer, FontFiles files);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // wrapWidth 0 breaks lines only at newlines. Null when the text cannot be rendered.
    const Texture* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                       bool centred);
    void EndFrame();
    size_t size() const { return textures.size(); }

  private:
    TTF_Font* Font(bool bold, int pixelSize);

    struct Entry {
        Texture texture;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer;
    FontFiles files;
    std::map<std::tuple<bool, int>, TTF_Font*> fonts;
    std::unordered_map<std::string, Entry> textures;
    uint64_t frame = 0;
};

}  // namespace app
