#pragma once
// ThreadSanitizer cannot see inside Qt's libraries (not instrumented, futex-based locks):
// - a hand-off through Qt (an event posted to the main thread) is marked by the
//   releasing side and taken by the acquiring side;
// - while a thread is inside Qt's own cross-thread machinery (posting a call to the main
//   thread, ending a QThread), its memory accesses are not recorded, so Qt's internal
//   bookkeeping is not reported as ours. Synchronisation is still recorded.
// Nothing in other builds.

// PORTAVO_THREAD_SANITIZER: set in a ThreadSanitizer build. GCC names the sanitizer
// with a macro, clang with a feature test.
#if defined(__SANITIZE_THREAD__)
#define PORTAVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PORTAVO_THREAD_SANITIZER 1
#endif
#endif

#if defined(PORTAVO_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#define PORTAVO_TSAN_ACQUIRE(p) __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(p)))
#define PORTAVO_TSAN_RELEASE(p) __tsan_release(const_cast<void*>(static_cast<const volatile void*>(p)))
#define PORTAVO_TSAN_IGNORE_BEGIN() __tsan_ignore_thread_begin()
#define PORTAVO_TSAN_IGNORE_END() __tsan_ignore_thread_end()
#else
#define PORTAVO_TSAN_ACQUIRE(p) ((void)0)
#define PORTAVO_TSAN_RELEASE(p) ((void)0)
#define PORTAVO_TSAN_IGNORE_BEGIN() ((void)0)
#define PORTAVO_TSAN_IGNORE_END() ((void)0)
#endif
