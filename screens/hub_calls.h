#pragma once
// Calls into kit managers that live on the hub by their registered type and
// method name, so a screen can use a manager that a build may not carry.
#include <string>

namespace engine { class Object; }

namespace screens {

// Calls `method` on the hub's component of type `manager`. A missing hub,
// manager or method is logged once per hub and name pair (or not at all when
// `quietWhenMissing`); returns whether the call was made.
bool CallHubManager(const std::string& manager, const std::string& method, bool quietWhenMissing = false);

// A text that code writes into a label, in the current language (the key
// itself without a language manager or a translation).
std::string Translate(const std::string& key, const engine::Object* debugObject = nullptr);

} // namespace screens
