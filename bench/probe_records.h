#pragma once
// The demo site's probe lists: a JSON array of flat objects, read into fields as text.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using ProbeRecord = std::map<std::string, std::string>;

// Strings unescaped (\uXXXX kept as it stands), numbers and literals as written; nothing if malformed.
std::optional<std::vector<ProbeRecord>> ParseProbeList(std::string_view json);
std::optional<double> NumberField(const ProbeRecord& record, const std::string& name);

} // namespace bench
