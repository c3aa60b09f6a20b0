#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell {

// `policy` with `sources` appended to the sources of `directive`, the rest of the text
// unchanged. A directive the policy lacks is added with the sources of default-src (which
// it used to fall back to) in front; without default-src either, nothing restricted that
// kind of content, and the policy is returned unchanged.
std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               std::span<const std::string_view> sources);

// A nonce safe to place in a policy and an attribute: base64 characters only.
bool is_valid_policy_nonce(std::string_view nonce);

}  // namespace shell
