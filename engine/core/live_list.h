#pragma once
// Components that are live (enabled, active and created) keep themselves in a
// list of their class, added in OnEnable and removed in OnDisable, so that the
// systems that walk them never search the scene.
//
// Add and Remove cost the same however long the list is (scenes switch
// hundreds of them on and off at once): each entry's place is kept in a map,
// and a removal leaves a gap that the next Items() closes, keeping the order
// in which they were added. While a caller walks the vector Items() gave,
// an entry removed meanwhile reads as null there and the others keep their
// places; one added meanwhile goes at the end (unless gaps outnumber the
// entries: an Add then closes them, so a list nobody walks stays small).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

template <class T>
class LiveList {
public:
    static const std::vector<T*>& Items() {
        State& s = Get();
        if (s.gaps) Close(s);
        return s.items;
    }
    static void Add(T* p) {
        State& s = Get();
        if (!p || s.index.count(p)) return;
        if (s.gaps > 32 && s.gaps * 2 > s.items.size()) Close(s);
        s.index.emplace(p, s.items.size());
        s.items.push_back(p);
    }
    static void Remove(T* p) {
        State& s = Get();
        ++s.removals;
        auto it = s.index.find(p);
        if (it == s.index.end()) return;
        s.items[it->second] = nullptr;
        s.index.erase(it);
        ++s.gaps;
    }
    static bool Contains(const T* p) {
        State& s = Get();
        return s.index.count(const_cast<T*>(p)) != 0;
    }
    static size_t Size() { return Get().index.size(); }
    // Bumped by every Remove: a walk over a copy of Items() knows each entry
    // of its copy is still live while this has not moved.
    static uint64_t Removals() { return Get().removals; }

private:
    struct State {
        std::vector<T*> items;
        std::unordered_map<T*, size_t> index;
        size_t gaps = 0;
        uint64_t removals = 0;
    };
    static State& Get() {
        static State s;
        return s;
    }
    static void Close(State& s) {
        size_t out = 0;
        for (size_t i = 0; i < s.items.size(); ++i) {
            T* p = s.items[i];
            if (!p) continue;
            if (out != i) {
                s.items[out] = p;
                s.index[p] = out;
            }
            ++out;
        }
        s.items.resize(out);
        s.gaps = 0;
    }
};

} // namespace engine
