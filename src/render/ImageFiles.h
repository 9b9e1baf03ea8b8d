// Image files to and from RgbaImage.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "render/RgbaImage.h"

namespace varnok {

// False with `error` filled when the file cannot be written.
bool SavePng(const RgbaImage& image, const std::filesystem::path& file, std::string* error = nullptr);
// Nothing, with `error` filled, when the file is missing or not an image.
std::optional<RgbaImage> LoadImageFile(const std::filesystem::path& file, std::string* error = nullptr);
// The same for an image file's bytes held in memory (PNG, JPEG, ...).
std::optional<RgbaImage> LoadImageBytes(const std::string& bytes, std::string* error = nullptr);

}  // namespace varnok
