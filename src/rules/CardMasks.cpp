// The processor's popcnt answer, read once at start.
#include "rules/CardMasks.h"

namespace varnok::mask::detail {

#if defined(__x86_64__)
const bool HAS_POPCNT = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#else
const bool HAS_POPCNT = false;
#endif

}  // namespace varnok::mask::detail
