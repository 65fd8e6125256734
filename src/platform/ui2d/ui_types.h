#pragma once
// Small value types of the 2D interface layer: colours, rectangles, vertices and meshes. Meshes are
// built in an element's local space (x right, y up, canvas units).

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace velmo::platform::ui2d {

using Vec2 = glm::vec2;
using Color = glm::vec4;  // RGBA, 0..1

struct Rect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    float XMin() const { return X; }
    float YMin() const { return Y; }
    float XMax() const { return X + Width; }
    float YMax() const { return Y + Height; }
    Vec2 Min() const { return {X, Y}; }
    Vec2 Max() const { return {X + Width, Y + Height}; }
    Vec2 Size() const { return {Width, Height}; }
    Vec2 Center() const { return {X + Width / 2, Y + Height / 2}; }
    bool Contains(Vec2 p) const { return p.x >= X && p.x <= X + Width && p.y >= Y && p.y <= Y + Height; }
    bool operator==(const Rect&) const = default;
};

Rect Intersect(const Rect& a, const Rect& b);

struct Rgba8 {
    std::uint8_t R = 255, G = 255, B = 255, A = 255;
    bool operator==(const Rgba8&) const = default;
};
// Clamps each channel to 0..1, scales by 255 and rounds to nearest (halves to even).
Rgba8 ToRgba8(const Color& color);

struct Vertex {
    Vec2 Position;
    Rgba8 Colour;
    Vec2 Uv{0, 0};
};

struct Mesh {
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;
    void Clear() {
        Vertices.clear();
        Indices.clear();
    }
    // Appends a vertex and returns its index.
    std::uint32_t Add(Vec2 position, Rgba8 colour, Vec2 uv = {0, 0}) {
        Vertices.push_back({position, colour, uv});
        return static_cast<std::uint32_t>(Vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Indices.push_back(a);
        Indices.push_back(b);
        Indices.push_back(c);
    }
    // The triangles (a, b, c) and (c, d, a).
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(c, d, a);
    }
};

// Local space to screen pixels: a scale and an offset (the layer has no rotation).
struct Transform {
    Vec2 Scale{1, 1};
    Vec2 Offset{0, 0};
    Vec2 Apply(Vec2 p) const { return Offset + Scale * p; }
    Vec2 Inverse(Vec2 p) const { return (p - Offset) / Scale; }
    Transform Then(const Transform& inner) const {
        return {Scale * inner.Scale, Offset + Scale * inner.Offset};
    }
};

}  // namespace velmo::platform::ui2d
