#pragma once

// <charconv> with its floating-point overloads on every standard library. libc++ 13 (the
// emscripten build's) has only the integer ones; there the float and double overloads the
// system calls are declared here and built on the C library's correctly rounded printf and
// strtod. Include this instead of <charconv>.
#include <charconv>

namespace engine::detail {

// The portable implementation, compiled on every target so that it is tested against the
// native library. Formats: plain shortest (fmt = general), scientific shortest, fixed with a
// precision (precision >= 0 and fmt = fixed).
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format fmt,
                             int precision = -1);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format fmt,
                             int precision = -1);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

}  // namespace engine::detail

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define MINTPRESS_FLOAT_CHARCONV_SHIM 1
_LIBCPP_BEGIN_NAMESPACE_STD
to_chars_result to_chars(char* first, char* last, double value);
to_chars_result to_chars(char* first, char* last, float value);
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt);
to_chars_result to_chars(char* first, char* last, float value, chars_format fmt);
to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision);
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format fmt = chars_format::general);
from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format fmt = chars_format::general);
_LIBCPP_END_NAMESPACE_STD
#endif
