#pragma once
// The platform library is built with hidden visibility: only what is marked
// PLAT_API is exported from libatlas_platform.so. Mark every class and free
// function a public header declares; a program that calls an unmarked one
// fails to link with "undefined reference to plat::...".
#if defined(__GNUC__)
#define PLAT_API __attribute__((visibility("default")))
#else
#define PLAT_API
#endif
