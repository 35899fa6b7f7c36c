/*
 * Holds each listener as a shared entry, owned by the list and by the snapshot of any Raise in
 * progress. Removal marks the entry as well as erasing it, so a running Raise sees it through its
 * snapshot. Listeners may therefore add, remove or clear while being called.
 */
#pragma once
// Listener lists: synchronous, in the order added, raised over a snapshot,
// removable by token; listeners bound to an owner are dropped once it is gone.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

using EventToken = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    EventToken Add(Fn fn) { return AddImpl(std::move(fn), {}, false); }
    // The listener lives as long as `owner` (a component or object).
    EventToken Add(const Object* owner, Fn fn) {
        // A null owner gives an unbound listener, which stays until Remove or Clear.
        return AddImpl(std::move(fn), owner ? std::weak_ptr<LifeToken>(owner->Life()) : std::weak_ptr<LifeToken>(), owner != nullptr);
    }
    bool Remove(EventToken token) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->token == token; });
        if (it == entries_.end()) return false;
        (*it)->removed = true;
        entries_.erase(it);
        return true;
    }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }
    size_t Count() const {
        return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->Live(); });
    }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        if (entries_.empty()) return;
        // A listener added during the raise is not in this copy and first runs on the next one.
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!e->removed && e->Live()) e->fn(args...);
        }
        // Entries whose owner has gone are erased only here; until then Count skips them through
        // Live.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->Live(); }), entries_.end());
    }

private:
    struct Entry {
        EventToken token;
        Fn fn;
        std::weak_ptr<LifeToken> owner;
        // Tells a listener that never had an owner from one whose owner is gone, since both have a
        // weak pointer that locks to null.
        bool owned = false;
        bool removed = false;
        bool Live() const {
            if (removed) return false;
            if (!owned) return true;
            auto l = owner.lock();
            // A token still held elsewhere but no longer alive also counts as gone.
            return l && l->alive;
        }
    };
    EventToken AddImpl(Fn fn, std::weak_ptr<LifeToken> owner, bool owned) {
        auto e = std::make_shared<Entry>();
        e->token = nextToken_++;
        e->fn = std::move(fn);
        e->owner = std::move(owner);
        e->owned = owned;
        entries_.push_back(e);
        return e->token;
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    EventToken nextToken_ = 1;
};

} // namespace engine
