#pragma once
// Weak references to engine objects: a Ref reads as none once its target is
// destroyed, so no code holds a dangling pointer across frames.
#include <cstdint>
#include <memory>

namespace engine {

// Every GameObject and Component owns one; destruction resets it.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& Life() const { return life_; }
    uint64_t InstanceId() const { return id_; }

protected:
    std::shared_ptr<LifeToken> life_;
    uint64_t id_ = NextId();

private:
    static uint64_t NextId() {
        static uint64_t next = 1;
        return next++;
    }
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(o.Get());
    }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) {
            const auto& life = static_cast<const Object*>(p)->Life();
            life_ = life;
            token_ = life.get();
        } else {
            life_.reset();
            token_ = nullptr;
        }
    }

    // Refs live on the main thread: a look at the token, no atomic
    // read-modify-write. The weak count keeps the token's storage (made with
    // make_shared) while this refers to it; it is only read while unexpired.
    T* Get() const { return (token_ && !life_.expired() && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // True if this ever pointed at something (used to tell "unset" from "destroyed").
    bool WasSet() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
    const LifeToken* token_ = nullptr;
};

} // namespace engine
