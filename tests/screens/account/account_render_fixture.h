#pragma once
// The account's pages (and support's, reached from the profile) drawn on the small section context
// in the test's language, against the test backend's account data and support routes; the PNGs are
// named account_<name>_<language>.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/account_data_routes.h"
#include "backend/support_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "screens/section_render_fixture.h"

namespace velmo::testing {

class AccountPagesRenderFixture : public SectionRenderFixture,
                                  public ::testing::WithParamInterface<UiLanguage> {
protected:
    void AddRoutes() override {
        accountData = std::make_unique<backend::AccountDataRoutes>(server);
        support = std::make_unique<backend::SupportRoutes>(server);
    }
    bool TrustsSigningKey() const override { return false; }
    UiLanguage Language() const override { return GetParam(); }

    void Draw(const std::string& name) { DrawPicture("account_" + name + "_" + LanguageSuffix()); }

    std::unique_ptr<backend::AccountDataRoutes> accountData;
    std::unique_ptr<backend::SupportRoutes> support;
};

}  // namespace velmo::testing
