// The rules reference ("Rules"), one chapter ("RuleChapter") with its diagram, and the way from a
// chapter to its exercises.
#include "screens/learning/rules_reference_screen.h"

#include <algorithm>

#include "localisation/l.h"
#include "platform/core/resources.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "rules/training_lessons.h"
#include "screens/learning/learning_rules.h"
#include "screens/learning/lessons_library_screen.h"
#include "screens/learning/rule_diagram_view.h"
#include "screens/learning/rulebook_page_layout.h"
#include "services/account_records.h"
#include "services/wire_json.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// No controller and a controller without a match both count as nothing unfinished, so callers can
// pass the handle's pointer unchecked.
bool OnlineUnfinished(const OnlineMatchController* online) {
    return online && online->HasMatch() && !online->IsFinished();
}

// The outside rules document, from the release record packaged with the app.
std::optional<std::string> RulesDocument() {
    // A missing record, one that does not parse and an address the link rule turns down all end as
    // an empty result, and the reference then shows no button for the document.
    auto text = platform::Resources::LoadText("ReleaseMetadata");
    if (!text) return std::nullopt;
    auto release = ParseRecord<PublicReleaseInformation>(*text);
    if (!release) return std::nullopt;
    return learning::RulesDocumentLink(release->rulesDocumentUrl);
}

// The lessons' own text, in the current language.
UiText CorpusText(const LessonText& value) {
    return LessonsLibraryScreen::CorpusText(value);
}

}  // namespace

// Keeps references to the shell's parts and owns none of them, so they have to outlive this
// screen.
RulesReferenceScreen::RulesReferenceScreen(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav) {}

// Stores a plain pointer that this screen does not own. Until it is set, ShowRuleExercises has no
// lessons to open and returns, unless an unfinished online match sends the player on before that
// test.
void RulesReferenceScreen::UseLibrary(LessonsLibraryScreen& lessons) {
    library = &lessons;
}

// Decides the way back from the screen that is current on entry, so this has to happen before
// BeginLearningScreen opens the rules. The choice is stored under the Rules family, which lets it
// last while the player moves between the list and the chapters.
void RulesReferenceScreen::ShowRulesReference() {
    // 1. Where the rules lead back, unless moving between the rules screens.
    switch (learning::RulesReturnFrom(screenFrame.CurrentScreen())) {
        // Leaves the return stored by an earlier entry as it is; replacing it here would lose the
        // place the player first came from.
        case learning::RulesOrigin::Keep:
            break;
        case learning::RulesOrigin::Game: {
            IMatchSession* origin = matchHost.ActiveMatch();
            // Recorded on entry, because the training match may have become a lesson by the time
            // the player goes back. The present lesson state is read again inside the callback and
            // handed to DecideGameReturn beside this one.
            const bool ordinary =
                origin && origin == matchHost.Training().Get() && !matchHost.Training()->IsLesson();
            sectionPage.Back().KeepReturn(BackNavigation::Family::Rules, [this, origin, ordinary] {
                // The controllers are looked up at the moment of return, not on entry, since an
                // online match can end or be cleared while the rules are open.
                const bool originOnline = origin && origin == matchHost.Online().Get();
                switch (learning::DecideGameReturn(
                    originOnline, matchHost.Online() && matchHost.Online()->HasMatch(), ordinary,
                    matchHost.Training() && matchHost.Training()->IsLesson())) {
                    case learning::GameReturn::Home:
                        return nav.ShowHomeScreen();
                    case learning::GameReturn::ResumeTraining:
                        nav.ResumeTraining();
                        break;
                    case learning::GameReturn::ShowOrigin:
                        // The session has to be bound before the game screen opens, so that the
                        // screen shows the match the rules were opened from.
                        matchHost.Bind(origin);
                        nav.ShowGame();
                        break;
                }
                // The rules were opened from the game menu: it opens again.
                if (screenFrame.CurrentScreen() == ScreenId::Game) nav.ShowGameMenu();
            });
            break;
        }
        case learning::RulesOrigin::Settings:
            sectionPage.Back().KeepReturn(BackNavigation::Family::Rules, [this] { nav.ReturnToSettings(); });
            break;
        case learning::RulesOrigin::Information:
            sectionPage.Back().KeepReturn(BackNavigation::Family::Rules, [this] { nav.ShowInformation(); });
            break;
        case learning::RulesOrigin::Library:
            sectionPage.Back().KeepReturn(BackNavigation::Family::Rules,
                                          [this] { nav.ShowTrainingLibrary(); });
            break;
    }
    // 2. The frame.
    const Callback& kept = sectionPage.Back().KeptReturn(BackNavigation::Family::Rules);
    // With no stored return the back action leads to the training library, so the screen still has
    // a way out.
    sectionPage.BeginLearningScreen(ScreenId::Rules, L::T("training.rules_title"),
                                    kept ? kept : Callback([this] { nav.ShowTrainingLibrary(); }));
    const auto& chapters = TrainingLessons::Reference();
    const int count = static_cast<int>(chapters.size());
    // 3. The number of chapters, in the language's counted form.
    if (auto* status = sectionPage.Shell() ? sectionPage.Shell()->Status() : nullptr)
        L::Set(*status, L::T(learning::ChapterCountKey(count), static_cast<std::int64_t>(count)));
    // Without a content node there is nothing to put rows in; the title and the status are already
    // set by then.
    if (!sectionPage.MetaContent()) return;
    // 4. One row per chapter.
    const float h = gamePanel.PrecisionButtonHeight();
    for (int i = 0; i < count; ++i) {
        const auto& chapter = chapters[static_cast<std::size_t>(i)];
        Node& row = sectionPage.MetaRow("Rule row " + chapter.Id(), h);
        // The row captures the chapter's index rather than the chapter, and ShowRuleChapter looks
        // it up again when pressed.
        ListRow& list = ListRow::Create(row, CorpusText(chapter.Title()), [this, i] { ShowRuleChapter(i); });
        list.GetNode().SetName("Rule chapter " + chapter.Id());
        UiElements::Stretch(list.GetNode());
        if (auto* label = list.Label()) {
            label->SetFontSize(19);
            label->SetWrap(true);
            // The title starts 68 units in and the number's box is 52 wide, which leaves 16
            // between them even when a long title wraps.
            label->GetNode().SetOffsetMin({68, label->GetNode().OffsetMin().y});
        }
        auto& number = UiElements::Label(row, "Chapter number", L::Raw(learning::TwoDigits(i)), 20,
                                         UiRole::Accent, 600, true, true);
        number.SetRichText(false);
        number.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Midline);
        UiElements::Box(number.GetNode(), 0, 0, 52, h);
    }
    // 5. The outside rules document, only at an https address.
    if (auto url = RulesDocument()) {
        UiControl& source = sectionPage.MetaButton(
            L::T("training.open_source"),
            [this, link = *url] {
                // The address was copied into the callback because the local result is gone when
                // the button is pressed; the device is looked up at that moment and may be absent.
                if (services.Device()) services.Device()->OpenUrl(link);
            },
            false);
        source.GetNode().SetName("Rule source");
    }
}

void RulesReferenceScreen::ShowRuleChapter(int index) {
    const auto& chapters = TrainingLessons::Reference();
    // This has to come before the clamp: with no chapters the upper bound would be -1, below the
    // lower bound, which std::clamp does not allow.
    if (chapters.empty()) return;
    const int last = static_cast<int>(chapters.size()) - 1;
    // An index out of range opens the nearest chapter: with 8 chapters, 12 becomes 7 and -1
    // becomes 0.
    const int i = std::clamp(index, 0, last);
    const auto& chapter = chapters[static_cast<std::size_t>(i)];
    // 1. The frame, without its standard list.
    sectionPage.BeginLearningScreen(ScreenId::RuleChapter, CorpusText(chapter.Title()),
                                    [this] { ShowRulesReference(); });
    // The chapter builds its own columns in the shell's content node, so the standard list is
    // switched off to keep it from sharing that space.
    if (auto* scroll = sectionPage.MetaScroll()) scroll->GetNode().SetActive(false);
    Node* content = sectionPage.Shell() ? sectionPage.Shell()->Content() : nullptr;
    if (!content) return;
    // 2. The diagram and its caption.
    Node& illustration = UiElements::Rect("Rule illustration " + chapter.Id(), *content);
    Node& diagram = RuleDiagramView::Create(illustration, i);
    auto& caption = UiElements::Label(illustration, "Rule diagram caption", RuleDiagramView::Caption(i), 16,
                                      UiRole::Ink, 400, false, true);
    caption.SetRichText(false);
    caption.SetWrap(true);
    caption.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    // 3. The chapter text.
    Node& reading = UiElements::Rect("Rule reading", *content);
    platform::ui2d::ScrollView* scroll = nullptr;
    // Hands back the node that scrolls, which is both the parent of the body text and the node
    // whose height the page layout later sets.
    Node& text = sectionPage.MakeSectionScroll(reading, "Rule text", scroll);
    auto& body = UiElements::Label(text, "Rule explanation", CorpusText(chapter.Body()), 18, UiRole::Ink, 400,
                                   false, true);
    body.SetRichText(false);
    body.SetWrap(true);
    body.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    // 4. The next chapter, or the contents after the last one; the exercises.
    Node& footer = UiElements::Rect("Rule actions", *content);
    // With 8 chapters, index 6 offers the next chapter and opens 7, while index 7 offers the
    // contents and returns to the list.
    const bool atEnd = i == last;
    Node& nextRect = UiElements::Rect(atEnd ? "Rule contents" : "Rule next", footer);
    sectionPage.SectionAction(
        L::T(atEnd ? "play.contents" : "history.next"), nextRect,
        [this, i, atEnd] { atEnd ? ShowRulesReference() : ShowRuleChapter(i + 1); }, true, UiRole::Accent);
    Node& exercisesRect = UiElements::Rect("Rule exercises", footer);
    // Read once while the page is built, so label, colour and pressable state agree with each
    // other. An unfinished online match takes precedence over the clock chapter's own label.
    const bool busy = OnlineUnfinished(matchHost.Online().Get());
    const char* exercisesKey = busy                      ? "play.exercises_after_match"
                               : chapter.Id() == "clock" ? "play.all_lessons"
                                                         : "training.exercises";
    // The callback needs its own copy of the id together with the index: the id selects the
    // exercises, the index brings the player back here.
    const std::string id = chapter.Id();
    UiControl& exercises = sectionPage.SectionAction(
        L::T(exercisesKey), exercisesRect, [this, id, i] { ShowRuleExercises(id, i); }, false,
        busy ? UiRole::Muted : UiRole::Accent);
    if (auto* action = dynamic_cast<TextAction*>(&exercises))
        if (auto* label = action->Label()) label->SetWrap(true);
    // ShowRuleExercises tests for an online match again, since one may have started after this
    // page was built.
    if (busy) exercises.SetInteractable(false);
    // 5. The page layout.
    content->AddComponent<RulebookPageLayout>().Initialize(illustration, diagram, caption, reading, text,
                                                           body, footer, nextRect, exercisesRect,
                                                           gamePanel.PrecisionButtonHeight());
}

// Opens the exercises that belong to a chapter. The id picks the lesson group, and the index is
// used just for the way back.
void RulesReferenceScreen::ShowRuleExercises(const std::string& chapterId, int chapterIndex) {
    // 1. An online match that is still on comes first.
    if (OnlineUnfinished(matchHost.Online().Get())) return nav.StartRanked();
    if (!library) return;
    // 2-3. The exercises lead back to this chapter.
    Callback back = [this, chapterIndex] { ShowRuleChapter(chapterIndex); };
    // Stored under the Learning family, so the return that the rules list keeps under Rules is
    // untouched. The callback is copied here and moved into ShowLessonGroup below, so this call
    // has to stay first.
    sectionPage.Back().KeepReturn(BackNavigation::Family::Learning, back);
    if (auto group = learning::ExerciseGroup(chapterId))
        return library->ShowLessonGroup(*group, std::move(back));
    // Reached when the chapter id has no lesson group; the return stored above is then the one
    // that leads back to the chapter.
    library->BeginClockExerciseLibrary();
}

}  // namespace velmo
