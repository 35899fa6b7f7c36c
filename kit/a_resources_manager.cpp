/*
 * Supplies what the header's loading templates need besides the load itself: a log line that the
 * hub's configuration can switch off, and short names for map keys and messages.
 */
#include "kit/a_resources_manager.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "kit/qx_manager.h"

void AResourcesManager::DebugLog(const std::string& message) {
    // Without a hub or a configuration the message is dropped silently.
    QXManager* hub = QXManager::instance.Get();
    if (!hub || !hub->qxConfig) return;
    if (HasFlag(hub->qxConfig->activeLogs, QXLogCategories::TSResourceLoad))
        engine::Log::Info("[Tessaron - Ressource Loader] " + message);
}

void AResourcesManager::UnloadUnusedAssets() { engine::Resources::ClearCache(); }

std::string AResourcesManager::NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AResourcesManager::TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // The demangled text is copied here because its buffer comes from malloc and is freed next; if
    // demangling fails, the raw type name is used.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void AResourcesManager::ReportBadJson(const std::string& file) {
    engine::Log::Error("[Tessaron - Ressource Loader] [JSON]: " + file + " is not a readable record");
}
