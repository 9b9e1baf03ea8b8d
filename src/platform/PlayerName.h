// One cleaning for every name that enters, wherever from (the stored preferences, a setting on
// the command line, a device at the table, a message): a name is shown in labels and printed on
// terminals, where a control character or a direction override would change what is shown.
#pragma once

#include <string>
#include <string_view>

namespace varnok {

// `name` without control characters (U+0000–U+001F, U+007F–U+009F), direction embeddings,
// overrides and isolates (U+202A–U+202E, U+2066–U+2069) and bytes that are not UTF-8.
std::string CleanName(std::string_view name);

}  // namespace varnok
