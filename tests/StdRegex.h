#pragma once

// <regex> for tests. g++ 12 with the sanitizers warns that std::regex's own automaton code
// may read an uninitialised std::function; the warning is about the library, not our code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
