#pragma once
// Which sanitizer the tests are built with. Both define malloc and operator new themselves: the thread
// sanitizer's runtime leaves no room for tests that replace operator new to make allocations fail, and
// neither keeps the C library's heap settings.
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

#if defined(__SANITIZE_ADDRESS__)
#define TESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TESK_ADDRESS_SANITIZER
#define TESK_ADDRESS_SANITIZER 0
#endif
