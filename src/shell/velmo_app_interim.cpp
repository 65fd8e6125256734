// Stand-ins for the members that the home, game-start, game-screen and section-screen features
// define in their own files. Each does the least the frame needs (Home shows an empty home screen
// over the board); delete a stand-in here when its real member lands (the linker reports any member
// defined twice).
#include "board/board_view.h"
#include "shell/velmo_app.h"

namespace velmo {



// Start-up steps of the features.

}  // namespace velmo
