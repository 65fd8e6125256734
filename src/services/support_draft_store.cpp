#include "services/support_draft_store.h"

#include "common/log.h"
#include "services/api_uri.h"
#include "services/secure_session_store.h"
#include "services/wire_json.h"

namespace velmo {

namespace {

bool IsSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Unicode spaces that a typed text may carry at its ends: no-break space, the general punctuation
// spaces, line and paragraph separators, the narrow no-break and ideographic spaces.
std::size_t SpaceLengthAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (IsSpace(c)) return 1;
    auto rest = text.substr(at);
    if (rest.starts_with("\xC2\xA0") || rest.starts_with("\xC2\x85")) return 2;
    if (rest.size() >= 3 && rest[0] == '\xE2' && rest[1] == '\x80') {
        const auto third = static_cast<unsigned char>(rest[2]);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) return 3;
    }
    if (rest.starts_with("\xE2\x81\x9F") || rest.starts_with("\xE3\x80\x80") ||
        rest.starts_with("\xE1\x9A\x80"))
        return 3;
    return 0;
}

// The drafts of a stored envelope that can be written back: read texts are bounded as written ones
// are, so an envelope that reads fine but would be too large to save again (written records carry
// every key) never leaves the account unable to save any later edit. The draft being opened comes
// first; the others keep their order while they fit, and any left out are logged, never dropped in
// silence.
std::vector<SupportDraftStore::Draft> WithinWriteLimit(std::vector<SupportDraftStore::Draft> drafts,
                                                       std::string_view openedKey) {
    const std::size_t frame = ToJson(SupportDraftStore::Envelope{}).size();  // {"drafts":[]}
    std::vector<std::size_t> sizes;
    sizes.reserve(drafts.size());
    std::size_t total = frame;
    for (const auto& draft : drafts) {
        sizes.push_back(ToJson(draft).size() + 1);  // with its comma
        total += sizes.back();
    }
    if (total <= SecureSessionStore::MaxValueBytes + 1) return drafts;

    std::vector<bool> keep(drafts.size(), false);
    std::size_t used = frame;
    auto take = [&](std::size_t i) {
        if (keep[i] || used + sizes[i] > SecureSessionStore::MaxValueBytes + 1) return;
        keep[i] = true;
        used += sizes[i];
    };
    for (std::size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].key && *drafts[i].key == openedKey) {
            take(i);
            break;
        }
    for (std::size_t i = 0; i < drafts.size(); ++i) take(i);
    std::vector<SupportDraftStore::Draft> kept;
    for (std::size_t i = 0; i < drafts.size(); ++i)
        if (keep[i]) kept.push_back(std::move(drafts[i]));
    Log::Warning("Support drafts: the stored envelope is too large to save again; " +
                 std::to_string(drafts.size() - kept.size()) + " of " + std::to_string(drafts.size()) +
                 " drafts were left out");
    return kept;
}

}  // namespace

std::string SupportDraftStore::Trim(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto length = SpaceLengthAt(text, start);
        if (length == 0) break;
        start += length;
    }
    text = text.substr(start);
    // From the end: step back over whole UTF-8 sequences.
    while (!text.empty()) {
        std::size_t begin = text.size() - 1;
        while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        if (SpaceLengthAt(text, begin) != text.size() - begin) break;
        text = text.substr(0, begin);
    }
    return std::string(text);
}

std::string SupportDraftStore::Scope(std::string_view origin, std::string_view account) {
    while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
    return std::string(origin) + "/local-support-drafts/" + EscapeDataString(account);
}

std::shared_ptr<SupportDraftStore::Draft> SupportDraftStore::Open(const std::string& scope,
                                                                  std::string_view key) {
    auto found = accounts.find(scope);
    if (found == accounts.end()) {
        Account account;
        if (const auto text = secure.TryRead(scope)) {
            // A text that does not parse counts as nothing; the next save replaces it.
            if (auto envelope = ParseRecord<Envelope>(*text); envelope && envelope->drafts) {
                for (auto& draft : WithinWriteLimit(std::move(*envelope->drafts), key))
                    account.drafts.push_back(std::make_shared<Draft>(std::move(draft)));
            }
        }
        found = accounts.emplace(scope, std::move(account)).first;
    }
    for (const auto& draft : found->second.drafts)
        if (draft->key && *draft->key == key) return draft;
    auto draft = std::make_shared<Draft>();
    draft->key = std::string(key);
    found->second.drafts.push_back(draft);
    return draft;
}

bool SupportDraftStore::Save(const std::string& scope) {
    const auto found = accounts.find(scope);
    if (found == accounts.end()) return true;
    Envelope envelope;
    for (const auto& draft : found->second.drafts) {
        const bool hasBody = draft->body && !draft->body->empty();
        const bool hasCommand = draft->command && !draft->command->empty();
        if (hasBody || hasCommand) envelope.drafts->push_back(*draft);
    }
    if (!SecureSessionStore::IsPersistent()) return true;
    if (!envelope.drafts->empty()) {
        const auto json = ToJson(envelope);
        if (json.size() > SecureSessionStore::MaxValueBytes) {
            // The working copy keeps the edit; the caller tells the player it was not saved.
            Log::Warning("Support drafts: " + std::to_string(json.size()) +
                         " bytes are over the secure store's limit; not saved");
            return false;
        }
        return secure.TryWrite(scope, json);
    }
    return secure.Delete(scope);
}

void SupportDraftStore::Accept(const std::string& scope, Draft& draft, std::string_view submitted,
                               std::string_view command) {
    if (draft.command.value_or(std::string()) != command || !draft.command) return;
    draft.pendingBody.reset();
    draft.command.reset();
    if (Trim(draft.body.value_or(std::string())) == submitted) draft.body = std::string();
    Save(scope);
}

void SupportDraftStore::Forget(const std::string& scope) {
    accounts.erase(scope);
    secure.Delete(scope);
}

}  // namespace velmo
