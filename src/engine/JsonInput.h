#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The one way the system reads JSON from outside (configuration, device profiles,
// preference records, save-store values): text nested deeper than MAX_DEPTH arrays and
// objects is refused before it is parsed, because deep documents exhaust the stack of
// the code that walks, copies or prints them. The refusal is the JSON library's own parse
// error, so every reader reports it the way it reports any malformed text.
class JsonInput {
  public:
    static constexpr int MAX_DEPTH = 64;

    // Byte offset of the bracket that opens the first level deeper than `limit`, counting
    // only brackets outside strings; none when the text stays within it. Malformed text
    // is not judged here: its parse fails on its own.
    static std::optional<size_t> FindTooDeep(std::string_view text, int limit = MAX_DEPTH);

    // `callback` sees each parse event, as the library's parser callback does.
    template <class Json = nlohmann::json>
    static Json Parse(std::string_view text, typename Json::parser_callback_t callback = nullptr) {
        if (const auto at = FindTooDeep(text))
            throw Json::parse_error::create(101, *at + 1, TooDeepMessage(), nullptr);
        return Json::parse(text.begin(), text.end(), std::move(callback));
    }

  private:
    static std::string TooDeepMessage();
};

}  // namespace engine
