#include "services/api_uri.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "services/match_event_stream.h"

namespace velmo {
namespace {

TEST(ApiUri, TheEventStreamReadsAnOriginAsTheRequestsDo) {
    // Whatever the requests accept as the origin, the live stream accepts too, and the other way
    // round; a padded port is no port.
    const struct {
        const char* origin;
        bool accepted;
    } cases[] = {
        {"https://h", true},
        {"https://h:443", true},
        {"https://h:8443/base/", true},
        {"https://h:", true},
        {"https://[::1]:9000", true},
        {"https://h:000443", false},
        {"https://h:0443", false},
        {"https://h:08443", false},
        {"https://h:00", false},
        {"https://h:0", false},
        {"https://h:65536", false},
        {"https://h:-1", false},
        {"https://h:+443", false},
        {"https://u@h", false},
        {"https://h/?q", false},
        {"https://h:44 3", false},
        {"https:/h", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        EXPECT_EQ(ParseApiOrigin(c.origin).has_value(), c.accepted);
        bool streamed = true;
        try {
            MatchEventStream::EventsEndpoint(c.origin, "5f1c0b8e-0000-4000-8000-000000000001", false);
        } catch (const InvalidOperationError&) {
            streamed = false;
        }
        EXPECT_EQ(streamed, c.accepted);
    }
}

TEST(ApiUri, ParsesOriginsAndRefusesWhatIsNotOne) {
    const struct {
        const char* text;
        const char* scheme;
        const char* authority;
        const char* path;
        int port;
    } good[] = {
        {"https://api.example.test", "https", "api.example.test", "", -1},
        {"HTTP://Api.Example.Test:80/v1/?q#f", "http", "api.example.test", "/v1/", 80},
        {"https://api.example.test:8443/a/b", "https", "api.example.test:8443", "/a/b", 8443},
        {"http://127.0.0.1:5188", "http", "127.0.0.1:5188", "", 5188},
        {"http://[::1]:5188/x", "http", "[::1]:5188", "/x", 5188},
        {"https://User@Host.test", "https", "user@host.test", "", -1},
        {"https://[2001:DB8::a:1]", "https", "[2001:db8::a:1]", "", -1},
        {"https://[1:2:3:4:5:6:7:8]:1", "https", "[1:2:3:4:5:6:7:8]:1", "", 1},
        {"https://[::ffff:192.0.2.1]", "https", "[::ffff:192.0.2.1]", "", -1},
        {"https://[::]", "https", "[::]", "", -1},
        {"https://xn--d1a.test_x~%41", "https", "xn--d1a.test_x~%41", "", -1},
    };
    for (const auto& c : good) {
        auto uri = ParseAbsoluteUri(c.text);
        ASSERT_TRUE(uri) << c.text;
        EXPECT_EQ(uri->scheme, c.scheme) << c.text;
        EXPECT_EQ(uri->authority, c.authority) << c.text;
        EXPECT_EQ(uri->path, c.path) << c.text;
        EXPECT_EQ(uri->port, c.port) << c.text;
    }
    for (const char* bad : {"",
                            "example.test",
                            "//example.test",
                            "https://",
                            "https://:80",
                            "https://host:x",
                            "https://host:65536",
                            "https://host:-1",
                            "ht tp://host",
                            "https://ho\nst",
                            "https://[::1",
                            "https://a[b]c",
                            "3https://host",
                            "https://[]",
                            "https://2::16666",
                            "https://[1:2:3:4:5:6:7:8:9]",
                            "https://[::1::2]",
                            "https://[12345::]",
                            "https://[::256.0.0.1]",
                            "https://h%zz",
                            "https://h!"})
        EXPECT_FALSE(ParseAbsoluteUri(bad)) << bad;
}

TEST(ApiUri, EscapesEverythingOutsideTheUnreservedSet) {
    EXPECT_EQ(EscapeDataString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(EscapeDataString("a b/c?d&e=f#g%h+"), "a%20b%2Fc%3Fd%26e%3Df%23g%25h%2B");
    EXPECT_EQ(EscapeDataString("\xd0\x96"), "%D0%96");
    EXPECT_EQ(EscapeDataString(std::string("\0", 1)), "%00");
}

TEST(ApiUri, OnlyCanonicalNonZeroIdsBecomePathSegments) {
    EXPECT_EQ(IdSegment("5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d"), "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d");
    for (const char* bad :
         {"", "5B2C9A1E-3D4F-4A6B-9C8D-7E6F5A4B3C2D", "{5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d}",
          "5b2c9a1e3d4f4a6b9c8d7e6f5a4b3c2d", "00000000-0000-0000-0000-000000000000", "../me",
          "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d/x"})
        EXPECT_FALSE(IdSegment(bad)) << bad;
}

}  // namespace
}  // namespace velmo
