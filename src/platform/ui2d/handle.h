#pragma once
// Weak handles for objects of the 2D layer that a late callback may find destroyed: a handle reads
// as null once its object is gone.

#include <memory>

namespace velmo::platform::ui2d {

// Base of everything a handle may point to.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    std::weak_ptr<const void> Token() const { return alive; }

private:
    std::shared_ptr<const int> alive = std::make_shared<const int>(0);
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(T* object) : pointer(object) {  // NOLINT: a handle is made from a pointer freely
        if (object) token = object->Token();
    }
    T* Get() const { return token.expired() ? nullptr : pointer; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    void Reset() {
        pointer = nullptr;
        token.reset();
    }

private:
    T* pointer = nullptr;
    std::weak_ptr<const void> token;
};

}  // namespace velmo::platform::ui2d
