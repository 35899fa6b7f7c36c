#pragma once
// Managers of the layer beside this one (the ads) sit on the same hub; the
// settings reach them by their registered names only: a method, or a field
// read and written as its template value.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace settings {

// The first component on the hub object (or below it) of the named type; none without a hub.
engine::Component* HubComponent(const std::string& typeName);
// Runs a registered method; false when there is no such component or method.
bool CallOnHub(const std::string& typeName, const std::string& method);
// A registered field as its template value; null when missing.
engine::Json HubField(const std::string& typeName, const std::string& field);
// Writes a registered field from a template value; false when missing or refused.
bool SetHubField(const std::string& typeName, const std::string& field, const engine::Json& value);

} // namespace settings
