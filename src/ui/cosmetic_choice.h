#pragma once
// One entry of a collection list, filled by the shell.

#include <memory>
#include <string>

#include "localisation/ui_text.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {

struct CosmeticChoice {
    std::string Id;  // empty for the entry that stands for no badge
    UiText Name;
    UiText Description;
    CosmeticPicture Icon;
    CosmeticPicture Preview;
};

}  // namespace velmo
