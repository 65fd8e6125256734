#include "services/signing_key_registry.h"

#include <string_view>

#include "rules/fair_dice.h"

namespace velmo {

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

void SigningKeyRegistry::Add(const WireText& pem) {
    if (!pem || IsBlank(*pem)) return;
    // Only a real P-256 key counts: text that merely decodes would make the key check pass and
    // every signature check fail later with a less helpful message.
    if (!FairDice::IsP256PublicKey(*pem)) return;
    auto id = FairDice::PublicKeyId(*pem);
    if (!id) return;
    keys.insert_or_assign(*id, *pem);
}

std::optional<std::string> SigningKeyRegistry::For(const WireText& matchKeyId) const {
    if (!matchKeyId) return std::nullopt;
    auto it = keys.find(*matchKeyId);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

}  // namespace velmo
