// Far addresses: 16:16 segment:offset pairs that stand for pointers of this
// process, as the video BIOS's calls take them (a font to load). Segment 0xB800 is the
// text screen memory; other pointers get a segment of their own from a table
// recycled oldest first.
#include "platform/textscreen.h"

namespace zelca::platform {

namespace {
constexpr int kFarSlots = 1024;
constexpr uint16_t kFarFirstSegment = 0x1000;
constexpr uint16_t kScreenSegment = 0xB800;
const void* g_far[kFarSlots];
int g_far_next = 0;
}  // namespace

uint32_t far_address(const void* p) {
  if (p == nullptr) return 0;
  if (p >= static_cast<const void*>(text_screen_memory()) &&
      p < static_cast<const void*>(text_screen_memory() + kTextCells)) {
    const auto off =
        static_cast<uint32_t>(static_cast<const char*>(p) - reinterpret_cast<const char*>(text_screen_memory()));
    return (uint32_t{kScreenSegment} << 16) | off;
  }
  int slot = -1;
  for (int i = 0; i < kFarSlots; ++i)
    if (g_far[i] == p) slot = i;
  if (slot < 0) {
    slot = g_far_next;
    g_far_next = (g_far_next + 1) % kFarSlots;
    g_far[slot] = p;
  }
  return static_cast<uint32_t>(kFarFirstSegment + slot) << 16;
}

const void* far_pointer(uint16_t seg, uint16_t off) {
  if (seg == kScreenSegment) {
    if (off >= sizeof(uint16_t) * kTextCells) return nullptr;
    return reinterpret_cast<const char*>(text_screen_memory()) + off;
  }
  if (seg < kFarFirstSegment || seg >= kFarFirstSegment + kFarSlots) return nullptr;
  const void* base = g_far[seg - kFarFirstSegment];
  if (base == nullptr) return nullptr;
  return static_cast<const char*>(base) + off;
}

}  // namespace zelca::platform
