#pragma once
// Listener lists of the widgets (button clicks, value changes). They keep two
// kinds of listeners apart, as an editor-bound event does:
//   persistent calls, bound in the template:
//     "onClick": [ {"target": "Path/In/Template", "method": "Name"},
//                  {"target": "", "component": "MenuHome", "method": "Play"} ]
//     (the method is called through Component::CallMethod on the first
//     component of the target that has it, or on the named component type);
//   code listeners, added with AddListener.
// Invoke runs the persistent calls first, then the code listeners (over a
// snapshot). RemoveAllListeners removes only the code listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/template.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;   // type name; empty: first component with the method
    std::string method;
    bool Invoke() const;
};

template <class... Args>
class UIEvent {
public:
    using Fn = std::function<void(Args...)>;

    EventToken AddListener(Fn fn) { return runtime_.Add(std::move(fn)); }
    // The listener is dropped once `owner` is destroyed.
    EventToken AddListener(const Object* owner, Fn fn) { return runtime_.Add(owner, std::move(fn)); }
    bool RemoveListener(EventToken token) { return runtime_.Remove(token); }
    void RemoveAllListeners() { runtime_.Clear(); }
    size_t ListenerCount() const { return runtime_.Count(); }

    int GetPersistentEventCount() const { return static_cast<int>(persistent.size()); }
    std::string GetPersistentMethodName(int i) const {
        return i >= 0 && i < GetPersistentEventCount() ? persistent[i].method : std::string();
    }

    void Invoke(Args... args) {
        auto calls = persistent;
        for (auto& c : calls) c.Invoke();
        runtime_.Raise(args...);
    }

    std::vector<PersistentCall> persistent;

private:
    Event<Args...> runtime_;
};

namespace detail {
void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& v, LoadContext& ctx);
Json WritePersistentCalls(const std::vector<PersistentCall>& calls);
}

template <class... Args>
struct FieldCodec<UIEvent<Args...>> {
    static constexpr const char* kName = "event";
    static void Read(UIEvent<Args...>& o, const Json& v, LoadContext& ctx) { detail::ReadPersistentCalls(o.persistent, v, ctx); }
    static Json Write(const UIEvent<Args...>& e) { return detail::WritePersistentCalls(e.persistent); }
};

} // namespace engine
