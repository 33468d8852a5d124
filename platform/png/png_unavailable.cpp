// PNG files in a build without a PNG library (the web page, which has no
// file system to write them to either): both calls fail with a reason.
#include "platform/png.h"

namespace zelca::platform {

bool write_png(const std::string& path, const Screen&, std::string* error) {
  if (error) *error = "PNG files are not available in the web build (" + path + ")";
  return false;
}

bool read_png_indices(const std::string& path, std::vector<uint8_t>*, int*, int*, std::vector<std::array<uint8_t, 3>>*,
                      std::string* error) {
  if (error) *error = "PNG files are not available in the web build (" + path + ")";
  return false;
}

bool encode_rgb_png(int, int, const std::vector<uint8_t>&, std::string*, std::string* error) {
  if (error) *error = "PNG files are not available in the web build";
  return false;
}

bool decode_rgb_png(const std::string&, int*, int*, std::vector<uint8_t>*, std::string* error) {
  if (error) *error = "PNG files are not available in the web build";
  return false;
}

}  // namespace zelca::platform
