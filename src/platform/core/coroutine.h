#pragma once
// The standard coroutine names routines use. A libc++ that still ships them
// only as <experimental/coroutine> (the web toolchain's) gets them brought
// into std here, so routine code reads the same on every target.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
