#pragma once
// SectionPage: the frame of the section screens (the rail with its back button and tabs, the heading
// and the scrolled content), the rows a section stacks in it, its loads, and the way back from it.
// One page is on show at a time: BeginMeta replaces the last one, and a page handle tells a load
// that finishes late whether its page is still the one on show. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "shell/back_navigation.h"
#include "shell/screen_id.h"
#include "ui/ui_role.h"

namespace velmo {

namespace platform::ui2d {
class Node;
class ScrollView;
}  // namespace platform::ui2d

class LocalizedTextLabel;
class SectionFlow;
class SectionShell;
class GamePanel;
class MatchHost;
class Navigator;
class ScreenFrame;
class ShellServices;
class UiControl;

class SectionPage {
    struct Shown;

public:
    using Callback = std::function<void()>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;

    // What a section keeps of the page it built: whether that page is still the one on show. It is
    // gone once another page began, the screen changed or the page was dropped; a copy outlives the
    // frame safely (it then reads as gone).
    class Page {
    public:
        Page() = default;
        bool Alive() const;
        // Another page began (or the page was dropped) since this one; the screen may not matter.
        bool Replaced() const { return shown.expired(); }

    private:
        friend class SectionPage;
        explicit Page(std::weak_ptr<const Shown> shown) : shown(std::move(shown)) {}
        std::weak_ptr<const Shown> shown;
    };

    // The frame the pages are built in, the services they load with (the backend client, the device,
    // the board set aside while a page shows), the panel whose rows they match, and what the ways
    // back read (back_navigation.h).
    explicit SectionPage(BackNavigationParts parts);
    // The screens the page opens (its tabs, its retry, Home), which are built after the page; until
    // then the page opens nothing.
    void UseScreens(Navigator& navigator, BackTargets& targets);
    ~SectionPage();
    SectionPage(const SectionPage&) = delete;
    SectionPage& operator=(const SectionPage&) = delete;

    // --- The frame ---
    // A new screen with the section frame: the rail (the profile tabs when `tabs`, and always for the
    // seasons), the heading and the scrolled content. No back action: the back goes home.
    Page BeginMeta(ScreenId id, const UiText& title, Callback back, bool tabs);
    Page BeginLearningScreen(ScreenId id, const UiText& title, Callback back);
    // A new screen with the bare frame (no tabs, no heading disc, no scrolled content): the screen
    // fills the frame's content itself. `back` is what the rail's button and the back key do.
    Page BeginFrame(ScreenId id, const UiText& title, const std::string& activeSection, Callback back);
    // The opening of a section that loads: the frame, then its loading text (a 64-high row).
    Page OpenSection(ScreenId id, const UiText& title, Callback back, bool tabs, const char* loadingKey);
    // The page on show (or the last one begun), for a sheet that must know whether it was replaced.
    Page CurrentPage() const { return Page(shown); }
    // No page is current any more: every load in flight draws nothing.
    void DropPage();
    // Makes sure of a session (a guest one when signed out); on failure the page shows the error
    // with a retry. done(ok), unless the page is gone by then.
    platform::Routine MetaSession(Page page, std::function<void(bool)> done);
    // GET `path` and read the body as a T; a bare JSON array (array = true) is read as the field
    // "items" of T. completed(value, none) or completed(none, error). (meta_get.h)
    template <typename T>
    platform::Routine MetaGet(std::string path, std::function<void(std::optional<T>, UiText)> completed,
                              bool array);
    // The parsing half of MetaGet, on a reply body.
    template <typename T>
    static std::pair<std::optional<T>, UiText> ReadMetaReply(const std::string& body, bool array);

    // --- Rows of the scrolled content ---
    platform::ui2d::Node& MetaRow(const std::string& name, float height);
    LocalizedTextLabel& MetaText(const UiText& text, float height, bool heading);
    LocalizedTextLabel& MetaText(const std::string& text, float height, bool heading);
    UiControl& MetaButton(const UiText& title, Callback action, bool primary);
    UiControl& MetaActions(const UiText& first, Callback firstAction, const UiText& second,
                           Callback secondAction, bool primary);
    void MetaFailure(const UiText& error, Callback retry);
    void MetaNotice(const UiText& message);
    void MetaDivider(platform::ui2d::Node& row);
    void MetaClear();
    LocalizedTextLabel& SectionLabel(const UiText& text, platform::ui2d::Node& rect, float size, UiRole role,
                                     bool heading, int alignment);
    UiControl& SectionAction(const UiText& title, platform::ui2d::Node& rect, Callback action, bool primary,
                             UiRole role);
    platform::ui2d::Node& MakeSectionScroll(platform::ui2d::Node& parent, const std::string& name,
                                            platform::ui2d::ScrollView*& scroll);
    // A child of a section row stretched over it less the insets (interface units).
    static platform::ui2d::Node& SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                              float left, float right, float top, float bottom);

    // --- Texts ---
    static UiText MetaPlayerName(const std::string& name);
    static UiText MetaDate(const std::string& text);
    static UiText LeagueName(const std::string& league);

    // --- What the page shows ---
    SectionShell* Shell() const;
    platform::ui2d::Node* MetaContent() const;
    SectionFlow* MetaFlow() const;
    platform::ui2d::ScrollView* MetaScroll() const;
    float MetaY() const { return metaY; }

    // --- The way back: the back key, the return and reload tables (back_navigation.h) ---
    BackNavigation& Back() { return back; }
    const BackNavigation& Back() const { return back; }
    void NavigateProfileSection(const std::string& key);

private:
    // The page on show: its screen's root.
    struct Shown {
        const SectionPage* Owner = nullptr;
        Rect Root;
    };
    bool Showing(const Shown& page) const;
    // The screen and the page's bookkeeping, before any frame is built.
    Page BeginScreen(ScreenId id, Callback back);

    void GoHome();

    ScreenFrame& frame;
    ShellServices& services;
    GamePanel& panel;
    Navigator* nav = nullptr;
    BackNavigation back;
    std::shared_ptr<Shown> shown;
    Rect metaContent;
    float metaY = 0;
    platform::ui2d::Handle<SectionShell> sectionShell;
    platform::ui2d::Handle<SectionFlow> metaFlow;
    platform::ui2d::Handle<platform::ui2d::ScrollView> metaScroll;
};

}  // namespace velmo
