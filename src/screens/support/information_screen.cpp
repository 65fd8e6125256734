// The "Information" (about) screen, the packaged licence notices and the two gallery screens.
#include "screens/support/information_screen.h"

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/core/resources.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/wire_json.h"
#include "shell/look_operations.h"
#include "shell/navigator.h"
#include "shell/section_page.h"
#include "shell/velmo_app.h"
#include "ui/component_specimen.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

#ifndef VELMO_VERSION
#define VELMO_VERSION "0"
#endif

namespace velmo {

InformationScreen::InformationScreen(ScreenContext context, LookOperations& look)
    : app(context.App), nav(context.Nav), look(look) {}

void InformationScreen::ShowInformation() {
    if (app.Frame().CurrentScreen() != ScreenId::Information &&
        app.Frame().CurrentScreen() != ScreenId::ComponentLicenses)
        app.Section().Back().KeepReturn(BackNavigation::Family::Information,
                                        app.Section().Back().CaptureMetaReturn());
    const Callback& kept = app.Section().Back().KeptReturn(BackNavigation::Family::Information);
    Callback back = kept ? kept : Callback([this] { nav.ShowProfile(); });
    app.Section().BeginMeta(ScreenId::Information, L::T("info.about"), std::move(back), false);
    app.Section().MetaText(std::string("VELMO · ") + VELMO_VERSION, 70, true);
    if (auto text = platform::Resources::LoadText("ReleaseMetadata"))
        if (auto release = ParseRecord<PublicReleaseInformation>(*text)) {
            app.Section().MetaText(release->publisherName.value_or(""), 70, false);
            InformationLink(L::T("info.privacy"), release->privacyPolicyUrl.value_or(""));
            InformationLink(L::T("info.terms"), release->termsUrl.value_or(""));
            InformationLink(L::T("info.support_site"), release->supportUrl.value_or(""));
        }
    app.Section().MetaButton(
        L::T("info.rules"), [this] { nav.ShowRulesReference(); }, false);
    app.Section().MetaButton(
        L::T("support.title"), [this] { nav.ShowSupport(); }, false);
    app.Section().MetaButton(
        L::T("info.licenses"), [this] { ShowComponentLicenses(); }, false);
#ifdef VELMO_DEVELOPMENT_BUILD
    // Development builds open the interface's component gallery from here.
    app.Section().MetaButton(
        L::T("info.gallery"), [this] { ShowComponentControls(); }, false);
#endif
}

void InformationScreen::InformationLink(const UiText& title, const std::string& url) {
    // Only absolute https addresses are offered; anything else is left out.
    if (!account::IsHttpsLink(url)) return;
    app.Section().MetaButton(
        title,
        [this, url] {
            if (app.Services().Device()) app.Services().Device()->OpenUrl(url);
        },
        false);
}

void InformationScreen::ShowComponentLicenses() {
    app.Section().BeginMeta(
        ScreenId::ComponentLicenses, L::T("info.licenses"), [this] { ShowInformation(); }, false);
    if (auto notices = platform::Resources::LoadText("Legal/ThirdPartyNotices"))
        for (const auto& block : account::NoticeBlocks(*notices)) app.Section().MetaText(block, 80, false);
    app.Section().MetaButton(
        L::T("info.about"), [this] { ShowInformation(); }, false);
}

void InformationScreen::ShowComponentControls(float scroll) {
    app.Frame().NewScreen(ScreenId::ComponentControls);
    if (app.Services().Board()) app.Services().Board()->SetGameView(false, false, 72, 32);
    if (!app.Frame().ScreenRoot().Get() || !app.Services().Device()) return;
    auto& specimen =
        ComponentSpecimen::BuildInputState(*app.Frame().ScreenRoot().Get(), *app.Services().Device());
    if (auto* view = specimen.Scroll()) view->SetPosition(scroll);
    specimen.BackRequested.Subscribe([this] { nav.ShowHomeScreen(); });
    specimen.ReferenceRequested.Subscribe([this] { ShowComponentReference(); });
    // A chosen skin is the player's: it is saved and worn like one applied in the collection. The
    // page is built again in the new look and still shows the chooser that was used.
    platform::ui2d::Handle<ComponentSpecimen> shown(&specimen);
    specimen.SkinRequested.Subscribe([this, shown](BoardSkin chosen) {
        const ComponentSpecimen* page = shown.Get();
        const float kept = page && page->Scroll() ? page->Scroll()->Position() : 0;
        look.ApplySkin(chosen);
        ShowComponentControls(kept);
    });
}

void InformationScreen::ShowComponentReference() {
    app.Frame().NewScreen(ScreenId::Components);
    if (app.Services().Board()) app.Services().Board()->SetGameView(false, false, 72, 32);
    if (!app.Frame().ScreenRoot().Get()) return;
    auto& specimen = ComponentSpecimen::Build(*app.Frame().ScreenRoot().Get());
    specimen.BackRequested.Subscribe([this] { ShowComponentControls(); });
    specimen.SkinRequested.Subscribe([this](BoardSkin chosen) {
        look.ApplySkin(chosen);
        ShowComponentReference();
    });
}

}  // namespace velmo
