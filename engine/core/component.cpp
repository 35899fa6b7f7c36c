/*
 * Gives components access to their object, their registered type and timed calls. Timers and
 * enabling go through the world, reached by way of the owning object; without one, timer requests
 * do nothing. Calls by name look the method up in the registered type.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Needs an owning object, as does tag(); transform() and CompareTag() also work without one.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_ && gameObject_->tag == t; }

// In a world the change is left to the world; outside one only the flag is set.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    if (w) w->SetComponentEnabled(this, on);
    else enabled_ = on;
}

const ComponentType& Component::Type() const {
    if (!type_) {
        auto& reg = ComponentRegistry::Get();
        // Looked up on first use and then kept. During a base constructor typeid gives the base
        // class, so asking there would store the wrong type. An unregistered class gets the root
        // type.
        const ComponentType* t = reg.Find(std::type_index(typeid(*this)));
        const_cast<Component*>(this)->type_ = t ? t : &reg.Root();
    }
    return *type_;
}

const std::string& Component::TypeName() const { return Type().name; }

uint64_t Component::InvokeDelayed(double delay, std::function<void()> fn, bool unscaled) {
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    return w ? w->Schedule(this, delay, std::move(fn), unscaled) : 0;
}

void Component::CancelDelayed(uint64_t id) {
    if (World* w = gameObject_ ? gameObject_->world() : nullptr) w->Cancel(id);
}

void Component::Invoke(const std::string& method, double delay) { InvokeRepeating(method, delay, -1); }

void Component::InvokeRepeating(const std::string& method, double delay, double rate) {
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    if (!w) return;
    if (!Type().FindMethod(method)) {
        Log::Error("Invoke: " + TypeName() + " has no method " + method);
        return;
    }
    // The lambda holds its own copy of the name, as the caller's string may be gone when the timer
    // fires. The name is also passed along so that CancelInvoke and IsInvoking can ask for it;
    // they pass null to mean whatever the name.
    w->Schedule(this, delay, [this, method] { CallMethod(method); }, false, method, rate);
}

void Component::CancelInvoke() {
    if (World* w = gameObject_ ? gameObject_->world() : nullptr) w->CancelAll(this, nullptr);
}
void Component::CancelInvoke(const std::string& method) {
    if (World* w = gameObject_ ? gameObject_->world() : nullptr) w->CancelAll(this, &method);
}
bool Component::IsInvoking(const std::string& method) const {
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    return w && w->HasScheduled(this, &method);
}
bool Component::IsInvoking() const {
    World* w = gameObject_ ? gameObject_->world() : nullptr;
    return w && w->HasScheduled(this, nullptr);
}

bool Component::CallMethod(const std::string& method) {
    auto* fn = Type().FindMethod(method);
    if (!fn) return false;
    (*fn)(this);
    return true;
}

} // namespace engine
