// The desktop secure store over libsecret. Values live in the user's default keyring under the
// schema "com.velmo.SecureSessionStorage", one item per key.

#include <libsecret/secret.h>

#include <cstdlib>
#include <string>

#include "common/log.h"
#include "platform/secure_storage/secure_string_storage.h"

namespace velmo::platform {

namespace {

// Static, so the returned pointer stays valid for the whole run. The entry with the null name ends
// the attribute list. SECRET_SCHEMA_NONE makes look-ups match the schema name as well as the key.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"com.velmo.SecureSessionStorage",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Takes the pointer by reference to leave it null, and accepts one that is null already.
void Drop(GError*& error) {
    if (error) g_error_free(error);
    error = nullptr;
}

// Takes over one reference to the service and gives it back in the destructor. The secret_password
// calls are not handed this pointer. They are the synchronous variants, so the calling thread
// waits for the keyring's answer.
class LibsecretStorage final : public ISecureStringStorage {
public:
    explicit LibsecretStorage(SecretService* service) : service(service) {}
    ~LibsecretStorage() override {
        if (service) g_object_unref(service);
    }

    bool IsAvailable() const override { return true; }

    std::optional<std::string> Read(std::string_view key) override {
        // A string_view need not end in a null character, which the C interface requires, hence
        // the copy.
        const std::string k(key);
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        Drop(error);
        // Null stands for both a missing item and a failed look-up, so the caller cannot tell them
        // apart.
        if (!value) return std::nullopt;
        std::string text(value);
        secret_password_free(value);  // wipes the copy libsecret made
        return text;
    }

    bool Write(std::string_view key, std::string_view value) override {
        const std::string k(key);
        const std::string v(value);
        GError* error = nullptr;
        // An item with the same key is updated, not added a second time. The text before the value
        // is the label that keyring tools show.
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Velmo sign-in",
                                                       v.c_str(), nullptr, &error, "key", k.c_str(), nullptr);
        Drop(error);
        return ok;
    }

    bool Delete(std::string_view key) override {
        const std::string k(key);
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
        // Must be read before Drop, which sets the pointer to null.
        const bool ok = error == nullptr;  // false from the call only means nothing matched
        Drop(error);
        return ok;
    }

private:
    SecretService* service;
};

// Stands in when no service is reachable, so callers get an object to call instead of a null
// pointer.
class UnavailableStorage final : public ISecureStringStorage {
public:
    bool IsAvailable() const override { return false; }
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    bool Write(std::string_view, std::string_view) override { return false; }
    bool Delete(std::string_view) override { return false; }
};

}  // namespace

std::unique_ptr<ISecureStringStorage> OpenDesktopSecureStorage() {
    // Without a session bus GLib would try to start one; there is no Secret Service then anyway.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty variable counts as unset.
    if (!bus || !*bus) {
        Log::Info("No session bus: secure storage is unavailable.");
        return std::make_unique<UnavailableStorage>();
    }
    GError* error = nullptr;
    // Opening the session here, and not at the first Read or Write, lets a failure select the
    // unavailable store.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service || error) {
        Log::Info("No Secret Service: secure storage is unavailable.");
        Drop(error);
        if (service) g_object_unref(service);
        return std::make_unique<UnavailableStorage>();
    }
    // The reference from secret_service_get_sync passes to the new object.
    return std::make_unique<LibsecretStorage>(service);
}

}  // namespace velmo::platform
