// The "Information" (about) screen, the packaged licence notices and the two gallery screens.
#include "board/board_view.h"
#include "localisation/l.h"
#include "platform/core/resources.h"
#include "platform/ui2d/node.h"
#include "services/account_records.h"
#include "services/account_rules.h"
#include "shell/velmo_app.h"
#include "ui/component_specimen.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

#ifndef VELMO_VERSION
// Used when the build defines no version, so that the string joined in ShowInformation still
// compiles.
#define VELMO_VERSION "0"
#endif

namespace velmo {

void VelmoApp::ShowInformation() {
    // The way back is captured only on arrival from elsewhere. Going from settings to this screen,
    // on to the licences and back here keeps settings as the target; capturing again would make
    // Back lead to the licences.
    if (CurrentScreen != ScreenId::Information && CurrentScreen != ScreenId::ComponentLicenses)
        informationReturn = CaptureMetaReturn();
    // A copy is handed on, so informationReturn is still there when the licences lead back here.
    // With nothing captured, Back opens the profile.
    Callback back = informationReturn ? informationReturn : Callback([this] { Nav().ShowProfile(); });
    BeginMeta(ScreenId::Information, L::T("info.about"), std::move(back), false);
    MetaText(std::string("VELMO · ") + VELMO_VERSION, 70, true);
    // When the metadata is missing or cannot be parsed, the publisher and the three links are left
    // out and the buttons below still appear.
    if (auto text = platform::Resources::LoadText("ReleaseMetadata"))
        if (auto release = ParseRecord<PublicReleaseInformation>(*text)) {
            MetaText(release->publisherName.value_or(""), 70, false);
            InformationLink(L::T("info.privacy"), release->privacyPolicyUrl.value_or(""));
            InformationLink(L::T("info.terms"), release->termsUrl.value_or(""));
            InformationLink(L::T("info.support_site"), release->supportUrl.value_or(""));
        }
    MetaButton(
        L::T("info.rules"), [this] { ShowRulesReference(); }, false);
    MetaButton(
        L::T("support.title"), [this] { ShowSupport(); }, false);
    MetaButton(
        L::T("info.licenses"), [this] { ShowComponentLicenses(); }, false);
#ifdef VELMO_DEVELOPMENT_BUILD
    // Development builds open the interface's component gallery from here.
    MetaButton(
        L::T("info.gallery"), [this] { ShowComponentControls(); }, false);
#endif
}

// An absent metadata field arrives as an empty address and so produces no button.
void VelmoApp::InformationLink(const UiText& title, const std::string& url) {
    // Only absolute https addresses are offered; anything else is left out.
    if (!account::IsHttpsLink(url)) return;
    MetaButton(
        title,
        [this, url] {
            // The device is tested when the button is pressed, and the callback owns its copy of
            // the address because it outlives this call.
            if (platform.Device) platform.Device->OpenUrl(url);
        },
        false);
}

// Both ways out call ShowInformation while this screen is current, which is why the return
// captured there survives.
void VelmoApp::ShowComponentLicenses() {
    BeginMeta(
        ScreenId::ComponentLicenses, L::T("info.licenses"), [this] { ShowInformation(); }, false);
    if (auto notices = platform::Resources::LoadText("Legal/ThirdPartyNotices"))
        for (const auto& block : account::NoticeBlocks(*notices)) MetaText(block, 80, false);
    MetaButton(
        L::T("info.about"), [this] { ShowInformation(); }, false);
}

void VelmoApp::ShowComponentControls() {
    NewScreen(ScreenId::ComponentControls);
    if (Board) Board->SetGameView(false, false, 72, 32);
    // The root is read after NewScreen, so it belongs to the new screen. The specimen takes both
    // objects by reference, so without either one nothing is built.
    if (!screenRoot.Get() || !platform.Device) return;
    auto& specimen = ComponentSpecimen::BuildInputState(*screenRoot.Get(), *platform.Device);
    specimen.BackRequested.Subscribe([this] { Nav().ShowHome(); });
    specimen.ReferenceRequested.Subscribe([this] { ShowComponentReference(); });
    // A chosen skin is the player's: it is saved and worn like one applied in the collection.
    specimen.SkinRequested.Subscribe([this](BoardSkin chosen) {
        // The skin is applied before the screen is rebuilt, so the new specimen is made with the
        // choice already in force.
        Nav().ApplySkin(chosen);
        ShowComponentControls();
    });
}

// Back leads to the controls gallery, not home, and no device is needed here.
void VelmoApp::ShowComponentReference() {
    NewScreen(ScreenId::Components);
    if (Board) Board->SetGameView(false, false, 72, 32);
    if (!screenRoot.Get()) return;
    auto& specimen = ComponentSpecimen::Build(*screenRoot.Get());
    specimen.BackRequested.Subscribe([this] { ShowComponentControls(); });
    specimen.SkinRequested.Subscribe([this](BoardSkin chosen) {
        Nav().ApplySkin(chosen);
        ShowComponentReference();
    });
}

}  // namespace velmo
