// The "Information" (about) screen, the packaged licence notices and the two gallery screens.
#include "screens/support/information_screen.h"

#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/core/resources.h"
#include "platform/device/device.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "services/wire_json.h"
#include "shell/look_operations.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/shell_services.h"
#include "ui/component_specimen.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

#ifndef VELMO_VERSION
// A build that sets no version shows 0: the first line of the page then reads "VELMO · 0".
#define VELMO_VERSION "0"
#endif

namespace velmo {

InformationScreen::InformationScreen(ScreenContext context, LookOperations& look)
    : services(context.Services),
      screenFrame(context.Frame),
      sectionPage(context.Section),
      nav(context.Nav),
      look(look) {}

void InformationScreen::ShowInformation() {
    // The way back is taken only on entry from outside. Returning from the licences must not
    // replace it, or Back could lead to the licences again.
    if (screenFrame.CurrentScreen() != ScreenId::Information &&
        screenFrame.CurrentScreen() != ScreenId::ComponentLicenses)
        sectionPage.Back().KeepReturn(BackNavigation::Family::Information,
                                      sectionPage.Back().CaptureMetaReturn());
    const Callback& kept = sectionPage.Back().KeptReturn(BackNavigation::Family::Information);
    // A copy is handed on, so the kept return stays in place for the next visit; with none kept,
    // Back goes to the profile.
    Callback back = kept ? kept : Callback([this] { nav.ShowProfile(); });
    sectionPage.BeginMeta(ScreenId::Information, L::T("info.about"), std::move(back), false);
    sectionPage.MetaText(std::string("VELMO · ") + VELMO_VERSION, 70, true);
    // A missing or unreadable record costs only the publisher and the links; the buttons below are
    // added regardless.
    if (auto text = platform::Resources::LoadText("ReleaseMetadata"))
        if (auto release = ParseRecord<PublicReleaseInformation>(*text)) {
            sectionPage.MetaText(release->publisherName.value_or(""), 70, false);
            // An absent address becomes an empty string, which InformationLink leaves out like any
            // other that is not https.
            InformationLink(L::T("info.privacy"), release->privacyPolicyUrl.value_or(""));
            InformationLink(L::T("info.terms"), release->termsUrl.value_or(""));
            InformationLink(L::T("info.support_site"), release->supportUrl.value_or(""));
        }
    sectionPage.MetaButton(
        L::T("info.rules"), [this] { nav.ShowRulesReference(); }, false);
    sectionPage.MetaButton(
        L::T("support.title"), [this] { nav.ShowSupport(); }, false);
    sectionPage.MetaButton(
        L::T("info.licenses"), [this] { ShowComponentLicenses(); }, false);
#ifdef VELMO_DEVELOPMENT_BUILD
    // Development builds open the interface's component gallery from here.
    sectionPage.MetaButton(
        L::T("info.gallery"), [this] { ShowComponentControls(); }, false);
#endif
}

void InformationScreen::InformationLink(const UiText& title, const std::string& url) {
    // Only absolute https addresses are offered; anything else is left out.
    if (!account::IsHttpsLink(url)) return;
    // The button keeps its own copy of the address, because the release record it came from is
    // gone once ShowInformation returns. The device is looked up at the press; without one nothing
    // opens.
    sectionPage.MetaButton(
        title,
        [this, url] {
            if (services.Device()) services.Device()->OpenUrl(url);
        },
        false);
}

// Back and the last button both run ShowInformation, which finds ComponentLicenses as the current
// screen and so keeps the earlier return. Without the packaged text only the button is added.
void InformationScreen::ShowComponentLicenses() {
    sectionPage.BeginMeta(
        ScreenId::ComponentLicenses, L::T("info.licenses"), [this] { ShowInformation(); }, false);
    if (auto notices = platform::Resources::LoadText("Legal/ThirdPartyNotices"))
        for (const auto& block : account::NoticeBlocks(*notices)) sectionPage.MetaText(block, 80, false);
    sectionPage.MetaButton(
        L::T("info.about"), [this] { ShowInformation(); }, false);
}

void InformationScreen::ShowComponentControls(float scroll) {
    screenFrame.NewScreen(ScreenId::ComponentControls);
    if (services.Board()) services.Board()->SetGameView(false, false, 72, 32);
    // Checked after NewScreen, because the specimen goes under the new screen's root; without a
    // root or a device none is built.
    if (!screenFrame.ScreenRoot().Get() || !services.Device()) return;
    auto& specimen = ComponentSpecimen::BuildInputState(*screenFrame.ScreenRoot().Get(), *services.Device());
    if (auto* view = specimen.Scroll()) view->SetPosition(scroll);
    specimen.BackRequested.Subscribe([this] { nav.ShowHomeScreen(); });
    specimen.ReferenceRequested.Subscribe([this] { ShowComponentReference(); });
    // A chosen skin is the player's: it is saved and worn like one applied in the collection. The
    // page is built again in the new look and still shows the chooser that was used.
    platform::ui2d::Handle<ComponentSpecimen> shown(&specimen);
    specimen.SkinRequested.Subscribe([this, shown](BoardSkin chosen) {
        const ComponentSpecimen* page = shown.Get();
        // Read before the skin is applied and the page replaced: a list at 340 gives 340, which
        // the rebuilt page passes to SetPosition. If the page or its scroll view is gone, it is 0.
        const float kept = page && page->Scroll() ? page->Scroll()->Position() : 0;
        look.ApplySkin(chosen);
        ShowComponentControls(kept);
    });
}

// Rebuilds itself after a skin choice like the controls page, but carries no scroll position over.
// Back calls ShowComponentControls with its default, so that list starts at the top.
void InformationScreen::ShowComponentReference() {
    screenFrame.NewScreen(ScreenId::Components);
    if (services.Board()) services.Board()->SetGameView(false, false, 72, 32);
    if (!screenFrame.ScreenRoot().Get()) return;
    auto& specimen = ComponentSpecimen::Build(*screenFrame.ScreenRoot().Get());
    specimen.BackRequested.Subscribe([this] { ShowComponentControls(); });
    specimen.SkinRequested.Subscribe([this](BoardSkin chosen) {
        look.ApplySkin(chosen);
        ShowComponentReference();
    });
}

}  // namespace velmo
