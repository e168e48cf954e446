/*
 * Renders texts to white textures and keeps them, with their fonts, for later frames. Get looks a
 * text up by a key made of all its arguments, renders it on a miss, and stamps it with the current
 * frame. EndFrame advances that count and destroys textures unused for too long, while fonts stay
 * open until the destructor.
 */
#include "app/sdl/TextCache.h"

#include <algorithm>

#include "app/window/WindowError.h"

namespace app {

namespace {
constexpr uint64_t FRAMES_KEPT_UNUSED = 120;
constexpr int MAX_PIXEL_SIZE = 400;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontFiles files)
    : renderer(renderer), files(std::move(files)) {
    // Opens both faces once, so a missing font fails at construction and not at the first text.
    for (bool bold : {false, true})
        if (!Font(bold, 24))
            throw WindowError("cannot open the font " +
                              (bold ? this->files.bold : this->files.regular).string() + ": " +
                              TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [key, entry] : textures)
        SDL_DestroyTexture(entry.texture.texture);
    for (auto& [key, font] : fonts)
        TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    const auto key = std::make_tuple(bold, pixelSize);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? files.bold : files.regular).c_str(), pixelSize);
    // A failed open is not stored, so the next call tries again.
    if (font)
        fonts[key] = font;
    return font;
}

const TextCache::Texture* TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                         int wrapWidth, bool centred) {
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    wrapWidth = std::max(0, wrapWidth);
    std::string key = text;
    // Keeps text and settings apart: without it "A1" at size 20 and "A" at size 120 would both
    // begin "A120".
    key += '\0';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) +
           (centred ? "c" : "l");
    if (auto it = textures.find(key); it != textures.end()) {
        it->second.lastUsed = frame;
        return &it->second.texture;
    }
    TTF_Font* font = Font(bold, pixelSize);
    if (!font)
        return nullptr;
    // The alignment is a state of the font, which other texts share, so it is set before each
    // rendering.
    TTF_SetFontWrappedAlign(font, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    if (!surface)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    Entry entry{{texture, surface->w, surface->h}, frame};
    SDL_FreeSurface(surface);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Map nodes do not move when others are added, so the pointer holds until EndFrame drops this
    // entry.
    return &textures.emplace(std::move(key), entry).first->second.texture;
}

void TextCache::EndFrame() {
    ++frame;
    for (auto it = textures.begin(); it != textures.end();) {
        // A text last used in frame 10 survives frame 130 and goes in 131.
        if (frame - it->second.lastUsed > FRAMES_KEPT_UNUSED) {
            SDL_DestroyTexture(it->second.texture.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace app
