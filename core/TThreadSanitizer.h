#pragma once
// Hand-offs between threads that ThreadSanitizer cannot see, because they pass through
// Qt's own code (event posting, its futex-based locks): the releasing side marks the
// object, the acquiring side takes the mark. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define PORTAVO_TSAN_ACQUIRE(p) __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(p)))
#define PORTAVO_TSAN_RELEASE(p) __tsan_release(const_cast<void*>(static_cast<const volatile void*>(p)))
#else
#define PORTAVO_TSAN_ACQUIRE(p) ((void)0)
#define PORTAVO_TSAN_RELEASE(p) ((void)0)
#endif
