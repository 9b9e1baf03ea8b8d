#include "app/tool/Subcommands.h"

namespace varnok::tool {
namespace {
std::vector<Subcommand>& List() {
    static std::vector<Subcommand> list;
    return list;
}
}  // namespace

bool RegisterSubcommand(Subcommand subcommand) {
    List().push_back(std::move(subcommand));
    return true;
}
const std::vector<Subcommand>& Subcommands() { return List(); }

}  // namespace varnok::tool
