#pragma once
// Components that are live (enabled, active and created) keep themselves in a
// list the renderer walks, instead of the renderer searching the scene.
#include <algorithm>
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
    }

private:
    static std::vector<T*>& Storage() {
        static std::vector<T*> v;
        return v;
    }
};

} // namespace engine
