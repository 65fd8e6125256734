#pragma once
// The account's pages on the small section context, built as the app builds them: the e-mail
// sign-in sheets, and the profile with the support screen's drafts and the look keeper's badge. While
// they live, the shell's sign-out does to them what the app's does: the page is dropped, the match
// let go and the client's session cleared, then Home is asked for.
#include <memory>

#include "screens/account/email_access_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/keeper_look_operations.h"
#include "screens/section_context.h"
#include "screens/support/support_screen.h"
#include "services/support_draft_binding.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/match_host.h"
#include "shell/section_page.h"
#include "shell/support_operations.h"

namespace velmo::testing {

class AccountPages final : public SupportOperations {
public:
    explicit AccountPages(SectionContext& context)
        : context(context),
          looks(*context.looks),
          support(context.Context()),
          email(context.Context()),
          profile(context.Context(), email, looks, *this) {
        context.shell.Cleared = [&context] {
            context.section->DropPage();
            if (const auto& online = context.match->Online()) online->ClearSession();
            context.match->Clear();
            if (VelmoApiClient* api = context.Client()) api->ClearSession();
            context.nav.ShowHomeScreen();
        };
    }
    ~AccountPages() override { context.shell.Cleared = nullptr; }
    AccountPages(const AccountPages&) = delete;
    AccountPages& operator=(const AccountPages&) = delete;

    SupportDraftStore& SupportDrafts() override { return support.SupportDrafts(); }

private:
    SectionContext& context;

public:
    KeeperLookOperations looks;
    SupportScreen support;
    EmailAccessScreen email;
    ProfileScreen profile;
};

}  // namespace velmo::testing
