#pragma once
// A game component with raw preference accessors: keys used exactly as given,
// with no prefix or version (contrast ADataManager).
#include <string>

#include "engine/prefs/prefs.h"
#include "game/qx_behaviour.h"

class Module : public QXBehaviour {
public:
    Module() = default;

protected:
    static int GetInt(const std::string& name, int def) { return engine::Prefs::GetInt(name, def); }
    static void SetInt(const std::string& name, int value) { engine::Prefs::SetInt(name, value); }
    static float GetFloat(const std::string& name, float def) { return engine::Prefs::GetFloat(name, def); }
    static void SetFloat(const std::string& name, float value) { engine::Prefs::SetFloat(name, value); }
    static std::string GetString(const std::string& name, const std::string& def) { return engine::Prefs::GetString(name, def); }
    static void SetString(const std::string& name, const std::string& value) { engine::Prefs::SetString(name, value); }
};
