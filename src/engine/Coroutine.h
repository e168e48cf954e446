#pragma once

// The standard coroutine names, wherever the standard library has them. libc++ 13 (the
// emscripten build's) has them only under std::experimental; clang then finds them through
// these using-declarations, and symmetric transfer needs -mtail-call there.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
