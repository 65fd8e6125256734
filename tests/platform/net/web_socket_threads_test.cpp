// The WebSocket client's TLS: the peer's chain must lead to a trusted authority and the
// certificate must name the host that was asked for. A certificate authority and a server
// certificate for "localhost" are made fresh for the run; nothing secret is kept in the tree.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/net/web_socket.h"

namespace velmo::platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Lets unique_ptr release OpenSSL objects through their own free functions, so an early return
// can't leak them.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Collects whatever the callback writes into a memory BIO. The data pointer belongs to the BIO and
// has no terminating zero, so the text is copied by size before the BIO is freed.
std::string Pem(const std::function<int(BIO*)>& write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return text;
}

// Parses the value in OpenSSL's configuration syntax and appends it to the certificate (-1 means
// at the end). X509_add_ext stores a copy, so the extension made here is still ours to free. A
// failed ASSERT leaves just this function; the caller carries on.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A null issuer makes a self-signed certificate, for which the caller passes the subject's own key
// as issuerKey. Otherwise issuerKey must be the private key that belongs to issuer, or the chain
// won't verify.
Cert MakeCertificate(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                     bool authority, long serial) {
    Cert cert(X509_new());
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from one hour ago to one hour ahead, which is enough for certificates made anew for
    // each run.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    // This points into the certificate, so adding the entry edits the certificate itself and the
    // name must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // The name is copied here, so for a self-signed certificate the common name must already be in
    // place.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert.get();
    if (authority) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The signature covers all the fields above, so signing comes last; a later change would make
    // it invalid.
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

// A TLS WebSocket server on 127.0.0.1 whose certificate names only "localhost". Each connection
// that completes both handshakes is sent "hello".
class TlsServer {
public:
    // Port 0 lets the system pick a free port, which Port() reads back from the acceptor.
    TlsServer() : context(ssl::context::tls_server), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}) {
        Key authorityKey(EVP_EC_gen("P-256"));
        Key serverKey(EVP_EC_gen("P-256"));
        auto authority =
            MakeCertificate(authorityKey.get(), "Velmo Test Authority", nullptr, authorityKey.get(), true, 1);
        auto server =
            MakeCertificate(serverKey.get(), "localhost", authority.get(), authorityKey.get(), false, 2);
        const auto certPem = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); });
        const auto keyPem = Pem([&](BIO* bio) {
            return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
        context.use_certificate(asio::buffer(certPem), ssl::context::pem);
        context.use_private_key(asio::buffer(keyPem), ssl::context::pem);
        // The process id and port keep the files of test programs running side by side apart.
        authorityFile =
            std::filesystem::temp_directory_path() /
            ("velmo-test-authority-" + std::to_string(::getpid()) + "-" + std::to_string(Port()) + ".pem");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a client is given its path.
        std::ofstream(authorityFile) << Pem(
            [&](BIO* bio) { return PEM_write_bio_X509(bio, authority.get()); });
        // The first accept is queued before the thread starts; without pending work io.run() would
        // return at once.
        Accept();
        thread = std::thread([this] { io.run(); });
    }
    // Stopping the context makes run() return even while connections still have operations
    // pending. The join must come before the members are destroyed, because the handlers running
    // on that thread use them.
    ~TlsServer() {
        asio::post(io, [this] { acceptor.close(); });
        io.stop();
        thread.join();
        std::filesystem::remove(authorityFile);
    }
    std::uint16_t Port() const { return acceptor.local_endpoint().port(); }
    std::string AuthorityFile() const { return authorityFile.string(); }

private:
    using Ws = beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    // Each accepted connection queues the next accept, and an error such as a closed acceptor ends
    // the chain. Every handler captures the shared stream, so a connection lives as long as one of
    // its operations is pending and disappears when a handshake fails.
    void Accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            auto ws = std::make_shared<Ws>(std::move(socket), context);
            ws->next_layer().async_handshake(ssl::stream_base::server, [ws](beast::error_code tlsError) {
                if (tlsError) return;
                ws->async_accept([ws](beast::error_code acceptError) {
                    if (acceptError) return;
                    ws->text(true);
                    // Asio doesn't copy the buffer it writes from, so the handler holds the text
                    // until the write is over.
                    auto text = std::make_shared<std::string>("hello");
                    ws->async_write(asio::buffer(*text), [ws, text](beast::error_code, std::size_t) {
                        auto buffer = std::make_shared<beast::flat_buffer>();
                        // This pending read keeps the connection open after "hello". Without it
                        // the last reference would go and the client's second Receive would see a
                        // closed connection instead of waiting.
                        ws->async_read(*buffer, [ws, buffer](beast::error_code, std::size_t) {});
                    });
                });
            });
            Accept();
        });
    }

    // Members are initialised in declaration order, so io must stand before the acceptor that is
    // built on it.
    asio::io_context io;
    ssl::context context;
    tcp::acceptor acceptor;
    std::filesystem::path authorityFile;
    std::thread thread;
};

TEST(WebSocketTls, VerifiesThePeerChainAndTheHostName) {
    TlsServer server;
    const auto port = std::to_string(server.Port());
    struct Case {
        const char* name;
        std::string url;
        bool trustAuthority;
        bool connects;
    };
    // All three reach the same server. The second changes just the host asked for, the third just
    // the trust setting, so each refusal has a single cause.
    const Case cases[] = {
        {"trusted authority, matching name", "wss://localhost:" + port + "/events", true, true},
        {"trusted authority, the certificate does not name the address",
         "wss://127.0.0.1:" + port + "/events", true, false},
        {"authority not trusted", "wss://localhost:" + port + "/events", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketOptions options;
        options.url = c.url;
        if (c.trustAuthority) options.certificateAuthorityFile = server.AuthorityFile();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        if (!c.connects) {
            try {
                WebSocketConnection::Connect(options, {}, deadline);
                ADD_FAILURE() << "connected";
            } catch (const WebSocketError& error) {
                EXPECT_EQ(error.ErrorKind(), WebSocketError::Kind::Transport) << error.what();
            }
            continue;
        }
        auto connection = WebSocketConnection::Connect(options, {}, deadline);
        // 64 bytes hold the five-byte message whole, so one Receive also reports its end.
        std::array<char, 64> buffer{};
        const auto part = connection->Receive(buffer, {});
        EXPECT_EQ(part.kind, WebSocketReceiveResult::Kind::Text);
        EXPECT_TRUE(part.endOfMessage);
        EXPECT_EQ(std::string(buffer.data(), part.bytes), "hello");
        // Abort from another thread ends a receive that waits for more.
        std::thread aborter([&] {
            // The pause gives the main thread time to be waiting inside Receive when the abort
            // comes.
            std::this_thread::sleep_for(50ms);
            connection->Abort();
        });
        try {
            connection->Receive(buffer, {});
            ADD_FAILURE() << "received after abort";
        } catch (const WebSocketError& error) {
            EXPECT_EQ(error.ErrorKind(), WebSocketError::Kind::Aborted);
        }
        aborter.join();
        EXPECT_FALSE(connection->IsOpen());
    }
}

TEST(WebSocketAddressTest, ParsesOnlyWebSocketAddresses) {
    // The defaults let a row for a refused address stop after its first two fields.
    struct Case {
        const char* url;
        bool valid;
        bool secure = false;
        const char* host = "";
        const char* port = "";
        const char* target = "";
    };
    const Case cases[] = {
        {"wss://api.example.com/a/b?x=1", true, true, "api.example.com", "443", "/a/b?x=1"},
        {"ws://127.0.0.1:5188", true, false, "127.0.0.1", "5188", "/"},
        {"WS://host?q", true, false, "host", "80", "/?q"},
        {"wss://[::1]:9000/p", true, true, "::1", "9000", "/p"},
        {"https://api.example.com", false},
        {"wss://user@host/", false},
        {"wss://host/#frag", false},
        {"wss://host:0/", false},
        {"wss://host:70000/", false},
        {"wss://:443/", false},
        {"wss:///path", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto address = WebSocketAddress::Parse(c.url);
        // An ASSERT, because the lines below dereference the result.
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(address->secure, c.secure);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->target, c.target);
    }
}

}  // namespace
}  // namespace velmo::platform
