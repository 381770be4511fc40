/*
 * Identifies PNG, JPEG, GIF and BMP data from their leading bytes and reads the picture's two
 * pixel sizes into a PictureHeader. JPEG sizes require walking the segments until a frame header
 * is found. pictureProblem() builds on readPictureHeader() to reject data that is not one of these
 * formats, has a zero size, or exceeds the side and pixel limits.
 */
#include "xgo/layout/PictureCheck.h"

namespace xgo::layout {

namespace {

// The first byte is most significant: 0x01 0x02 gives 258. The caller must ensure that bytes
// at..at+bytes-1 exist.
std::uint32_t bigEndian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

std::uint32_t littleEndian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Walks from the last byte down, so 0x01 0x02 gives 513.
    for (int i = bytes; i-- > 0;)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

// The frame header (SOF0 to SOF15, not DHT, JPG nor DAC) of a JPEG, found by
// walking the segments from the start.
std::optional<PictureHeader> jpegHeader(std::string_view b) {
    // Starts after the first two bytes, which the caller has checked.
    std::size_t at = 2;
    // Four bytes are needed for the marker and the segment length.
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or data before any frame
        // The length counts its own two bytes but not the marker's, hence the 2 + length step
        // below.
        const std::uint32_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // at + 9 bytes are needed to read the two 16-bit sizes at offsets 5 and 7 of the
            // segment.
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            return PictureHeader{"JPEG", bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(std::string_view b) {
    // 24 bytes cover the signature, the IHDR chunk type at 12, and the two 32-bit sizes at 16 and
    // 20.
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR")
        return PictureHeader{"PNG", bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
        static_cast<unsigned char>(b[2]) == 0xFF)
        return jpegHeader(b);
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return PictureHeader{"GIF", littleEndian(b, 6, 2), littleEndian(b, 8, 2)};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        const std::uint32_t dib = littleEndian(b, 14, 4);
        // A header size of 12 keeps 16-bit sizes; headers below 40 are refused, and larger ones
        // hold signed 32-bit sizes.
        if (dib == 12) return PictureHeader{"BMP", littleEndian(b, 18, 2), littleEndian(b, 20, 2)};
        if (dib < 40) return std::nullopt;
        const auto height = static_cast<std::int32_t>(littleEndian(b, 22, 4));  // negative: top-down
        const auto width = static_cast<std::int32_t>(littleEndian(b, 18, 4));
        // INT32_MIN is excluded because negating it overflows.
        if (width <= 0 || height == INT32_MIN) return std::nullopt;
        return PictureHeader{"BMP", std::uint32_t(width), std::uint32_t(height < 0 ? -height : height)};
    }
    return std::nullopt;
}

std::optional<std::string> pictureProblem(std::string_view bytes) {
    const std::optional<PictureHeader> h = readPictureHeader(bytes);
    // A zero size counts as not being an image at all.
    if (!h || h->width == 0 || h->height == 0) return "ce n'est pas une image PNG, JPEG, GIF ou BMP";
    // The product is taken in 64 bits, so two 32-bit sides cannot overflow it. The limits are
    // inclusive, and the message gives the pixel limit in whole millions.
    if (h->width > kMaxPictureSide || h->height > kMaxPictureSide ||
        std::uint64_t(h->width) * h->height > kMaxPicturePixels)
        return "image trop grande (" + std::to_string(h->width) + " x " + std::to_string(h->height) +
               " pixels ; au plus " + std::to_string(kMaxPictureSide) + " de côté et " +
               std::to_string(kMaxPicturePixels / 1'000'000) + " millions de pixels)";
    return std::nullopt;
}

}  // namespace xgo::layout
