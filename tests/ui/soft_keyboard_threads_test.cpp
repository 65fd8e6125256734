// The soft-keyboard pieces with a real UI thread: samples of the window taken there while the main
// thread keeps asking (one in flight, values copied under the gate), a sample that outlives its
// occlusion, and the Done proxy's flags crossing between the two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "ui/form_input_field.h"
#include "ui/keyboard_occlusion.h"
#include "ui/soft_keyboard_fakes.h"

namespace velmo {
namespace {

using testing::CountingListener;
using testing::FakeKeyboardWindow;
using testing::FakeTextInputView;
using testing::FakeUiThread;

// Counts how many measurements overlap.
class OverlapWindow final : public IKeyboardWindow {
public:
    KeyboardWindowMetrics Measure() override {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        auto m = inner.Measure();
        --inside;
        return m;
    }
    FakeKeyboardWindow inner{1080, 2400};
    std::atomic<int> inside{0}, most{0};
};

TEST(SoftKeyboardThreads, SamplesRunOneAtATimeWhileTheMainThreadKeepsReading) {
    platform::FakeClock clock;
    platform::FakeDevice device;
    device.Width = 1080;
    device.Height = 2400;
    FakeUiThread ui;
    OverlapWindow window;
    SoftKeyboardBridge bridge{&ui, &window, nullptr};
    KeyboardOcclusion occlusion(clock, device, bridge);

    std::atomic<bool> done{false};
    std::thread typist([&] {
        for (int i = 0; !done.load(); ++i) window.inner.SetKeyboardHeight(i % 2 ? 900 : 0);
    });
    int requests = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        clock.Advance(0.01);
        const int before = ui.Posted();
        const float covered = occlusion.CoveredPixels();
        if (ui.Posted() > before) ++requests;
        EXPECT_TRUE(covered == 0 || covered == 900) << covered;
    }
    done = true;
    typist.join();
    ui.Drain();
    EXPECT_EQ(window.most.load(), 1);
    EXPECT_GT(requests, 0);
    EXPECT_LE(requests, 3000 / 8 + 1);  // never more than one per 0.08 s
    EXPECT_FALSE(occlusion.SamplePending());
}

TEST(SoftKeyboardThreads, ASampleInFlightOutlivesItsOcclusion) {
    platform::FakeClock clock;
    platform::FakeDevice device;
    FakeUiThread ui;
    FakeKeyboardWindow window(1920, 1080);
    SoftKeyboardBridge bridge{&ui, &window, nullptr};
    ui.Hold();
    {
        KeyboardOcclusion occlusion(clock, device, bridge);
        occlusion.CoveredPixels();
        EXPECT_TRUE(occlusion.SamplePending());
    }
    ui.Release();
    ui.Drain();
    EXPECT_EQ(window.measured.load(), 1);
}

TEST(SoftKeyboardThreads, TheDoneProxyAttachesRecordsAndStopsAcrossThreads) {
    FakeUiThread ui;
    FakeTextInputView view;
    auto own = std::make_shared<CountingListener>();
    view.connection->listener = own;
    SoftKeyboardBridge bridge{&ui, nullptr, &view};

    for (int round = 0; round < 50; ++round) {
        auto proxy = FormInputField::NativeImeAction::Create(bridge);
        // The main thread tries every "frame" while the UI thread attaches.
        while (!proxy->Attached()) {
            proxy->TryAttach();
            std::this_thread::yield();
        }
        std::atomic<int> sent{0};
        ui.Post([&] {
            // Editor actions arrive through whatever listener the view now holds.
            auto listener = view.connection->GetListener();
            for (int i = 0; i < 20; ++i) {
                listener->OnEditorAction(FormInputField::NativeImeAction::EditorActionDone);
                ++sent;
            }
        });
        int consumed = 0;
        while (sent.load() < 20) consumed += proxy->ConsumeAction() ? 1 : 0;
        ui.Drain();
        consumed += proxy->ConsumeAction() ? 1 : 0;
        EXPECT_GE(consumed, 1);
        EXPECT_LE(consumed, 20);

        proxy->Stop();
        ui.Post([&] {
            // Restore ran first (work runs in posting order): nothing is recorded or forwarded.
            proxy->OnEditorAction(FormInputField::NativeImeAction::EditorActionDone);
        });
        ui.Drain();
        EXPECT_FALSE(proxy->ConsumeAction());
        ui.RunAndWait([&] { EXPECT_EQ(view.connection->GetListener(), own); });
    }
    ui.RunAndWait([&] { EXPECT_EQ(own->actions.size(), 50u * 20u); });
}

}  // namespace
}  // namespace velmo
