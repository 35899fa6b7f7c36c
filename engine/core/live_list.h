#pragma once
// Components that are live (enabled, active and created) keep themselves in a
// list of their class, added in OnEnable and removed in OnDisable, so that the
// systems that walk them never search the scene.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class LiveList {
public:
    static const std::vector<T*>& Items() { return Storage(); }
    static void Add(T* p) {
        auto& v = Storage();
        if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
    }
    static void Remove(T* p) {
        auto& v = Storage();
        v.erase(std::remove(v.begin(), v.end(), p), v.end());
        ++RemovalCount();
    }
    // Bumped by every Remove: a walk over a copy of Items() knows each entry
    // of its copy is still live while this has not moved.
    static uint64_t Removals() { return RemovalCount(); }

private:
    static std::vector<T*>& Storage() {
        static std::vector<T*> v;
        return v;
    }
    static uint64_t& RemovalCount() {
        static uint64_t n = 0;
        return n;
    }
};

} // namespace engine
