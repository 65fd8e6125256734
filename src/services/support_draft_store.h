#pragma once
// SupportDraftStore: the unsent texts of the support forms, per account, in the device's secure
// store, together with the command id of a submission in flight, so that a message survives leaving
// the form, a crash or a restart, and a submission whose answer never arrived is sent again under
// the same command id.
//
// The store keeps one working copy per account scope for the whole process; the secure store holds
// a filtered copy of it (drafts with a body or a pending command). Two forms that open the same key
// share one draft object. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/wire_fields.h"

namespace velmo {

class SecureSessionStore;

class SupportDraftStore {
public:
    // One form's draft. `key` names the form: "new:" + category + ":" + match id + ":" + reported
    // account id (+ ":sanction:" + sanction id), or "reply:" + ticket id.
    struct Draft {
        WireText key{};
        WireText body = std::string();
        WireText pendingBody{};  // the trimmed text of the submission in flight
        WireText command{};      // its command id, lower-case hyphenated
        VELMO_WIRE_FIELDS(key, body, pendingBody, command)
    };

    // The stored value of one account.
    struct Envelope {
        std::optional<std::vector<Draft>> drafts = std::vector<Draft>();
        VELMO_WIRE_FIELDS(drafts)
    };

    explicit SupportDraftStore(SecureSessionStore& secure) : secure(secure) {}

    // origin without trailing "/" + "/local-support-drafts/" + the account id percent-encoded.
    static std::string Scope(std::string_view origin, std::string_view account);

    // The draft with that key, loaded from storage on the scope's first use, or a new empty one
    // added to the working copy (not saved).
    std::shared_ptr<Draft> Open(const std::string& scope, std::string_view key);
    // Whether the stored copy now matches the working copy. A scope never opened answers true and
    // writes nothing; an envelope over the secure store's value limit is not saved (false).
    bool Save(const std::string& scope);
    // Closes a submission the backend accepted: clears the pending text and command when `command`
    // is still the draft's, and empties the body when it still holds the submitted text.
    void Accept(const std::string& scope, Draft& draft, std::string_view submitted, std::string_view command);
    // Drops the account's drafts from memory and storage (after the account was deleted).
    void Forget(const std::string& scope);

    // Trims white space at both ends, as the forms do before submitting.
    static std::string Trim(std::string_view text);

private:
    struct Account {
        std::vector<std::shared_ptr<Draft>> drafts;
    };

    SecureSessionStore& secure;
    std::map<std::string, Account, std::less<>> accounts;
};

}  // namespace velmo
