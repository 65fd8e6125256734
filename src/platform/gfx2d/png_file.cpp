/*
 * Saves and loads RGBA pictures as PNG files through libpng, top row first: WritePng drives the
 * row-by-row writer, whose errors come back by longjmp, and ReadPng uses the simplified png_image
 * calls, which report failure by their return value.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/gfx2d/ui_renderer.h"

namespace velmo::platform {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
    // Checked before the file is opened, so a refused call leaves an existing file as it was. A 2
    // x 2 picture needs 16 bytes; extra bytes are ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back here with a nonzero value, so this branch frees
    // the structs for them all; the file closes through its owner.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::shared_ptr<ui2d::Bitmap> ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    // Asking for RGBA makes libpng convert other pixel layouts, and PNG_IMAGE_SIZE depends on it:
    // 3 x 2 pixels take 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    auto bitmap = std::make_shared<ui2d::Bitmap>();
    bitmap->Width = static_cast<int>(image.width);
    bitmap->Height = static_cast<int>(image.height);
    bitmap->Rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bitmap->Rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return bitmap;
}

}  // namespace velmo::platform
