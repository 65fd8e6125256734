#pragma once
// Weak handles: "a destroyed object counts as none". A handle never keeps its object alive; once the
// object has been destroyed, Get answers nullptr and the handle compares equal to an empty one.
//
// Objects that end before their memory is released (components destroyed in the middle of a frame)
// derive from HandleTarget; ending them turns every handle to them into none at once. Objects held by
// std::shared_ptr can be handled directly.

#include <concepts>
#include <cstddef>
#include <memory>

namespace velmo::platform {

template <typename T>
class WeakHandle;

class HandleTarget {
public:
    // Whether the object has not been ended yet.
    bool IsAlive() const { return life != nullptr; }

protected:
    HandleTarget() : life(std::make_shared<char>()) {}
    // A copy is a new object with a life of its own.
    HandleTarget(const HandleTarget&) : life(std::make_shared<char>()) {}
    HandleTarget& operator=(const HandleTarget&) { return *this; }
    ~HandleTarget() = default;

    // Turns every handle to this object into none. Idempotent.
    void EndLife() { life.reset(); }

private:
    template <typename T>
    friend WeakHandle<T> WeakHandleOf(T& target);

    std::shared_ptr<char> life;
};

template <typename T>
class WeakHandle {
public:
    WeakHandle() = default;
    WeakHandle(std::nullptr_t) {}
    // A handle to an object owned by shared pointers: none once the last owner lets go.
    explicit WeakHandle(const std::shared_ptr<T>& object) : life(object), object(object.get()) {}

    template <typename U>
    requires std::convertible_to<U*, T*> WeakHandle(const WeakHandle<U>& other)
        : life(other.life), object(other.object) {}

    // The object, or nullptr once it has been destroyed. Valid until the object is next destroyed.
    T* Get() const { return life.expired() ? nullptr : object; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() {
        life.reset();
        object = nullptr;
    }

    template <typename U>
    friend bool operator==(const WeakHandle& a, const WeakHandle<U>& b) {
        return a.Get() == b.Get();
    }
    friend bool operator==(const WeakHandle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <typename U>
    friend class WeakHandle;
    template <typename U>
    friend WeakHandle<U> WeakHandleOf(U& target);

    WeakHandle(std::weak_ptr<void> life, T* object) : life(std::move(life)), object(object) {}

    std::weak_ptr<void> life;
    T* object = nullptr;
};

// A handle to a HandleTarget (a component, for instance); none when it has already ended.
template <typename T>
WeakHandle<T> WeakHandleOf(T& target) {
    static_assert(std::derived_from<T, HandleTarget>, "WeakHandleOf needs a HandleTarget");
    const HandleTarget& base = target;
    return WeakHandle<T>(std::weak_ptr<void>(base.life), &target);
}

}  // namespace velmo::platform
