#pragma once
// Stand-ins for the phone's soft-keyboard pieces: a UI thread that is a real worker (or that holds
// its work until told), a window whose keyboard height a test sets, a soft keyboard handle, and a
// game text-input view with its connection and listener.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui2d/soft_keyboard.h"
#include "ui/soft_keyboard_bridge.h"

namespace velmo::testing {

// A UI thread of its own. Held work waits until Release; Drain waits until everything posted ran.
class FakeUiThread final : public IUiThread {
public:
    FakeUiThread() : worker([this] { Run(); }) {}
    ~FakeUiThread() override {
        {
            std::lock_guard lock(mutex);
            quit = true;
            held = false;
        }
        wake.notify_all();
        worker.join();
    }

    void Post(std::function<void()> work) override {
        if (failPosting.load()) throw std::runtime_error("runOnUiThread failed");
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(work));
            ++posted;
        }
        wake.notify_all();
    }

    void Hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        wake.notify_all();
    }
    // Waits until the queue is empty and nothing runs (the work must not be held).
    void Drain() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !running; });
    }
    int Posted() {
        std::lock_guard lock(mutex);
        return posted;
    }
    // Runs work on the UI thread and waits for it.
    void RunAndWait(std::function<void()> work) {
        Post(std::move(work));
        Drain();
    }

    std::atomic<bool> failPosting{false};

private:
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || (!held && !queue.empty()); });
            if (quit && queue.empty()) return;
            if (held) continue;
            auto work = std::move(queue.front());
            queue.pop_front();
            running = true;
            lock.unlock();
            work();
            lock.lock();
            running = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::function<void()>> queue;
    bool held = false, quit = false, running = false;
    int posted = 0;
    std::thread worker;  // last: starts once the rest exists
};

// A UI thread run by the test itself: posted work waits until RunAll, on the test's thread.
class ManualUiThread final : public IUiThread {
public:
    void Post(std::function<void()> work) override {
        if (failPosting) throw std::runtime_error("runOnUiThread failed");
        queue.push_back(std::move(work));
        ++posted;
    }
    void RunAll() {
        while (!queue.empty()) {
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
        }
    }
    std::deque<std::function<void()>> queue;
    int posted = 0;
    bool failPosting = false;
};

// A window of a fixed size whose keyboard height the test sets; measured on the UI thread.
class FakeKeyboardWindow final : public IKeyboardWindow {
public:
    FakeKeyboardWindow(int width, int height) {
        metrics.RootWidth = width;
        metrics.RootHeight = height;
        metrics.SdkLevel = 33;
        metrics.HasInsets = true;
    }
    // 0 hides the keyboard.
    void SetKeyboardHeight(int pixels) {
        std::lock_guard lock(mutex);
        metrics.ImeVisible = pixels > 0;
        metrics.ImeBottom = pixels;
    }
    void SetMetrics(const KeyboardWindowMetrics& value) {
        std::lock_guard lock(mutex);
        metrics = value;
    }
    KeyboardWindowMetrics Measure() override {
        ++measured;
        if (fail.load()) throw std::runtime_error("getDecorView failed");
        std::lock_guard lock(mutex);
        return metrics;
    }
    std::atomic<int> measured{0};
    std::atomic<bool> fail{false};

private:
    std::mutex mutex;
    KeyboardWindowMetrics metrics;
};

// The soft keyboard's handle as the field sees it.
class FakeSoftKeyboard final : public platform::ui2d::ISoftKeyboard {
public:
    std::string text;
    int selectionStart = 0, selectionLength = 0;
    bool canGetSelection = true, canSetSelection = true;
    platform::ui2d::SoftKeyboardStatus status = platform::ui2d::SoftKeyboardStatus::Visible;

    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }
    bool CanGetSelection() const override { return canGetSelection; }
    bool CanSetSelection() const override { return canSetSelection; }
    int SelectionStart() const override { return selectionStart; }
    int SelectionLength() const override { return selectionLength; }
    void SetSelection(int start, int length) override {
        selectionStart = start;
        selectionLength = length;
    }
    platform::ui2d::SoftKeyboardStatus Status() const override { return status; }
};

// The view's own listener: counts what reaches it.
class CountingListener final : public IGameTextInputListener {
public:
    void StateChanged(const GameTextInputState&, bool) override { ++states; }
    void OnImeInsetsChanged(const ImeInsets&) override { ++insets; }
    void OnSoftwareKeyboardVisibilityChanged(bool) override { ++visibility; }
    void OnEditorAction(int code) override { actions.push_back(code); }
    std::atomic<int> states{0}, insets{0}, visibility{0};
    std::vector<int> actions;  // UI thread only
};

class FakeConnection final : public IGameTextInputConnection {
public:
    std::shared_ptr<IGameTextInputListener> GetListener() override { return listener; }
    void SetListener(std::shared_ptr<IGameTextInputListener> value) override { listener = std::move(value); }
    std::shared_ptr<IGameTextInputListener> listener;
};

class FakeTextInputView final : public IGameTextInputView {
public:
    std::shared_ptr<IGameTextInputConnection> CreateInputConnection() override {
        ++created;
        if (fail.load()) throw std::runtime_error("onCreateInputConnection failed");
        return withConnection.load() ? connection : nullptr;
    }
    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    std::atomic<bool> withConnection{true};
    std::atomic<bool> fail{false};
    std::atomic<int> created{0};
};

}  // namespace velmo::testing
