/*
 * Keeps the CPU side of 2D pictures and cube maps: painting, reading back, building the smaller
 * cube levels and counting the textures alive. Painting changes only the pixel store; Apply raises
 * the version that marks the change. ReleasePixels is one-way: painting, reading and Apply throw
 * from then on, while the sizes stay known. TexelDirection and CubeMap::Sample are inverse
 * mappings and have to change together.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/errors.h"

namespace velmo::platform::gfx {

namespace {
std::atomic<int> liveTextures{0};

// Clamping comes first so that the scaled value fits a byte; rounding to nearest turns 0.5 into
// 127.5 and then 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Texture::Texture() {
    ++liveTextures;
}
Texture::~Texture() {
    --liveTextures;
}
int Texture::LiveCount() {
    return liveTextures.load();
}

// A new picture is opaque white. When a size is refused, the base part is already built, so its
// destructor runs and the live count comes back to where it was.
Texture2D::Texture2D(int width, int height) : width(width), height(height) {
    if (width <= 0) throw ArgumentOutOfRangeError("width");
    if (height <= 0) throw ArgumentOutOfRangeError("height");
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
}

void Texture::RequireReadable() const {
    if (!readable)
        throw InvalidOperationError("The pixels of the texture \"" + Name + "\" were let go after its upload.");
}

const std::vector<std::uint8_t>& Texture2D::Pixels() const {
    RequireReadable();
    return pixels;
}

void Texture2D::Apply() {
    RequireReadable();
    ++version;
}

void Texture2D::ReleasePixels() {
    readable = false;
    std::vector<std::uint8_t>().swap(pixels);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    RequireReadable();
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

CubeMap::CubeMap(int size, bool mipmaps) : size(size) {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and
    // throws.
    if (size <= 0 || (size & (size - 1)) != 0) throw ArgumentOutOfRangeError("size");
    Filter = mipmaps ? TextureFilter::Trilinear : TextureFilter::Bilinear;
    // Size 8 with mipmaps gives levels of 8, 4, 2 and 1; without them the loop stops after the
    // first. Texels start as zero in all four channels.
    for (int s = size;; s /= 2) {
        std::array<std::vector<float>, 6> faces;
        for (auto& face : faces) face.assign(static_cast<std::size_t>(s) * s * 4, 0.0f);
        levels.push_back(std::move(faces));
        if (!mipmaps || s == 1) break;
    }
    // Kept apart from levels so that MipCount still answers after ReleasePixels empties them.
    mipCount = static_cast<int>(levels.size());
}

void CubeMap::ReleasePixels() {
    readable = false;
    decltype(levels)().swap(levels);
}

std::size_t CubeMap::PixelBytes() const {
    std::size_t bytes = 0;
    for (const auto& level : levels)
        for (const auto& face : level) bytes += face.size() * sizeof(float);
    return bytes;
}

void CubeMap::SetPixel(CubeFace face, int x, int y, Color color) {
    RequireReadable();
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    // Only level 0 is written, and unclamped, so values above 1 survive; the smaller levels stay
    // as they were until Apply(true).
    float* p = &levels[0][static_cast<int>(face)][(static_cast<std::size_t>(y) * size + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

Color CubeMap::GetPixel(CubeFace face, int x, int y, int mip) const {
    RequireReadable();
    mip = std::clamp(mip, 0, MipCount() - 1);
    int s = std::max(1, size >> mip);
    x = std::clamp(x, 0, s - 1);
    y = std::clamp(y, 0, s - 1);
    const float* p = &levels[mip][static_cast<int>(face)][(static_cast<std::size_t>(y) * s + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const std::vector<float>& CubeMap::FaceData(CubeFace face, int mip) const {
    RequireReadable();
    return levels[std::clamp(mip, 0, MipCount() - 1)][static_cast<int>(face)];
}

void CubeMap::Apply(bool updateMipmaps) {
    RequireReadable();
    if (updateMipmaps) {
        // Each level is averaged from the one before, so the levels go from large to small. In a
        // map of size 4, texel (1, 0) of level 1 is the mean of columns 2 and 3 in rows 0 and 1 of
        // level 0.
        for (int level = 1; level < MipCount(); ++level) {
            int s = std::max(1, size >> level), previous = s * 2;
            for (int f = 0; f < 6; ++f) {
                const auto& from = levels[level - 1][f];
                auto& to = levels[level][f];
                for (int y = 0; y < s; ++y)
                    for (int x = 0; x < s; ++x)
                        for (int c = 0; c < 4; ++c) {
                            auto at = [&](int xx, int yy) {
                                return from[(static_cast<std::size_t>(yy) * previous + xx) * 4 + c];
                            };
                            to[(static_cast<std::size_t>(y) * s + x) * 4 + c] =
                                0.25f * (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                         at(2 * x + 1, 2 * y + 1));
                        }
            }
        }
    }
    ++version;
}

Vec3 CubeMap::TexelDirection(CubeFace face, int x, int y, int size) {
    // The half steps to the texel's centre: with size 4, x = 0 gives -0.75 and x = 3 gives 0.75.
    // For a smaller level, pass that level's size.
    float a = (x + 0.5f) / size * 2 - 1;
    float b = (y + 0.5f) / size * 2 - 1;
    Vec3 d{0};
    switch (face) {
        case CubeFace::PositiveX:
            d = {1, -b, -a};
            break;
        case CubeFace::NegativeX:
            d = {-1, -b, a};
            break;
        case CubeFace::PositiveY:
            d = {a, 1, b};
            break;
        case CubeFace::NegativeY:
            d = {a, -1, -b};
            break;
        case CubeFace::PositiveZ:
            d = {a, -b, 1};
            break;
        case CubeFace::NegativeZ:
            d = {-a, -b, -1};
            break;
    }
    return glm::normalize(d);
}

Color CubeMap::Sample(Vec3 direction, int mip) const {
    Vec3 d = direction, m = glm::abs(d);
    CubeFace face;
    float a, b;  // face coordinates in -1..1, inverse of TexelDirection
    // The axis of largest magnitude picks the face and dividing by it projects onto that face, so
    // the direction needs no unit length. At size 4, (4, 0, 1) falls on PositiveX with a = -0.25
    // and b = 0, which is column 1, row 2.
    if (m.x >= m.y && m.x >= m.z) {
        face = d.x > 0 ? CubeFace::PositiveX : CubeFace::NegativeX;
        a = d.x > 0 ? -d.z / m.x : d.z / m.x;
        b = -d.y / m.x;
    } else if (m.y >= m.z) {
        face = d.y > 0 ? CubeFace::PositiveY : CubeFace::NegativeY;
        a = d.x / m.y;
        b = d.y > 0 ? d.z / m.y : -d.z / m.y;
    } else {
        face = d.z > 0 ? CubeFace::PositiveZ : CubeFace::NegativeZ;
        a = d.z > 0 ? d.x / m.z : -d.x / m.z;
        b = -d.y / m.z;
    }
    mip = std::clamp(mip, 0, MipCount() - 1);
    int s = std::max(1, size >> mip);
    int x = std::clamp(static_cast<int>((a + 1) * 0.5f * s), 0, s - 1);
    int y = std::clamp(static_cast<int>((b + 1) * 0.5f * s), 0, s - 1);
    return GetPixel(face, x, y, mip);
}

}  // namespace velmo::platform::gfx
