#pragma once
// The gallery of the interface toolkit, on a screen root: either the "Reference 08" sheet (one
// 1280 x 720 design sheet of every control state, die state, checker role, caption and meter,
// scaled uniformly to fit) or the controls page ("Working components": a scrolling page of live
// controls inside the safe area). The shell opens it and answers its three requests.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "ui/board_skin.h"
#include "ui/die_face.h"
#include "ui/ui_color.h"
#include "ui/ui_role.h"

namespace velmo {

namespace platform {
class IDevice;
}
namespace platform::ui2d {
class ScrollView;
}

class InputBar;
class PuckButton;
class Segmented;
class BoardCaption;
class DotMeter;
class TallyMeter;

class ComponentSpecimen final : public platform::ui2d::Component {
public:
    static constexpr float SheetWidth = 1280;
    static constexpr float SheetHeight = 720;

    // The reference sheet, filling root.
    static ComponentSpecimen& Build(platform::ui2d::Node& root);
    // The controls page, filling root, inside the device's safe area.
    static ComponentSpecimen& BuildInputState(platform::ui2d::Node& root, const platform::IDevice& device);

    Event<> BackRequested;
    Event<> ReferenceRequested;
    Event<BoardSkin> SkinRequested;

    platform::ui2d::Node* DesignRoot() const { return designRoot.Get(); }
    void SetDesignRoot(platform::ui2d::Node* value) {
        designRoot = platform::ui2d::Handle<platform::ui2d::Node>(value);
    }
    bool IsReference() const { return isReference; }
    void SetIsReference(bool value) { isReference = value; }

    // The sheet colours of the current skin ("field", "white", "black", "whiteRim", "blackRim").
    static UiColor BoardColor(const std::string& part);
    static UiColor BoardObjectShadow();
    // 0 Solstice, 1 Prism, 2 any other skin.
    static int ThemeIndex();

    // Selects the theme and language choosers without notifying and re-tints the sheet's labels.
    void RefreshSelections();

    // The controls page's parts, for the shell and tests.
    InputBar* Input() const { return input.Get(); }
    // The controls page's scroll view; null on the reference sheet.
    platform::ui2d::ScrollView* Scroll() const { return scroll.Get(); }
    Segmented* ThemeChooser() const { return themeChooser.Get(); }
    Segmented* LanguageChooser() const { return languageChooser.Get(); }
    PuckButton* Puck() const { return puck.Get(); }
    BoardCaption* PuckCaption() const { return puckCaption.Get(); }
    DotMeter* LiveDots() const { return liveDots.Get(); }
    TallyMeter* LiveTally() const { return liveTally.Get(); }
    int TallyValue() const { return tallyValue; }
    void StepProgress();
    void CheckName(const std::string& text);

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Sheet.
    void FitReference();
    void DrawReference();
    platform::ui2d::TextLabel& Text(float x, float baseline, const UiText& text, float size, UiRole role,
                                    int weight, bool heading, int align, float width, float alpha = 1,
                                    bool localize = true);
    void Head(float x, float y, const UiText& label);
    void Cap(float x, float y, const UiText& label, float width);
    void BoardCap(float x, const UiText& label, float width);
    void Circle(const std::string& name, float x, float y, float r, UiColor tint);
    void Die(float x, float y, float size, int value, DieFaceState state, bool mark);
    void Checker(float x, float y, bool mine, float lift = 0);
    void Caption(float x, float y, float w, float h, const UiText& text, float size, UiRole role);
    // Controls page.
    void DrawInputState(const platform::IDevice& device);
    void LayoutInputState();
    void RowLabel(const std::string& name, const UiText& text, float y, float size = 22);
    void PuckPressed();

    platform::ui2d::Handle<platform::ui2d::Node> designRoot, host, content, safe;
    bool isReference = false;
    platform::ui2d::Handle<Segmented> themeChooser, languageChooser;
    platform::ui2d::Handle<InputBar> input;
    platform::ui2d::Handle<platform::ui2d::ScrollView> scroll;
    platform::ui2d::Handle<platform::ui2d::TextLabel> stackCount;
    std::vector<platform::ui2d::Handle<platform::ui2d::TextLabel>> boardCaptions;
    platform::ui2d::Handle<PuckButton> puck;
    platform::ui2d::Handle<BoardCaption> puckCaption;
    platform::ui2d::Handle<DotMeter> liveDots;
    platform::ui2d::Handle<TallyMeter> liveTally;
    bool counting = false;
    glm::vec2 previousSize{0, 0};
    std::int32_t tallyValue = 7;
    SubscriptionId themeSubscription = 0, languageSubscription = 0;
};

// Puts a label's first baseline belowCenter units below the middle of its rectangle.
void ReferenceBaseline(platform::ui2d::TextLabel& label, float belowCenter);

}  // namespace velmo
