// For the camera tests: the draw layer's HG fixture with the cameras recording into its
// system, and the recorded packets with their raw header words.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Camera/ZarnHgCam.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace cameratest {

// One packet as recorded: its header word, its target (the previous one when the header
// carries the same-target flag) and its payload.
struct RawPacket {
  tl_uint32 header;
  tl_uint32 target;
  bool targetWritten;
  std::vector<tl_uint8> payload;

  tl_uint32 Code() const { return header & 0xFFFFu; }
  tl_float32 Float(tl_size i) const {
    tl_float32 f;
    std::memcpy(&f, payload.data() + 4 * i, 4);
    return f;
  }
  tl_uint32 Word(tl_size i) const {
    tl_uint32 w;
    std::memcpy(&w, payload.data() + 4 * i, 4);
    return w;
  }
};

class CameraFixture : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    NS_ZARN::SetCameraHGSystem(&system_);
  }
  void TearDown() override {
    NS_ZARN::SetCameraHGSystem(nullptr);
    drawtest::DrawFixture::TearDown();
  }

  // The packets recorded since the writer was last reset, oldest first.
  std::vector<RawPacket> Raw() {
    std::vector<RawPacket> out;
    const tl_size top = (reinterpret_cast<tl_size>(W()->GetBase()) + W()->GetSize() - 4) & ~tl_size{3};
    const tl_uint32* h = reinterpret_cast<const tl_uint32*>(top);
    const tl_uint8* data = TLHG::HGAlignUp(W()->GetBase(), 4);
    tl_uint32 target = 0;
    while (h > W()->header) {
      RawPacket p{*h--, 0, false, {}};
      if (!(p.header & TLHG::kHGSameTargetFlag)) {
        target = *h--;
        p.targetWritten = true;
      }
      p.target = target;
      const tl_size bytes = (p.header >> 17) * 4;
      p.payload.assign(data, data + bytes);
      data += bytes;
      out.push_back(p);
    }
    return out;
  }
  // The codes of the recorded packets, in order.
  std::vector<tl_uint32> Codes() {
    std::vector<tl_uint32> codes;
    for (const RawPacket& p : Raw()) codes.push_back(p.Code());
    return codes;
  }
  // Drops what was recorded without running it.
  void Discard() { W()->Reset(W()->GetBase(), W()->GetSize()); }
  // Records the creation of the camera's entity, runs it and tracks the handle.
  template <class Camera>
  void Attach(Camera* camera) {
    camera->RecreateCameraEntity();
    Replay();
    Track(camera->GetEntityHandle());
  }
};

inline void ExpectRowNear(const Vec4& want, const Mtx44& m, int row, float tolerance, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(want.Lane(i), m.m[row][i], tolerance) << what << " row " << row << " lane " << i;
}

}  // namespace cameratest
