// The event stream's worker reads the signed-in account id and access token while the main thread
// signs in and out: every read must see both values of one sign-in.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "services/velmo_api_client.h"

namespace velmo {
namespace {

TEST(IdentitySnapshot, WorkerReadsNeverMixTwoSignIns) {
    platform::FakeClock clock;
    platform::MemorySecureStorage storage;
    VelmoApiClient client(
        VelmoApiClientSetup{.appConfig = std::string(R"({"apiBaseUrl":"https://api.example.test"})"),
                            .clock = &clock,
                            .secureStorage = &storage});
    const std::string ids[] = {"0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
                               "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d"};

    std::atomic<bool> stop = false;
    std::atomic<int> mixed = 0;
    std::atomic<int> reads = 0;
    std::thread worker([&] {
        while (!stop) {
            const auto snapshot = client.CurrentIdentity();
            const bool signedOut = snapshot.accountId.empty() && snapshot.accessToken.empty();
            if (!signedOut && snapshot.accessToken != "token-" + snapshot.accountId) ++mixed;
            ++reads;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const auto& id = ids[i % 2];
        client.Adopt(SessionReply{.account = ApiAccount{.id = id},
                                  .accessToken = "token-" + id,
                                  .refreshToken = std::string("r")},
                     false);
        if (i % 7 == 0) client.ClearSession();
    }
    while (reads < 100) std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace velmo
