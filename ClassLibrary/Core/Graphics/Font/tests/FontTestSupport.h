// For the text engine's tests: fonts written with the project's font writer, a headless
// memory device, page textures and the draws it recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "tools/fontwrite/FontWriter.h"

namespace fonttest {

using Bytes = std::vector<tl_uint8>;

// A font object over bytes the test keeps (the font adopts them).
struct FontHolder {
  Bytes bytes;
  TLGR::TLFontData* font = nullptr;
  ~FontHolder() {
    if (font) font->ReleaseReference();
  }
};

inline TLGR::TLFontData* MakeFont(FontHolder& h, const Bytes& bytes) {
  h.bytes = bytes;
  TLGR::TLFontDataFactory factory(TLGetRuntimeHeap());
  h.font = factory.CreateFont(h.bytes.data(), static_cast<tl_uint32>(h.bytes.size()), false);
  return h.font;
}

// Codes first..last, 24 units high, 12 wide and advancing 12.
inline Bytes GridCcm(std::vector<GWTools::CcmRange> ranges, tl_uint32 side = 256) {
  return GWTools::WriteCcm(GWTools::MakeGridCcm(ranges, 24, 12, side));
}

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLGR::TLSDObjectFactory::Make(nullptr);
    device_ = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory_);
    TLGR::TLDrawDeviceParam p = {};
    p.width = 64;
    p.height = 64;
    p.backBufferFormat = 7;
    p.swapEffect = 1;
    p.windowed = 1;
    p.behaviourBits = 1u << 1;
    ASSERT_TRUE(device_->Create(p));
  }
  void TearDown() override {
    for (TLGR::TLTexture2D* t : textures_) t->ReleaseReference();
    device_->UnbindAll();
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }
  // A side x side page texture (16 x 16 by default), kept until the end of the test.
  TLGR::TLTexture2D* Page(tl_uint32 side = 16) {
    TLGR::TLTexture2D* t = factory_->CreateTexture2D(device_);
    EXPECT_TRUE(t->CreateTexture(side, side, 45, 1, nullptr, nullptr));
    textures_.push_back(t);
    return t;
  }
  // The vertex counts of the draws from memory since the last ClearCalls.
  std::vector<unsigned> DrawnVertices() {
    std::vector<unsigned> out;
    for (const std::string& c : D3D9LocalCalls(device_->GetD3DDevice())) {
      unsigned type = 0, prims = 0, stride = 0;
      if (std::sscanf(c.c_str(), "DrawPrimitiveUP(%u,%u,%u)", &type, &prims, &stride) == 3) out.push_back(prims * 3);
    }
    return out;
  }
  void ClearCalls() { D3D9LocalClearCalls(device_->GetD3DDevice()); }

  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  std::vector<TLGR::TLTexture2D*> textures_;
};

}  // namespace fonttest
