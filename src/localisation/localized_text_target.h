#pragma once
// ILocalizedTextTarget: what the interface layer's text labels implement so that L::Set can bind
// them to a UiText. The label owns its LocalizedLabel binding (made by the first L::Set), so a
// destroyed label can never be written to.

#include <memory>
#include <string_view>

namespace velmo {

class LocalizedLabel;

class ILocalizedTextTarget {
public:
    ILocalizedTextTarget(const ILocalizedTextTarget&) = delete;
    ILocalizedTextTarget& operator=(const ILocalizedTextTarget&) = delete;
    virtual ~ILocalizedTextTarget();

    // Shows `text` exactly as given (never parsed as markup by the binding).
    virtual void SetText(std::string_view text) = 0;

    // The label's binding, or null before the first L::Set.
    LocalizedLabel* Localized() const noexcept { return localized.get(); }
    // The label's binding, made (enabled) when there is none.
    LocalizedLabel& EnsureLocalized();

protected:
    ILocalizedTextTarget();

private:
    std::unique_ptr<LocalizedLabel> localized;
};

}  // namespace velmo
