#pragma once
// Support's pages on the small section context as the app builds them, with the account's pages
// that share its drafts (the profile forgets a deleted account's) and sign the player in.
#include "screens/account/account_pages.h"
#include "screens/section_context.h"
#include "screens/support/support_screen.h"
#include "services/support_draft_binding.h"
#include "shell/game_panel.h"
#include "shell/support_operations.h"

namespace velmo::testing {

class SupportPages final : public SupportOperations {
public:
    explicit SupportPages(SectionContext& context)
        : context(context), support(context.Context()), account(context, this) {}
    // A form still open ends its draft binding (which saves into the screen's store) before the
    // screen goes, as in the app, whose host ends the binding before the app and its screens.
    ~SupportPages() override {
        context.panel->CloseDialog();
        context.Frame();
    }
    SupportPages(const SupportPages&) = delete;
    SupportPages& operator=(const SupportPages&) = delete;

    SupportDraftStore& SupportDrafts() override { return support.SupportDrafts(); }

private:
    SectionContext& context;

public:
    SupportScreen support;
    AccountPages account;
};

}  // namespace velmo::testing
