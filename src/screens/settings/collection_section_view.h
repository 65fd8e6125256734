#pragma once
// The collection screen's view: the five slot categories on top, the list of one slot's items on the
// left and the highlighted item's details (name, picture, description, status and actions) on the
// right. The collection screen fills it (SetItems) and tells it what the highlighted item is (SetState).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "ui/cosmetic_choice.h"

namespace velmo {

namespace platform::ui2d {
class Image;
class ScrollView;
}  // namespace platform::ui2d

class AspectImage;
class Disc;
class LocalizedTextLabel;
class PrimaryCapsule;
class Segmented;
class TextAction;

class CollectionSectionView final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    template <typename T>
    using Handle = platform::ui2d::Handle<T>;

    // The category choices' name endings, in slot order.
    static constexpr const char* CategoryNames[5] = {"board", "checkers", "dice", "avatar", "badge"};

    // Builds the root "Collection" stretched over parent, on category (a slot number). The callbacks
    // may rebuild the whole screen.
    static CollectionSectionView& Build(Node& parent, int category, std::function<void(int)> categoryChanged,
                                        std::function<void(const std::string&)> choose,
                                        std::function<void()> apply, std::function<void()> applyAll,
                                        std::function<void()> examine);

    // Replaces the list rows with one row per choice (kind: "board", "checkers", ...) and scrolls the
    // list to its top.
    void SetItems(const std::vector<CosmeticChoice>& values, std::string_view kind);
    // Shows the details of choice (none: an empty list), whether it is the saved one and whether the
    // whole board collection can be applied; the list's dot marks savedId, the item in use.
    void SetState(const CosmeticChoice* choice, std::string_view kind, bool inUse, bool collectionOffered,
                  std::string_view savedId);

    // Anchored to the top edge: y down from it, full width.
    static void Top(Node& rect, float y, float height);
    // Anchored to the bottom edge between the relative left and right, widened by widthAdjustment.
    static void Bottom(Node& rect, float left, float right, float height, float widthAdjustment);
    // A clipped, touchable viewport with a vertical scroll view over its content `name` of height.
    static Node& ScrollContent(Node& viewport, const std::string& name, float height,
                               platform::ui2d::ScrollView*& scroll);

    // The board preview picture "Collection/" + id ("high-contrast" uses "contrast"); none when the
    // resource is missing. Cached for the process.
    static CosmeticPicture BoardPicture(std::string_view boardId);

    // Views for the collection screen and the tests.
    Handle<Node> list;
    Handle<platform::ui2d::ScrollView> listScroll;
    Handle<LocalizedTextLabel> title;
    Handle<LocalizedTextLabel> description;
    Handle<LocalizedTextLabel> statusLine;
    Handle<LocalizedTextLabel> previewHint;
    Handle<PrimaryCapsule> applyButton;
    Handle<TextAction> inspectButton;
    Handle<TextAction> collectionButton;
    Handle<AspectImage> boardPreview;
    Handle<platform::ui2d::Image> artwork;
    float previewAspect = 0;  // width / height of the preview picture on show; 0 without one
    std::map<std::string, Handle<Disc>> selectionDiscs;
    std::map<std::string, Handle<LocalizedTextLabel>> rowLabels;  // each row's label, by item id
    std::function<void(const std::string&)> chooseItem;
    Handle<Segmented> categories;

    void OnLateUpdate(float unscaledSeconds) override;

private:
    // Gives the description the lines it needs; in a pane too short for everything (a tall window)
    // the picture gives up height first, so that the text shows whole without scrolling.
    void FitDetail();

    Handle<Node> detailViewport;
    Handle<Node> detailContent;
    Handle<Node> picture;
};

}  // namespace velmo
