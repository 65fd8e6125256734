#pragma once
// What a collection test reads of the collection and does on it, on the whole app or on the small
// section context alike: the fixture says where the collection, the client and a frame are.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui2d/node.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/collection_section_view.h"
#include "services/velmo_api_client.h"
#include "shell/screen_nodes.h"
#include "ui/shape_graphics.h"
#include "ui/ui_control.h"

namespace velmo::testing {

class CollectionProbe {
public:
    virtual ~CollectionProbe() = default;

protected:
    virtual velmo::CollectionScreen& Collection() const = 0;
    // The client the collection's screens use; null without one.
    virtual VelmoApiClient* Client() = 0;
    virtual void Frame() = 0;

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return StepUntil(done, realSeconds, [this] {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
    }
    std::string AccountId() {
        auto* client = Client();
        return client && client->Account() ? client->Account()->id.value_or("") : "";
    }
    // Signs in as a fresh guest through the app's client.
    void SignIn() {
        bool done = false;
        auto call = Client()->EnsureGuest([&done](bool, ApiErrorText) { done = true; });
        ASSERT_TRUE(RunUntil([&] { return done; }));
        ASSERT_FALSE(AccountId().empty());
    }
    std::vector<std::string> ChoiceIds() const {
        std::vector<std::string> ids;
        for (const auto& choice : Collection().collectionChoices) ids.push_back(choice.Id);
        return ids;
    }
    CollectionSectionView& View() {
        auto* view = Collection().collectionView.Get();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The id of the one visible selection dot.
    std::string ShownDot() {
        std::string shown = "<none>";
        for (const auto& [id, disc] : View().selectionDiscs)
            if (disc.Get() && disc->GetNode().ActiveSelf()) shown = id;
        return shown;
    }
    // Presses the control named name on the collection view, once the screen has come in.
    void Tap(const std::string& name) {
        for (int i = 0; i < 30; ++i) Frame();
        platform::ui2d::Node* node = FindControl(View().GetNode(), name);
        ASSERT_NE(node, nullptr) << name;
        node->GetComponent<UiControl>()->Activate();
    }
};

}  // namespace velmo::testing
