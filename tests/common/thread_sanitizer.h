#pragma once
// Whether the tests are built with the thread sanitizer, whose runtime defines operator new and delete itself:
// the tests that replace them to make allocations fail are left out there.
#if defined(__SANITIZE_THREAD__)
#define TESK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESK_THREAD_SANITIZER 1
#endif
#endif
#ifndef TESK_THREAD_SANITIZER
#define TESK_THREAD_SANITIZER 0
#endif
