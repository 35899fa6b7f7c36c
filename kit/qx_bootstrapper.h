#pragma once
// Start-up hook of the kit: the set-up order table and the hub, both before
// the first scene loads.
#include <string>
#include <utility>
#include <vector>

class QXBootstrapper {
public:
    // Set-up order of every class that does not use the default 0.
    static const std::vector<std::pair<std::string, int>>& ExecutionOrder();
    static void ApplyExecutionOrder();
    // Creates the hub from the template "QXManager" unless a hub exists, and
    // keeps it across scene loads.
    static void ExecuteQXManager();
};
