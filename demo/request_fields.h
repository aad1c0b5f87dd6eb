#pragma once
// The named values a page sent: query parameters, a form body, or a flat JSON object body.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

using RequestFields = std::map<std::string, std::string>;

// Strings, numbers and true/false/null of one flat JSON object, each as text; nothing if it is not one.
std::optional<RequestFields> ParseFlatJsonObject(std::string_view json);

// Body fields win over query fields of the same name.
RequestFields FieldsOf(const httplib::Request& request);
