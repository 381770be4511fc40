// What a layout picture must be before its bytes are kept: an image in one
// of the formats the printer decodes (PNG, JPEG, GIF, BMP, told by content,
// never by the file name) whose decoded size is bounded, so that a
// description cannot make the printer read text files or allocate without
// bound. Only the header is read: nothing is decoded here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xgo::layout {

// Most pixels a side, and in all, of a picture (about 100 MB decoded).
inline constexpr std::uint32_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 25'000'000;

struct PictureHeader {
    const char* format;  // "PNG", "JPEG", "GIF", "BMP"
    std::uint32_t width = 0, height = 0;
};

// The format and size the header gives; nothing when the bytes are not an
// image of a known format.
std::optional<PictureHeader> readPictureHeader(std::string_view bytes);

// Why the bytes cannot be a layout picture (French, for the user), or
// nothing when they can.
std::optional<std::string> pictureProblem(std::string_view bytes);

}  // namespace xgo::layout
