// The processor's answers for popcnt and pdep, read once at start.
#include "rules/CardMasks.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace varnok::mask::detail {

#if defined(__x86_64__)
const bool HAS_POPCNT = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
const bool HAS_FAST_PDEP = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2")) return false;
    // AMD's families before 0x19 (Zen 3) decode pdep into microcode.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(0, &eax, &ebx, &ecx, &edx);
    const bool amd = ebx == 0x68747541;  // "Auth" of "AuthenticAMD"
    if (!amd) return true;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    return family >= 0x19;
}();
#else
const bool HAS_POPCNT = false;
const bool HAS_FAST_PDEP = false;
#endif

}  // namespace varnok::mask::detail
