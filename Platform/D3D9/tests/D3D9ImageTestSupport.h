// DDS files made in code for the loader tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/D3D9/D3D9.h"

namespace gwtest {

// A DDS header for a format given by FourCC (fourCC != 0) or by RGB masks, with the
// level count and cube flag; the caller appends the pixel bytes.
inline std::vector<unsigned char> DdsHeader(UINT width, UINT height, UINT levels, std::uint32_t fourCC, UINT bits,
                                            std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                                            bool cube) {
  std::vector<unsigned char> h(128, 0);
  auto put = [&](size_t at, std::uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
  std::memcpy(h.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007 | (levels > 1 ? 0x20000u : 0u));
  put(12, height);
  put(16, width);
  put(28, levels);
  put(76, 32);
  put(80, fourCC ? 0x4u : (0x40u | (a ? 0x1u : 0u)));
  put(84, fourCC);
  put(88, bits);
  put(92, r);
  put(96, g);
  put(100, b);
  put(104, a);
  put(108, 0x1000);
  put(112, cube ? 0xFE00u : 0u);
  return h;
}

inline void AppendPixels32(std::vector<unsigned char>* dds, const std::vector<std::uint32_t>& argb) {
  const size_t at = dds->size();
  dds->resize(at + argb.size() * 4);
  std::memcpy(dds->data() + at, argb.data(), argb.size() * 4);
}

}  // namespace gwtest
