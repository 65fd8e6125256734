// The configuration job on its own: which "AppConfig" texts give an API origin and which keys they
// pin, before any client exists.
#include "services/api_client_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/velmo_api_client.h"
#include "support/log_capture.h"

namespace velmo {
namespace {

TEST(ApiClientConfigurationTest, OnlyAnAllowedOriginConfiguresAndItsTrailingSlashesGo) {
    struct Case {
        const char* text;
        bool configured;
        const char* baseUrl;
    };
    const bool plainHttp = VelmoApiClient::AllowsDevelopmentTransport();
    const std::vector<Case> cases = {
        {R"({"apiBaseUrl":"https://api.example.com//"})", true, "https://api.example.com"},
        {R"({"apiBaseUrl":"http://127.0.0.1:5188/"})", plainHttp, plainHttp ? "http://127.0.0.1:5188" : ""},
        {R"({"apiBaseUrl":"ftp://api.example.com"})", false, ""},
        {R"({"apiBaseUrl":"https://user@api.example.com"})", false, ""},
        {R"({"apiBaseUrl":""})", false, ""},
        {R"(not json)", false, ""},
    };
    testing::ErrorLogCapture quiet;
    for (const auto& c : cases) {
        const ApiClientConfiguration read = ApiClientConfiguration::Read(std::string(c.text));
        EXPECT_EQ(read.Configured, c.configured) << c.text;
        EXPECT_EQ(read.BaseUrl, c.baseUrl) << c.text;
    }
    // Without the resource only a development build has its loopback default.
    EXPECT_EQ(ApiClientConfiguration::Read(std::nullopt).Configured, plainHttp);
}

TEST(ApiClientConfigurationTest, EveryPinnedKeyIsHandedOnForTheRegistryToCheck) {
    const ApiClientConfiguration read = ApiClientConfiguration::Read(
        std::string(R"({"apiBaseUrl":"https://api.example.com","fairnessPublicKeyPem":"first",)"
                    R"("additionalFairnessPublicKeys":["second","third"]})"));
    ASSERT_TRUE(read.Configured);
    EXPECT_EQ(read.FairnessKeys, (std::vector<WireText>{"first", "second", "third"}));
}

}  // namespace
}  // namespace velmo
