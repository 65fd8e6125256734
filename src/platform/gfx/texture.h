#pragma once
// Textures painted on the CPU: RGBA 8-bit 2D pictures and RGBA half-float cube maps with a mip chain.
// Shared (std::shared_ptr); the renderer uploads after Apply and releases once the last owner lets go.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {

enum class TextureKind { Texture2D, CubeMap };
enum class TextureFilter { Point, Bilinear, Trilinear };

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string Name;
    TextureFilter Filter = TextureFilter::Bilinear;
    virtual TextureKind Kind() const = 0;
    // Grows with every Apply.
    std::uint64_t Version() const { return version; }
    // Textures alive in this process (for leak checks).
    static int LiveCount();
    // False once the CPU copy has been let go (after the upload of a renderer that frees uploaded
    // pixels): the size stays known, reading, painting or applying raises InvalidOperationError.
    bool Readable() const { return readable; }
    virtual void ReleasePixels() = 0;
    // Bytes of the CPU copy (0 once released).
    virtual std::size_t PixelBytes() const = 0;

protected:
    Texture();
    void RequireReadable() const;
    std::uint64_t version = 0;
    bool readable = true;
};

// An RGBA 8-bit picture, rows from the bottom up.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height);
    TextureKind Kind() const override { return TextureKind::Texture2D; }
    int Width() const { return width; }
    int Height() const { return height; }
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;
    const std::vector<std::uint8_t>& Pixels() const;
    void Apply();
    void ReleasePixels() override;
    std::size_t PixelBytes() const override { return pixels.size(); }

private:
    int width, height;
    std::vector<std::uint8_t> pixels;
};

// Cube faces in the usual order.
enum class CubeFace {
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5
};

// A cube map of four float channels stored at half precision on the GPU. Level 0 is painted texel by
// texel; Apply(true) builds the smaller levels on the CPU by averaging 2x2 blocks.
class CubeMap final : public Texture {
public:
    // `size` must be a positive power of two; throws ArgumentOutOfRangeError("size") otherwise.
    CubeMap(int size, bool mipmaps);
    TextureKind Kind() const override { return TextureKind::CubeMap; }
    int Size() const { return size; }
    int MipCount() const { return mipCount; }
    // Column x and row y of a face, row 0 at the top of the face as seen from inside the cube.
    void SetPixel(CubeFace face, int x, int y, Color color);
    Color GetPixel(CubeFace face, int x, int y, int mip = 0) const;
    // The texels of one face and level, row by row, RGBA floats.
    const std::vector<float>& FaceData(CubeFace face, int mip) const;
    // Marks the map for upload; with `updateMipmaps` the smaller levels are rebuilt from level 0.
    void Apply(bool updateMipmaps);
    // The unit direction through the centre of a texel.
    static Vec3 TexelDirection(CubeFace face, int x, int y, int size);
    // The colour seen in `direction` at a level (nearest texel).
    Color Sample(Vec3 direction, int mip = 0) const;
    void ReleasePixels() override;
    std::size_t PixelBytes() const override;

private:
    int size;
    int mipCount = 0;
    std::vector<std::array<std::vector<float>, 6>> levels;
};

}  // namespace velmo::platform::gfx
