#pragma once
// SELFDOC_EMBEDDED_FILE(name, section, file): a file that the build writes, taken into the
// program by the assembler, so that no step of the build has to turn it into C++ first. Its
// bytes lie in `section` (each kind of file has its own, so that the link lays it out apart
// from the code and constants `view` touches) between the hidden symbols nameStart and
// nameEnd, declared here for C++.

#include <cstdint>

#define SELFDOC_EMBEDDED_FILE(name, section, file) \
    __asm__(".section " section                    \
            ",\"a\"\n"                             \
            ".balign 16\n"                         \
            ".globl " #name                        \
            "Start\n"                              \
            ".hidden " #name "Start\n" #name       \
            "Start:\n"                             \
            ".incbin \"" file                      \
            "\"\n"                                 \
            ".globl " #name                        \
            "End\n"                                \
            ".hidden " #name "End\n" #name         \
            "End:\n"                               \
            ".previous\n");                        \
    extern "C" const std::uint8_t name##Start[];   \
    extern "C" const std::uint8_t name##End[]
