#pragma once
// Just enough JSON output for the probes and the API: one flat object at a time.

#include <string>
#include <string_view>

std::string JsonQuote(std::string_view text);

class JsonObject {
public:
    JsonObject& Add(std::string_view name, std::string_view value);
    JsonObject& Add(std::string_view name, const char* value) { return Add(name, std::string_view(value)); }
    JsonObject& Add(std::string_view name, bool value);
    JsonObject& Add(std::string_view name, double value);
    JsonObject& AddRaw(std::string_view name, std::string_view json);
    std::string Text() const { return text + "}"; }

private:
    void Key(std::string_view name);
    std::string text = "{";
};
