#pragma once
// The collection and the settings screen beside it (whose sync the collection tells), built on the
// small section context with the look keeper and the sync set up as the app does at its start.
#include <memory>

#include "screens/section_context.h"
#include "screens/settings/collection_screen.h"
#include "screens/settings/settings_screen.h"

namespace velmo::testing {

inline void BuildSettingsPages(SectionContext& context, std::unique_ptr<velmo::CollectionScreen>& collection,
                               std::unique_ptr<SettingsScreen>& settings) {
    collection = std::make_unique<velmo::CollectionScreen>(context.Context(), *context.looks);
    settings = std::make_unique<SettingsScreen>(context.Context(), *context.looks, *collection);
    context.looks->Initialize();
    settings->InitializeSettingsSync();
}

}  // namespace velmo::testing
