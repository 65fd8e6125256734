#include "ui/board_picture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/ui2d/ui_types.h"
#include "ui/cosmetic_art_profiles.h"

namespace velmo {

namespace {

std::string Fill(const UiColor& color) {
    const platform::ui2d::Rgba8 c = platform::ui2d::ToRgba8(color);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
    return text;
}

std::string Number(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The board's own checkers, or the classic light and dark ones when its set is missing.
void CheckerColours(const BoardArtProfile& board, UiColor& light, UiColor& dark) {
    light = UiColor(0.96f, 0.93f, 0.87f, 1);
    dark = UiColor(0.1f, 0.12f, 0.2f, 1);
    if (const CheckerArtProfile* set = CosmeticArtProfiles::Checkers().Find(board.DefaultCheckers)) {
        light = set->Light.Base;
        dark = set->GameplayDark;
    }
}

}  // namespace

std::string BoardPicture::Key(const std::string& boardId) {
    return boardId == "high-contrast" ? "contrast" : boardId;
}

std::string BoardPicture::Svg(const BoardArtProfile& board) {
    // Layout: the frame fills the picture but for a thin stage margin; two courts of 130 by 160 with
    // the bar between them; twelve points per court, six on each side.
    constexpr float frameX = 8, frameY = 8, frameW = 304, frameH = 184;
    constexpr float courtY = 20, courtW = 130, courtH = 160, pointW = courtW / 6, pointH = 68;
    constexpr float courts[2] = {22, 168};
    UiColor light, dark;
    CheckerColours(board, light, dark);

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\"" << Height
        << "\" viewBox=\"0 0 " << Width << ' ' << Height << "\">\n";
    svg << "<rect width=\"" << Width << "\" height=\"" << Height << "\" fill=\"" << Fill(board.Stage)
        << "\"/>\n";
    svg << "<rect x=\"" << frameX << "\" y=\"" << frameY << "\" width=\"" << frameW << "\" height=\"" << frameH
        << "\" rx=\"14\" fill=\"" << Fill(board.Body.Base) << "\"/>\n";
    svg << "<rect x=\"11\" y=\"11\" width=\"298\" height=\"178\" rx=\"12\" fill=\"none\" stroke=\""
        << Fill(board.Rim.Base) << "\" stroke-width=\"3\"/>\n";
    for (float x : courts)
        svg << "<rect x=\"" << x << "\" y=\"" << courtY << "\" width=\"" << courtW << "\" height=\"" << courtH
            << "\" rx=\"4\" fill=\"" << Fill(board.Court.Base) << "\"/>\n";
    // Points alternate in colour along each side; the two sides start with different colours, as on
    // the board, so facing points differ.
    for (int side = 0; side < 2; ++side)
        for (int court = 0; court < 2; ++court)
            for (int i = 0; i < 6; ++i) {
                const float left = courts[court] + i * pointW + 1, right = left + pointW - 2;
                const float base = side == 0 ? courtY + courtH : courtY;
                const float tip = side == 0 ? base - pointH : base + pointH;
                const bool first = (i + side) % 2 == 0;
                svg << "<polygon points=\"" << Number(left) << ',' << Number(base) << ' ' << Number(right)
                    << ',' << Number(base) << ' ' << Number((left + right) / 2) << ',' << Number(tip)
                    << "\" fill=\"" << Fill(first ? board.PointA.Base : board.PointB.Base) << "\"/>\n";
            }
    // The heads: the light checkers on the lower right point, the dark ones on the upper left, five
    // of each visible.
    constexpr float radius = 9.2f;
    const float lightX = courts[1] + 5.5f * pointW, darkX = courts[0] + 0.5f * pointW;
    for (int i = 0; i < 5; ++i) {
        const float offset = radius + 1 + i * 2 * radius;
        svg << "<circle cx=\"" << Number(lightX) << "\" cy=\"" << Number(courtY + courtH - offset)
            << "\" r=\"" << Number(radius) << "\" fill=\"" << Fill(light) << "\" stroke=\"" << Fill(dark)
            << "\" stroke-opacity=\"0.35\" stroke-width=\"1\"/>\n";
        svg << "<circle cx=\"" << Number(darkX) << "\" cy=\"" << Number(courtY + offset) << "\" r=\""
            << Number(radius) << "\" fill=\"" << Fill(dark) << "\" stroke=\"" << Fill(light)
            << "\" stroke-opacity=\"0.35\" stroke-width=\"1\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace velmo
