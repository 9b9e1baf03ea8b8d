// PNG files to and from RgbaImage.
#include "render/ImageFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace varnok {

bool SavePng(const RgbaImage& image, const std::filesystem::path& file, std::string* error) {
    if (image.Empty()) {
        if (error) *error = "empty image";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32, image.Pitch(),
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

namespace {
std::optional<RgbaImage> ToRgba(SDL_Surface* loaded, std::string* error);
}  // namespace

std::optional<RgbaImage> LoadImageFile(const std::filesystem::path& file, std::string* error) {
    return ToRgba(IMG_Load(file.c_str()), error);
}

std::optional<RgbaImage> LoadImageBytes(const std::string& bytes, std::string* error) {
    SDL_RWops* from = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (from == nullptr) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    return ToRgba(IMG_Load_RW(from, 1), error);
}

namespace {
std::optional<RgbaImage> ToRgba(SDL_Surface* loaded, std::string* error) {
    if (loaded == nullptr) {
        if (error) *error = IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    RgbaImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.Pitch()],
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    image.Pitch());
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}
}  // namespace

}  // namespace varnok
