/*
 * Gives typed access to the analytics service's remote configuration and passes its ready and
 * updated signals on to listeners. Each typed lookup first zeroes the caller's result, then hands
 * Lookup a converter; Lookup gets the text through FetchValue and logs a text the converter
 * refuses. Start subscribes to updates and notes whether the values are already there, and Update
 * polls until they are. Lookups ask the service itself for readiness, not the member flag that
 * Update keeps.
 */
#include "sdk/analytics/BrevaltRemoteConfigsManager.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/CharConv.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/analytics/AnalyticsService.h"

namespace Brevalt::SDK {

BrevaltRemoteConfigsManager* BrevaltRemoteConfigsManager::Instance = nullptr;

namespace {

// Kind names as the configuration's other readers know them.
std::string KindName(const std::type_info& kind) {
    struct Named {
        const std::type_info& type;
        const char* name;
    };
    // Kinds beyond the four readable ones are listed because the header's template passes on
    // whatever type the caller asked for, and its name ends up in the error line.
    static const Named NAMES[] = {
        {typeid(int32_t), "Int32"},      {typeid(float), "Single"},
        {typeid(std::string), "String"}, {typeid(bool), "Boolean"},
        {typeid(double), "Double"},      {typeid(int64_t), "Int64"},
        {typeid(uint32_t), "UInt32"},    {typeid(uint64_t), "UInt64"},
        {typeid(int16_t), "Int16"},      {typeid(uint16_t), "UInt16"},
        {typeid(int8_t), "SByte"},       {typeid(uint8_t), "Byte"},
        {typeid(char), "Char"},          {typeid(long double), "Decimal"},
    };
    for (const auto& n : NAMES)
        if (n.type == kind)
            return n.name;
    // __cxa_demangle allocates its result with malloc, so it is copied into a string and then
    // freed. If it fails, the raw name is used, and freeing null does nothing.
    int status = 0;
    char* demangled = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : kind.name();
    std::free(demangled);
    return name;
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign and decimal digits, blanks around; nothing else.
std::optional<int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign itself but no plus, and nothing else before the digits.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // After a plus the next character must be a digit, so +-5 is refused; for -5 the second
    // character is checked.
    const size_t firstDigit = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= firstDigit || !IsDigit(text[firstDigit]))
        return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Optional sign, digits with group separators, a decimal point and an exponent, blanks
// around; or the infinity and not-a-number words.
std::optional<float> ParseSingle(std::string_view text) {
    text = Trim(text);
    if (text == "NaN")
        return std::nanf("");
    if (text == "Infinity" || text == "+Infinity" || text == "-Infinity")
        return text.front() == '-' ? -INFINITY : INFINITY;
    // std::from_chars accepts neither a leading plus nor group commas, so a copy without them is
    // built: +1,234.5 becomes 1234.5.
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    // A comma is dropped anywhere after the first digit; group sizes are not checked.
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == ',' && digits)); ++i) {
        if (text[i] != ',') {
            plain += text[i];
            digits = true;
        }
    }
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            plain += text[i];
            digits = true;
        }
    }
    // Refuses a lone sign or point, while .5 and 5. both pass because one side of the point has a
    // digit.
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        if (i == text.size() || !IsDigit(text[i]))
            return std::nullopt;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            plain += text[i];
    }
    if (i != text.size())
        return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Text of the right shape still fails here when it is outside the range of a float, such as
    // 1e50.
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

// Only a is lowered, and only its ASCII letters, so b must be given in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] - 'A' + 'a' : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

std::optional<bool> ParseBoolean(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoringCase(text, "true"))
        return true;
    if (EqualsIgnoringCase(text, "false"))
        return false;
    return std::nullopt;
}

// The error line of a lookup, written straight to the engine's log.
void LogLookupError(const std::string& key, const std::string& message) {
    engine::Log::Error("BrevaltSDK Error fetching remote config value for key: " + key +
                       ". Exception: " + message);
}

// Sets result when parse reads the text; says whether it did.
template <class T>
bool Assign(std::optional<T> parsed, T& result) {
    // On failure result keeps the zero value stored before the lookup.
    if (parsed)
        result = *parsed;
    return parsed.has_value();
}

}  // namespace

void BrevaltRemoteConfigsManager::Awake() {
    // A later copy destroys its own object and returns before it can replace Instance or be kept
    // across scene loads.
    if (Instance && Instance != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void BrevaltRemoteConfigsManager::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the instance still in use.
    if (Instance == this)
        Instance = nullptr;
}

void BrevaltRemoteConfigsManager::Start() {
    auto& analytics = services::AnalyticsService::Current();
    remoteConfigsUpdated =
        analytics.onRemoteConfigsUpdated.Subscribe([this] { OnRemoteConfigsUpdatedHandler(); });
    // Values already there at this point count as announced, so Update does not raise
    // OnRemoteConfigReady for them.
    isRemoteConfigsReady = analytics.IsRemoteConfigsReady();
}

void BrevaltRemoteConfigsManager::Update() {
    if (isRemoteConfigsReady || !services::AnalyticsService::Current().IsRemoteConfigsReady())
        return;
    // Set even when nobody listens and not reset afterwards, so a listener added after this frame
    // is not called and has to ask IsRemoteConfigsReady instead.
    isRemoteConfigsReady = true;
    if (!OnRemoteConfigReady.Empty())
        OnRemoteConfigReady.Invoke();
}

void BrevaltRemoteConfigsManager::OnRemoteConfigsUpdatedHandler() {
    if (!OnRemoteConfigsUpdated.Empty())
        OnRemoteConfigsUpdated.Invoke();
    engine::Log::Info("BrevaltSDK Statlume Remote configs updated.");
}

bool BrevaltRemoteConfigsManager::IsRemoteConfigsReady() const {
    return services::AnalyticsService::Current().IsRemoteConfigsReady();
}

std::optional<std::string> BrevaltRemoteConfigsManager::FetchValue(const std::string& key) const {
    auto& analytics = services::AnalyticsService::Current();
    // Values that have not arrived yet are an ordinary outcome, so nothing is logged.
    if (!analytics.IsRemoteConfigsReady())
        return std::nullopt;
    // The analytics service is outside code: whatever it throws is reported as the lookup's
    // failure instead of escaping into the caller.
    try {
        return analytics.GetRemoteConfigsValueAsString(key);
    } catch (const std::exception& e) {
        LogLookupError(key, e.what());
        return std::nullopt;
    }
}

// A missing value returns false without a further log line, since FetchValue has already logged
// any exception it caught. A refused value logs the same words whether the text is malformed or
// the kind is unsupported: abc read as an int32_t gives "Unsupported type: Int32".
bool BrevaltRemoteConfigsManager::Lookup(
    const std::string& key, const std::type_info& kind,
    const std::function<bool(const std::string&)>& convert) const {
    const auto value = FetchValue(key);
    if (!value)
        return false;
    if (convert(*value))
        return true;
    LogLookupError(key, "Unsupported type: " + KindName(kind));
    return false;
}

bool BrevaltRemoteConfigsManager::TryGetRemoteConfigValue(const std::string& key,
                                                          int32_t& result) const {
    // A default stored in result beforehand is lost here, so callers apply theirs after a false
    // return. The return value is also what tells a configured 0 from a missing one.
    result = 0;
    return Lookup(key, typeid(int32_t),
                  [&result](const std::string& text) { return Assign(ParseInt32(text), result); });
}

bool BrevaltRemoteConfigsManager::TryGetRemoteConfigValue(const std::string& key,
                                                          float& result) const {
    result = 0;
    return Lookup(key, typeid(float),
                  [&result](const std::string& text) { return Assign(ParseSingle(text), result); });
}

bool BrevaltRemoteConfigsManager::TryGetRemoteConfigValue(const std::string& key,
                                                          std::string& result) const {
    result.clear();
    // The text is handed over untrimmed and this converter accepts whatever it gets, so no
    // unsupported-type line is logged for texts.
    return Lookup(key, typeid(std::string), [&result](const std::string& text) {
        result = text;
        return true;
    });
}

bool BrevaltRemoteConfigsManager::TryGetRemoteConfigValue(const std::string& key,
                                                          bool& result) const {
    result = false;
    // Only the words true and false are read, in upper or lower case; a value of 1 makes the
    // lookup fail with an error line.
    return Lookup(key, typeid(bool), [&result](const std::string& text) {
        return Assign(ParseBoolean(text), result);
    });
}

}  // namespace Brevalt::SDK
