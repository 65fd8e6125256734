// Writes the collection's board pictures, one SVG per board of the art profiles, into the folder
// given as the only argument: <key>.svg, key being the board id ("contrast" for "high-contrast").

#include <filesystem>
#include <fstream>
#include <iostream>

#include "ui/board_picture.h"
#include "ui/cosmetic_art_profiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmo_board_pictures OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto& boards = velmo::CosmeticArtProfiles::Boards();
    for (std::size_t i = 0; i < boards.Size(); ++i) {
        const velmo::BoardArtProfile& board = boards.Item(i);
        const std::filesystem::path file = folder / (velmo::BoardPicture::Key(board.Id) + ".svg");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << velmo::BoardPicture::Svg(board);
        if (!out) {
            std::cerr << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
