// Feeds arbitrary text to the preferences reader, as if it were a stored preferences file.
//
// Besides not crashing: a refusal says why; every key of the table reads inside its range or as
// one of its choices; what was read writes out and reads back as the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace {

using namespace varnok;

void Fail(const char* what, std::string_view key) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(key.size()), key.data());
    std::abort();
}

void CheckTypedReads(const Preferences& prefs) {
    for (const PreferenceKey& key : AllPreferenceKeys()) {
        std::visit(
            [&](const auto* k) {
                using K = std::remove_cvref_t<decltype(*k)>;
                if constexpr (std::is_same_v<K, IntKey>) {
                    const int v = prefs.Get(*k);
                    if (v < k->min || v > k->max) Fail("int read outside its range", k->name);
                } else if constexpr (std::is_same_v<K, FloatKey>) {
                    const float v = prefs.Get(*k);
                    if (!std::isfinite(v) || v < k->min || v > k->max)
                        Fail("float read outside its range", k->name);
                } else if constexpr (std::is_same_v<K, SwitchKey>) {
                    (void)prefs.Get(*k);
                } else {
                    // A localised default is given as one character, which fits every limit.
                    const bool localised = !k->defaultTextKey.empty();
                    const std::string v = localised ? prefs.Get(*k, "D") : prefs.Get(*k);
                    if (CharacterCount(v) > k->maxLength) Fail("text read longer than its limit", k->name);
                    if (!k->choices.empty() && !(localised && v == "D")) {
                        bool known = false;
                        for (std::string_view choice : k->choices) known = known || choice == v;
                        if (!known) Fail("text read that is none of its choices", k->name);
                    }
                }
            },
            key);
        (void)prefs.ValueText(key, "D");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<std::string> skipped;
    const auto values = Preferences::ParseJson(text, &error, &skipped);
    if (!values) {
        if (error.empty()) std::abort();  // a refusal must say why
        return 0;
    }
    Preferences prefs;
    for (const auto& [key, value] : *values) {
        if (const auto* s = std::get_if<std::string>(&value))
            prefs.SetString(key, *s);
        else if (const auto* i = std::get_if<int>(&value))
            prefs.SetInt(key, *i);
        else
            prefs.SetFloat(key, std::get<float>(value));
    }
    CheckTypedReads(prefs);
    std::string againError;
    const auto again = Preferences::ParseJson(prefs.ToJson(), &againError);
    if (!again) Fail("written preferences do not read back", againError);
    if (*again != *values) Fail("written preferences read back changed", "");
    return 0;
}
