#pragma once
// PORTAVO_LEAK_CHECK: set where LeakSanitizer checks the program at exit (the
// AddressSanitizer build). GCC names the sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define PORTAVO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PORTAVO_LEAK_CHECK 1
#endif
#endif
