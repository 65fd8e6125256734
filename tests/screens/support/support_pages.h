#pragma once
// Support's pages on the small section context as the app builds them, with the account's pages
// that share its drafts (the profile forgets a deleted account's) and sign the player in.
#include "screens/account/account_pages.h"
#include "screens/section_context.h"
#include "screens/support/support_screen.h"
#include "services/support_draft_binding.h"
#include "shell/support_operations.h"

namespace velmo::testing {

class SupportPages final : public SupportOperations {
public:
    explicit SupportPages(SectionContext& context) : support(context.Context()), account(context, this) {}

    SupportDraftStore& SupportDrafts() override { return support.SupportDrafts(); }

    SupportScreen support;
    AccountPages account;
};

}  // namespace velmo::testing
