#pragma once
// PNG files through libpng, the one wrapper of it: screenshots of the
// graphics screen as indexed PNG files (one palette index a pixel and the
// sixteen colours of the screen's palette, 6-bit components widened with
// expand6, so a reader gets back both the index and the colour), and RGB
// pictures in memory for the tools' images.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace zelca::platform {

// Writes the screen to `path`: a regular file under a temporary name beside
// it, renamed into place when complete, so a failed write leaves the old
// file or none. False, with *error set (when given) to the reason alone
// ("No space left on device"; the caller names the file), on failure.
bool write_png(const std::string& path, const Screen& s, std::string* error);

// Reads an indexed PNG: the indices row by row, the size and the palette.
// False, with *error set (when given), when the file cannot be read or is
// not an indexed PNG.
bool read_png_indices(const std::string& path, std::vector<uint8_t>* indices, int* w, int* h,
                      std::vector<std::array<uint8_t, 3>>* palette, std::string* error);

// An RGB picture (8 bits a channel, rgb.size() == w * h * 3) as the bytes
// of a PNG file. False, with *error set (when given), on failure.
bool encode_rgb_png(int w, int h, const std::vector<uint8_t>& rgb, std::string* out, std::string* error);

// The bytes of any PNG file as an RGB picture (palettes and grey expanded,
// alpha dropped). False, with *error set (when given), when they are not a
// readable PNG.
bool decode_rgb_png(const std::string& bytes, int* w, int* h, std::vector<uint8_t>* rgb, std::string* error);

}  // namespace zelca::platform
