// The web service's form and JSON readers: a refusal says why, and what is read writes back
// to the same fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok::web;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    Form form;
    const ReadResult formRead = ReadForm(text, form);
    if (!formRead.ok && formRead.error.empty()) std::abort();
    if (formRead.ok) {
        std::string again;
        for (const auto& [name, value] : form.fields) {
            if (!again.empty()) again += '&';
            again += FormEncode(name) + "=" + FormEncode(value);
        }
        Form second;
        if (!ReadForm(again, second, {again.size() + 1, 32, 64 * 3, 4096 * 3}).ok || second.fields != form.fields) std::abort();
    }

    const JsonLimits limits{4096, 8, 256, 512};
    nlohmann::json value;
    const ReadResult jsonRead = ReadJson(text, value, limits);
    if (!jsonRead.ok && jsonRead.error.empty()) std::abort();
    if (jsonRead.ok) {
        nlohmann::json second;
        const std::string dumped = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!ReadJson(dumped, second, {dumped.size() + 1, 8, 256 + 1, 4096}).ok) std::abort();
    }
    (void)IntegerField(text, -1000, 1000);
    return 0;
}
