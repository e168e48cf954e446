#include "vaultkeep/DateTimeText.h"

#include <algorithm>

namespace vaultkeep {

namespace {

using namespace std::chrono;

// The time of day is added in seconds: std::chrono::minutes may be 32 bits (wasm32), too few
// for minutes since 1970 at year 9999.
constexpr DateTime At(sys_days day, int h, int mi, int s) {
    return DateTime{day + seconds{h * 3600LL + mi * 60LL + s}};
}

constexpr DateTime MAX_DATE_TIME = At(sys_days{year{9999} / December / 31}, 23, 59, 59);

// Fills from the right and pads with zeros: 7 at width 2 gives "07". The value must not be
// negative, the width must fit the 8-character buffer, and higher digits that do not fit are
// dropped.
void AppendDigits(std::string& out, int value, int width) {
    char buffer[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buffer[i] = static_cast<char>('0' + value % 10);
    out.append(buffer, width);
}

// The caller must ensure that pos + width lies within the text. On failure value may hold a
// partial number.
bool ReadDigits(std::string_view text, size_t pos, int width, int& value) {
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string DateTimeToText(DateTime time) {
    time = std::clamp(time, MIN_DATE_TIME, MAX_DATE_TIME);
    // Floor rounds down before 1970 as well: one second before the epoch gives day -1 and 86399
    // seconds, hence 23:59:59 on 12/31/1969.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    std::string out;
    out.reserve(19);
    AppendDigits(out, static_cast<int>(static_cast<unsigned>(date.month())), 2);
    out += '/';
    AppendDigits(out, static_cast<int>(static_cast<unsigned>(date.day())), 2);
    out += '/';
    AppendDigits(out, static_cast<int>(date.year()), 4);
    out += ' ';
    AppendDigits(out, static_cast<int>(clock.hours().count()), 2);
    out += ':';
    AppendDigits(out, static_cast<int>(clock.minutes().count()), 2);
    out += ':';
    AppendDigits(out, static_cast<int>(clock.seconds().count()), 2);
    return out;
}

bool DateTimeFromText(std::string_view text, DateTime& time) {
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return false;
    int mo, d, y, h, mi, s;
    if (!ReadDigits(text, 0, 2, mo) || !ReadDigits(text, 3, 2, d) || !ReadDigits(text, 6, 4, y) ||
        !ReadDigits(text, 11, 2, h) || !ReadDigits(text, 14, 2, mi) || !ReadDigits(text, 17, 2, s))
        return false;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    if (y < 1 || !date.ok() || h > 23 || mi > 59 || s > 59)
        return false;
    time = At(sys_days{date}, h, mi, s);
    return true;
}

}  // namespace vaultkeep
