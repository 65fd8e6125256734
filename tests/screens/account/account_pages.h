#pragma once
// The account's pages on the small section context, built as the app builds them: the e-mail
// sign-in sheets, and the profile with the look keeper's badge and support's drafts (by default kept
// as the support screen keeps them, on the device's secure storage). While they live, the shell's
// sign-out does to them what the app's does: the page is dropped, the match let go and the client's
// session cleared, then Home is asked for.
#include <memory>

#include "platform/secure_storage/secure_string_storage.h"
#include "screens/account/email_access_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/look_keeper_operations.h"
#include "screens/section_context.h"
#include "services/secure_session_store.h"
#include "services/support_draft_binding.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/match_host.h"
#include "shell/section_page.h"
#include "shell/support_operations.h"

namespace velmo::testing {

// Support's drafts opened on the device's secure storage at their first use.
class DeviceSupportDrafts final : public SupportOperations {
public:
    explicit DeviceSupportDrafts(platform::ISecureStringStorage& storage) : storage(storage) {}

    SupportDraftStore& SupportDrafts() override {
        if (!drafts) {
            secure = std::make_unique<SecureSessionStore>(storage);
            drafts = std::make_unique<SupportDraftStore>(*secure);
        }
        return *drafts;
    }

private:
    platform::ISecureStringStorage& storage;
    std::unique_ptr<SecureSessionStore> secure;
    std::unique_ptr<SupportDraftStore> drafts;
};

class AccountPages {
public:
    // support: the drafts the profile forgets (none: the device's own).
    explicit AccountPages(SectionContext& context, SupportOperations* support = nullptr)
        : context(context),
          drafts(context.secure),
          looks(*context.looks),
          email(context.Context()),
          profile(context.Context(), email, looks, support ? *support : drafts) {
        context.shell.Cleared = [&context] {
            context.section->DropPage();
            if (const auto& online = context.match->Online()) online->ClearSession();
            context.match->Clear();
            if (VelmoApiClient* api = context.Client()) api->ClearSession();
            context.nav.ShowHomeScreen();
        };
    }
    ~AccountPages() { context.shell.Cleared = nullptr; }
    AccountPages(const AccountPages&) = delete;
    AccountPages& operator=(const AccountPages&) = delete;

private:
    SectionContext& context;
    DeviceSupportDrafts drafts;

public:
    LookKeeperOperations looks;
    EmailAccessScreen email;
    ProfileScreen profile;
};

}  // namespace velmo::testing
