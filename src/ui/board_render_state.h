#pragma once
// What the render pacer asks of the board view: whether its own motion needs every frame drawn
// (presentations, a held pointer, a drag, an orbit or glide, a refused-move shake). The pacer holds
// the board weakly; a board that is gone counts as false.

namespace velmo {

class IBoardRenderState {
public:
    virtual ~IBoardRenderState() = default;
    virtual bool RequiresContinuousRendering() const = 0;
};

}  // namespace velmo
