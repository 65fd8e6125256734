#pragma once
// Finding a screen's parts by name, reading their texts and stepping frames until something holds:
// the same for a screen on the whole app as on the small section context, given the screen's root
// and a step.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "localisation/localized_label.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

namespace velmo::testing {

// The first node below root (root among them) of that name that is not being destroyed.
inline platform::ui2d::Node* FindNamed(platform::ui2d::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->Name() == name && !root->IsDestroyPending()) return root;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (platform::ui2d::Node* found = FindNamed(&root->Child(i), name)) return found;
    return nullptr;
}

// The same, shown: active in the hierarchy as well.
inline platform::ui2d::Node* FindShown(platform::ui2d::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->Name() == name && root->ActiveInHierarchy() && !root->IsDestroyPending()) return root;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (platform::ui2d::Node* found = FindShown(&root->Child(i), name)) return found;
    return nullptr;
}

// The first node below root of that name that is a control.
inline platform::ui2d::Node* FindControl(platform::ui2d::Node& root, const std::string& name) {
    if (root.Name() == name && root.GetComponent<UiControl>()) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (platform::ui2d::Node* hit = FindControl(root.Child(i), name)) return hit;
    return nullptr;
}

// The text of the node's own label, "<missing>" without one.
inline std::string LabelText(platform::ui2d::Node* node) {
    auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
    return label ? label->Text() : std::string("<missing>");
}

// The catalogue key the node's own label shows; empty when it shows none.
inline std::string LabelKey(platform::ui2d::Node* node) {
    auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
    auto* bound = label ? label->Localized() : nullptr;
    return bound ? std::string(bound->Key()) : std::string();
}

// The text of the first label at or below the node (hidden ones too), or why there is none.
inline std::string FirstLabelText(platform::ui2d::Node* node, const std::string& name) {
    if (!node) return "<missing " + name + ">";
    std::vector<LocalizedTextLabel*> labels;
    node->GetComponentsInChildren(labels, true);
    return labels.empty() ? "<no label>" : labels.front()->Text();
}

// The first component of that kind at or below node, depth first, hidden ones too; null when there
// is none.
template <class T>
T* FirstComponentUnder(platform::ui2d::Node* node) {
    if (!node) return nullptr;
    if (auto* found = node->GetComponent<T>()) return found;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (auto* found = FirstComponentUnder<T>(&node->Child(i))) return found;
    return nullptr;
}

// Whether a shown label below root reads exactly text.
inline bool ShowsText(platform::ui2d::Node& root, const std::string& text) {
    std::vector<platform::ui2d::TextLabel*> labels;
    root.GetComponentsInChildren(labels, false);
    for (auto* label : labels)
        if (label->Text() == text && label->GetNode().ActiveInHierarchy()) return true;
    return false;
}

// The last component of that kind on a shown node below root; null when there is none.
template <class T>
T* LastComponentBelow(platform::ui2d::Node& root) {
    std::vector<T*> found;
    root.GetComponentsInChildren(found);
    return found.empty() ? nullptr : found.back();
}

// Steps until done holds; false when realSeconds pass first.
inline bool StepUntil(const std::function<bool()>& done, double realSeconds,
                      const std::function<void()>& step) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        step();
    }
    return true;
}

}  // namespace velmo::testing
