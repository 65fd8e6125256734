/*
 * Checks that weak handles read as none once their object is gone, for two kinds of object: those
 * owned by a shared_ptr, which go with the last owner, and HandleTarget subclasses, which are
 * ended by a call while their memory remains.
 */
#include "platform/core/weak_handle.h"

#include <gtest/gtest.h>

namespace velmo::platform {
namespace {

struct Base {
    virtual ~Base() = default;
    int value = 1;
};
struct Derived : Base {};

class Target : public HandleTarget {
public:
    void End() { EndLife(); }
    int value = 7;
};

TEST(WeakHandle, SharedObjectsCountAsNoneOnceReleased) {
    auto object = std::make_shared<Derived>();
    WeakHandle<Derived> handle(object);
    WeakHandle<Base> base = handle;
    EXPECT_EQ(handle->value, 1);
    EXPECT_EQ(base.Get(), object.get());
    EXPECT_TRUE(base == handle);
    object.reset();
    EXPECT_FALSE(handle);
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_TRUE(base == nullptr);
    // A handle whose object is gone equals one that never had an object, so comparisons know a
    // single none state.
    EXPECT_TRUE(handle == WeakHandle<Derived>());
}

TEST(WeakHandle, EndedTargetsCountAsNoneWhileTheirMemoryLives) {
    Target target;
    auto handle = WeakHandleOf(target);
    auto copy = handle;
    EXPECT_EQ(copy->value, 7);
    Target other = target;  // a copy is a separate object with its own life
    auto otherHandle = WeakHandleOf(other);
    EXPECT_FALSE(otherHandle == handle);
    target.End();
    EXPECT_FALSE(target.IsAlive());
    EXPECT_FALSE(handle);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(WeakHandleOf(target));  // handles made after the end are none too
    EXPECT_TRUE(otherHandle);
    // Resetting a handle that is already none is allowed.
    copy.Reset();
    EXPECT_TRUE(copy == nullptr);
}

}  // namespace
}  // namespace velmo::platform
