#include <gtest/gtest.h>

#include <string>

#include "api_client_fixture.h"
#include "common/errors.h"
#include "common/log.h"
#include "platform/core/component_host.h"
#include "rules/fair_dice.h"
#include "services/match_event_stream.h"

namespace velmo {
namespace {

using backend::ScriptedReply;
using testing::ApiClientFixture;

class ApiConfigurationTest : public ApiClientFixture {
protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        previousSink = Log::SetSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override { Log::SetSink(previousSink); }

    Log::Sink previousSink;
};

TEST_F(ApiConfigurationTest, OriginLosesTrailingSlashesAndDefaultsToLoopbackInDevelopment) {
    auto slashes = MakeClient({}, R"({"apiBaseUrl":"https://api.example.test///"})");
    EXPECT_TRUE(slashes->IsConfigured());
    EXPECT_EQ(slashes->BaseUrl(), "https://api.example.test");
    EXPECT_EQ(slashes->SessionStorageScope(), "https://api.example.test");

    auto missing = std::make_unique<VelmoApiClient>(
        VelmoApiClientSetup{.appConfig = std::nullopt, .clock = &clock, .secureStorage = &storage});
    if (VelmoApiClient::AllowsDevelopmentTransport()) {
        EXPECT_TRUE(missing->IsConfigured());
        EXPECT_EQ(missing->BaseUrl(), "http://127.0.0.1:5188");
    } else {
        EXPECT_FALSE(missing->IsConfigured());
    }
}

// The packaged configuration names the local backend over plain http: usable in development
// builds, refused by release builds, which only talk https.
TEST_F(ApiConfigurationTest, PackagedConfigurationNamesTheLocalBackend) {
    const auto text = VelmoApiClient::LoadAppConfig();
    ASSERT_TRUE(text);
    const auto config = ParseRecord<ApiConfiguration>(*text);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->apiBaseUrl, "http://127.0.0.1:5188");
    auto packaged = MakeClient({}, text);
    EXPECT_EQ(packaged->IsConfigured(), VelmoApiClient::AllowsDevelopmentTransport());
    if (packaged->IsConfigured()) {
        EXPECT_EQ(packaged->BaseUrl(), "http://127.0.0.1:5188");
    }
}

TEST_F(ApiConfigurationTest, UnusableConfigurationReportsInvalidWithoutTouchingTheNetwork) {
    const char* configs[] = {
        "{not json",
        R"({"apiBaseUrl":5})",
        R"({"apiBaseUrl":""})",
        R"({"apiBaseUrl":"ftp://files.example.test"})",
        R"({"apiBaseUrl":"file:///etc"})",
        R"({"apiBaseUrl":"api.example.test"})",
        R"([])",
    };
    for (const char* config : configs) {
        auto broken = MakeClient({}, config);
        EXPECT_FALSE(broken->IsConfigured()) << config;
        ApiErrorText error;
        auto call = broken->Send<ApiAccount>("GET", "/me", std::nullopt,
                                             [&](std::optional<ApiAccount>, ApiErrorText e) { error = e; });
        ASSERT_TRUE(RunUntilDone(call, broken.get()));
        EXPECT_EQ(ApiErrorKey(error), "api.configuration_invalid") << config;
        bool ok = true;
        ASSERT_TRUE(RunUntilDone(broken->EnsureGuest([&](bool success, ApiErrorText) { ok = success; }),
                                 broken.get()));
        EXPECT_FALSE(ok);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ApiConfigurationTest, OriginsWithCredentialsQueriesBadPortsOrMalformedHostsAreRefused) {
    for (const char* origin : {"https://a@b", "https://h?x", "https://h#x", "https://h:0", "https://2::16666",
                               "https://[]", "https://[1:2]", "https://[::1%25eth0]", "https://ex ample.test",
                               "https://h/p?", "https://u:p@h/"}) {
        SCOPED_TRACE(origin);
        auto broken = MakeClient({}, nlohmann::json{{"apiBaseUrl", origin}}.dump());
        EXPECT_FALSE(broken->IsConfigured());
        ApiErrorText error;
        auto call = broken->Send<ApiAccount>("GET", "/me", std::nullopt,
                                             [&](std::optional<ApiAccount>, ApiErrorText e) { error = e; });
        ASSERT_TRUE(RunUntilDone(call, broken.get()));
        EXPECT_EQ(ApiErrorKey(error), "api.configuration_invalid");
    }
    for (const char* origin :
         {"https://api.example.test:8443/base", "https://[2001:db8::1]", "https://[::ffff:10.0.0.1]:9"})
        EXPECT_TRUE(MakeClient({}, nlohmann::json{{"apiBaseUrl", origin}}.dump())->IsConfigured()) << origin;
    // The event stream reads its origin on its own and refuses the same hosts and ports.
    for (const char* origin : {"http://[]", "http://[]:80", "https://h:0", "https://2::16666"})
        EXPECT_THROW(MatchEventStream::EventsEndpoint(origin, "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d", true),
                     InvalidOperationError)
            << origin;
}

TEST_F(ApiConfigurationTest, FairnessKeysRegisterByIdAndALaterSameIdKeyWins) {
    const auto pem = server.SigningKeyPem();
    const auto id = FairDice::PublicKeyId(pem);
    ASSERT_TRUE(id);
    // The same key with its lines joined differently has the same id but another text.
    std::string variant = pem;
    variant.insert(variant.find('\n') + 1, "\n");
    nlohmann::json config = {{"apiBaseUrl", server.Origin()},
                             {"fairnessPublicKeyPem", pem},
                             {"additionalFairnessPublicKeys", {"", "   ", "not a key", variant}}};
    auto keyed = MakeClient({}, config.dump());
    EXPECT_EQ(keyed->FairnessKeyCount(), 1u);
    EXPECT_EQ(keyed->FairnessKeyFor(*id), variant);
    EXPECT_FALSE(keyed->FairnessKeyFor(std::nullopt));
    EXPECT_FALSE(keyed->FairnessKeyFor(std::string("0123456789abcdef")));

    bool ready = false;
    ASSERT_TRUE(
        RunUntilDone(keyed->EnsureFairnessKey([&](bool ok, ApiErrorText) { ready = ok; }), keyed.get()));
    EXPECT_TRUE(ready);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/configuration"), 0u);
}

TEST_F(ApiConfigurationTest, MissingKeysAreFetchedOnlyInDevelopmentBuilds) {
    ASSERT_EQ(client->FairnessKeyCount(), 0u);
    bool ready = false;
    ApiErrorText error;
    ASSERT_TRUE(RunUntilDone(client->EnsureFairnessKey([&](bool ok, ApiErrorText e) {
        ready = ok;
        error = e;
    })));
    if (!VelmoApiClient::AllowsDevelopmentTransport()) {
        EXPECT_FALSE(ready);
        EXPECT_EQ(ApiErrorKey(error), "api.configuration_invalid");
        return;
    }
    EXPECT_TRUE(ready) << ApiErrorKey(error);
    EXPECT_EQ(client->FairnessKeyFor(FairDice::PublicKeyId(server.SigningKeyPem())), server.SigningKeyPem());

    // A backend with no keys to give.
    server.SetSigningKeys(std::nullopt, {"", "junk"});
    auto fresh = MakeClient();
    ASSERT_TRUE(RunUntilDone(fresh->EnsureFairnessKey([&](bool ok, ApiErrorText e) {
        ready = ok;
        error = e;
    }),
                             fresh.get()));
    EXPECT_FALSE(ready);
    EXPECT_EQ(ApiErrorKey(error), "api.verification_key_unavailable");

    server.Script("GET", "/api/v1/configuration", ScriptedReply{.status = 503});
    ASSERT_TRUE(RunUntilDone(fresh->EnsureFairnessKey([&](bool ok, ApiErrorText e) {
        ready = ok;
        error = e;
    }),
                             fresh.get()));
    EXPECT_FALSE(ready);
    EXPECT_EQ(ApiErrorKey(error), "api.request_failed");
}

// The client as a component: the host's frame loop moves it on, and a routine that awaits a call
// takes the call with it when stopped.
class Screen : public platform::Component {};

platform::Routine LoadProfile(VelmoApiClient& api, std::optional<ApiAccount>& into, bool& finished) {
    co_await AwaitCall(
        api.Send<ApiAccount>("GET", "/me", std::nullopt,
                             [&into](std::optional<ApiAccount> reply, ApiErrorText) { into = reply; }));
    finished = true;
}

TEST_F(ApiConfigurationTest, RoutinesAwaitCallsAndStoppingThemStopsTheCall) {
    SignInGuest();
    platform::ComponentHost host(clock);
    auto api = host.AddComponent(std::move(client));
    auto screen = host.AddComponent<Screen>();

    std::optional<ApiAccount> profile;
    bool finished = false;
    screen->StartRoutine(LoadProfile(*api, profile, finished));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!finished && std::chrono::steady_clock::now() < limit) host.Step();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(profile);

    server.Script("GET", "/api/v1/me", ScriptedReply{.delaySeconds = 0.2, .passThrough = true});
    profile.reset();
    finished = false;
    auto handle = screen->StartRoutine(LoadProfile(*api, profile, finished));
    host.Step();
    host.Step();
    screen->StopRoutine(handle);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) host.Step();
    EXPECT_FALSE(profile);
    EXPECT_FALSE(finished);
    host.DestroyComponent(*api);
}

}  // namespace
}  // namespace velmo
