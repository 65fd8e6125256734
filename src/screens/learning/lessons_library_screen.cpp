// The lessons library ("Lessons"), one lesson group ("LessonGroup") and the lesson-progress reset
// opened from settings.
#include "screens/learning/lessons_library_screen.h"

#include <algorithm>

#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "rules/training_lessons.h"
#include "screens/learning/learning_columns_layout.h"
#include "screens/learning/learning_rules.h"
#include "screens/learning/lesson_list_row_layout.h"
#include "sessions/local_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/section_flow.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/shell_services.h"
#include "ui/glyph.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// Completion marks of every lesson, read when a screen is built.
std::vector<bool> CompletedMarks(const IPreferenceStore* preferences) {
    const auto& lessons = TrainingLessons::All();
    // Entry i belongs to lesson i, so callers index marks and lessons alike. Without preferences
    // the vector keeps its full length with every mark false, and the screens still build, showing
    // nothing completed.
    std::vector<bool> marks(lessons.size(), false);
    if (!preferences) return marks;
    for (std::size_t i = 0; i < lessons.size(); ++i)
        marks[i] = LocalMatchController::IsLessonCompleted(*preferences, lessons[i].Id());
    return marks;
}

LocalizedTextLabel& BoxedLabel(Node& parent, const std::string& name, const UiText& text, float size,
                               UiRole role, int weight, bool heading, float x, float y, float width,
                               float height) {
    auto& label = UiElements::Label(parent, name, text, size, role, weight, heading, true);
    label.SetRichText(false);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Top);
    UiElements::Box(label.GetNode(), x, y, width, height);
    return label;
}

}  // namespace

LessonsLibraryScreen::LessonsLibraryScreen(ScreenContext context)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      sectionPage(context.Section),
      nav(context.Nav) {}

UiText LessonsLibraryScreen::LessonGroupTitle(int group) {
    return L::T(learning::GroupTitleKey(group));
}

UiText LessonsLibraryScreen::CorpusText(const LessonText& value) {
    return LearningCopy::For(value);
}

// Builds the whole screen from the completion marks as they stand at the call. Nothing here
// updates it afterwards: a lesson completed later shows when the library is built again.
void LessonsLibraryScreen::ShowTrainingLibrary() {
    // 1. A lesson group or a running lesson keeps the library's way back.
    const bool lessonRunning = matchHost.Training() && matchHost.Training()->IsLesson();
    // The check looks at the screen being left, so it has to come before BeginLearningScreen. If
    // the way back is not to be kept, an empty one replaces it before KeptReturn is read below.
    if (!learning::LibraryKeepsReturn(screenFrame.CurrentScreen(), lessonRunning))
        sectionPage.Back().KeepReturn(BackNavigation::Family::Learning, {});
    // 2. The frame, without its standard list.
    sectionPage.BeginLearningScreen(ScreenId::Lessons, L::T("training.title"),
                                    sectionPage.Back().KeptReturn(BackNavigation::Family::Learning));
    if (auto* scroll = sectionPage.MetaScroll()) scroll->GetNode().SetActive(false);
    Node* content = sectionPage.Shell() ? sectionPage.Shell()->Content() : nullptr;
    // Without a shell or its content node there is nowhere to build, so the work stops with the
    // screen begun but without its columns.
    if (!content) return;
    // 3. The two columns.
    Node& progress = UiElements::Rect("Learning progress", *content);
    Node& groupsColumn = UiElements::Rect("Learning groups", *content);
    platform::ui2d::ScrollView* scroll = nullptr;
    Node& groups = sectionPage.MakeSectionScroll(groupsColumn, "Lesson groups", scroll);
    SectionFlow& flow = groups.AddComponent<SectionFlow>();
    const float h = gamePanel.PrecisionButtonHeight();
    // In a narrow window the progress block is the list's first row (it ends with the rulebook's
    // action, placed below).
    Node& holder = UiElements::Rect("Learning progress row", groups);
    flow.Add(holder, 0);
    // The last argument covers the progress block: the rulebook action starts at h + 236 and is h
    // tall, so it ends at 2h + 236, and 12 is left under it. With h = 48 that makes 344. Moving
    // the blocks of step 4 means changing this sum too.
    content->AddComponent<LearningColumnsLayout>().Initialize(progress, groupsColumn, holder, flow,
                                                              2 * h + 236 + 12);

    // 4. Progress on the left.
    const auto& lessons = TrainingLessons::All();
    const std::vector<bool> done = CompletedMarks(services.Preferences());
    const auto completed = static_cast<std::int64_t>(std::count(done.begin(), done.end(), true));
    const auto total = static_cast<std::int64_t>(lessons.size());
    BoxedLabel(progress, "Completed lesson count", L::T("play.progress_count", completed, total), 32,
               UiRole::Ink, 600, true, 0, 0, 270, 48);
    BoxedLabel(progress, "Progress meaning", L::T("play.lesson_progress"), 17, UiRole::Muted, 400, false, 0,
               48, 270, 30);
    // Ten dots to a row, 23 apart both ways, the first row at y 96. Lesson index 13 gets column 3
    // and row 1, so x = 69 and y = 119. A third row would end at 152, above the button at 160; a
    // fourth would start at 165 and run into it.
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        Disc& dot = UiElements::Shape<Disc>(progress, "Lesson progress " + lessons[i].Id(), UiRole::Accent);
        if (!done[i]) dot.BindOver(UiRole::Ink, 0.16f);
        const int index = static_cast<int>(i);
        UiElements::Box(dot.GetNode(), static_cast<float>(index % 10) * 23,
                        static_cast<float>(index / 10) * 23 + 96, 10, 10);
    }
    const bool all = completed == total;
    const int next = learning::NextLesson(done);
    // The callback keeps the `next` found while building; it is not looked up again at the press.
    PrimaryCapsule& resume = PrimaryCapsule::Create(
        progress, L::T(all ? "training.repeat" : "common.continue"),
        [this, next] { nav.StartLesson(next, true); }, std::nullopt, 18);
    resume.GetNode().SetName("Continue learning");
    // The button ends at h + 148, the title below runs from h + 160 to h + 224, and the rulebook
    // action starts at h + 236, so the gaps are 12. With h = 48 the three begin at 160, 208 and
    // 284.
    UiElements::Box(resume.GetNode(), 0, 160, 244, h - 12);
    if (next < static_cast<int>(lessons.size())) {
        auto& title = BoxedLabel(progress, "Next lesson title",
                                 CorpusText(lessons[static_cast<std::size_t>(next)].Title()), 16,
                                 UiRole::Muted, 400, false, 0, h + 160, 250, 64);
        title.SetWrap(true);
    }
    TextAction& rules = TextAction::Create(
        progress, L::T("play.rulebook"), [this] { nav.ShowRulesReference(); }, UiRole::Accent, 18);
    rules.GetNode().SetName("Learning rules");
    UiElements::Box(rules.GetNode(), 0, h + 236, 250, h);

    // 5. The groups on the right.
    for (int g = 0; g < learning::GroupCount; ++g) {
        // g is captured by value because the loop variable is gone by the time the row is pressed.
        // The empty back makes ShowLessonGroup return to this library.
        ListRow& row = ListRow::Create(groups, LessonGroupTitle(g), [this, g] { ShowLessonGroup(g, {}); });
        row.GetNode().SetName("Open lesson group " + std::to_string(g));
        if (auto* label = row.Label()) {
            label->SetFontSize(18);
            label->SetWrap(true);
            // Keeps the title clear of the count: that box is 66 wide and centred 67 in from the
            // right edge, so it reaches 100 in, and the title stops at 104.
            label->GetNode().SetOffsetMax({-104, 0});
        }
        const auto [first, end] = learning::GroupLessons(g);
        auto& count = UiElements::Label(
            row.GetNode(), "Group progress",
            L::T("play.progress_count", static_cast<std::int64_t>(learning::CompletedInGroup(done, g)),
                 static_cast<std::int64_t>(end - first)),
            18, UiRole::Muted, 500, true, true);
        count.SetRichText(false);
        count.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Midline);
        Node& node = count.GetNode();
        node.SetAnchors({1, 0.5f}, {1, 0.5f});
        node.SetPivot({0.5f, 0.5f});
        node.SetAnchoredPosition({-67, 0});
        node.SetSizeDelta({66, 40});
        flow.Add(row.GetNode(), std::max(h, 80.0f));
    }
}

// Builds one row per lesson of the group from marks read at the call. The index is clamped first,
// so that the title and the rows belong to the same group.
void LessonsLibraryScreen::ShowLessonGroup(int group, Callback back) {
    const int g = learning::ClampGroup(group);
    sectionPage.BeginLearningScreen(ScreenId::LessonGroup, LessonGroupTitle(g),
                                    back ? std::move(back) : Callback([this] { ShowTrainingLibrary(); }));
    if (!sectionPage.MetaContent()) return;
    const auto& lessons = TrainingLessons::All();
    const std::vector<bool> done = CompletedMarks(services.Preferences());
    const float h = gamePanel.PrecisionButtonHeight();
    const auto [first, end] = learning::GroupLessons(g);
    // The second bound ends the loop if the group's range reaches past the lesson list; `done` is
    // as long as `lessons`, so it covers both lookups.
    for (int i = first; i < end && i < static_cast<int>(lessons.size()); ++i) {
        const auto& lesson = lessons[static_cast<std::size_t>(i)];
        const bool completed = done[static_cast<std::size_t>(i)];
        Node& row = sectionPage.MetaRow("Lesson " + lesson.Id(), 144);
        sectionPage.MetaDivider(row);
        BoxedLabel(row, "Lesson number", L::Raw(learning::TwoDigits(i)), 22,
                   completed ? UiRole::Accent : UiRole::Muted, 600, true, 0, 14, 50, 40);
        if (completed) {
            Glyph& check = UiElements::Shape<Glyph>(row, "Lesson completed " + lesson.Id(), UiRole::Accent);
            check.Kind = GlyphKind::Check;
            UiElements::Box(check.GetNode(), 11, 63, 22, 22);
        }
        // The 100-wide boxes are only starting sizes, as LessonListRowLayout fits title and
        // objective to the row. The texts start at x 62, right of the number, which ends at 50,
        // and of the check mark, which ends at 33.
        auto& title = BoxedLabel(row, "Lesson title", CorpusText(lesson.Title()), 20, UiRole::Ink, 600, false,
                                 62, 14, 100, 32);
        title.SetWrap(true);
        auto& objective = BoxedLabel(row, "Lesson objective", CorpusText(lesson.Objective()), 16,
                                     UiRole::Muted, 400, false, 62, 54, 100, 38);
        objective.SetWrap(true);
        Node& actionRect = UiElements::Rect("Start " + lesson.Id(), row);
        UiControl& start = sectionPage.SectionAction(
            L::T(completed ? "training.repeat" : "training.start"), actionRect,
            [this, i] { nav.StartLesson(i, true); }, false, UiRole::Accent);
        auto* text = dynamic_cast<TextAction*>(&start);
        // A row whose action has no text label goes without the row layout and keeps the boxes set
        // above; the loop carries on with the next lesson.
        if (!text || !text->Label()) continue;
        row.AddComponent<LessonListRowLayout>().Initialize(title, objective, actionRect, *text->Label(),
                                                           sectionPage.MetaFlow(), h);
    }
}

void LessonsLibraryScreen::ConfirmResetLessons() {
    // Only settings offer the reset.
    if (screenFrame.CurrentScreen() != ScreenId::AccountSettings) return;
    Node& content = gamePanel.OpenGamePanel(L::T("training.reset_title"), UiText(), false, true);
    if (Node* root = gamePanel.Open()) root->SetName("Reset lesson progress");
    gamePanel.GamePanelText(content, "Reset explanation", L::T("training.reset_warning"), 0, 125, 17, false);
    gamePanel.FinishGamePanel(125);
    gamePanel.GamePanelAction(
        "Reset lessons", L::T("training.reset"),
        [this] {
            // The preferences are looked up at the press; without them nothing is reset, yet the
            // dialog still closes.
            if (services.Preferences()) LocalMatchController::ResetLessonProgress(*services.Preferences());
            gamePanel.CloseDialog();
        },
        true, 0);
    gamePanel.GamePanelAction(
        "Cancel reset", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

// Copies the kept way back first, because building the library can replace it with an empty one,
// and puts the copy back afterwards.
void LessonsLibraryScreen::BeginClockExerciseLibrary() {
    Callback keep = sectionPage.Back().KeptReturn(BackNavigation::Family::Learning);
    ShowTrainingLibrary();  // forgets the kept way back
    sectionPage.Back().KeepReturn(BackNavigation::Family::Learning, keep);
    // The library was begun with the way back as it stood during the build, so its back action has
    // to be set again here; with nothing kept it leads home.
    sectionPage.Back().SetMetaBack(keep ? keep : Callback([this] { nav.ShowHomeScreen(); }));
}

}  // namespace velmo
