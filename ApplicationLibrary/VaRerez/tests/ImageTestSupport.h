// Images for the VaRerez tests, assembled from text with the project assembler and
// read through the light loader on counting heaps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace vrztest {

inline gwtools::VaRerezAssembly Assemble(const std::string& text, bool foreignContainer = false,
                                         bool foreignImmediates = false) {
  gwtools::VaRerezAssembleOptions options;
  options.container = foreignContainer ? options.kForeign : options.kNative;
  options.immediates = foreignImmediates ? options.kForeign : options.kNative;
  return gwtools::AssembleVaRerez(text, options);
}

// A loader with the image layouts (data version 1, as the manager makes it) on one
// counting heap; images on another.
struct Reader {
  Reader() : loader(&own, 1, 1, VaRerez::kVaRerezImageLayoutCount) {
    VaRerez::VaRerezRegisterImageLayouts(&loader);
    ownAfterRegistration = own.allocations - own.frees;
  }
  ~Reader() {
    for (void* block : blocks) TLDeallocateToHeap(block, &images);
  }
  // Loaded and verified, without the fix-up; null when refused.
  VaRerez::VaRerezProjectImage LoadOnly(const std::vector<std::uint8_t>& file) {
    TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
    void* block = loader.LoadObject(&images, VaRerez::VaRerezImageLayoutKey(VaRerez::kVaRerezProjectImageLayout),
                                    &in, &loaded);
    if (block) blocks.push_back(block);
    return VaRerez::VaRerezProjectImage(block);
  }
  // The whole reading: load, verify, fix up.
  VaRerez::VaRerezProjectImage Read(const std::vector<std::uint8_t>& file) {
    TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
    void* block = VaRerez::VaRerezReadProjectImage(&loader, &images, &in, &check);
    if (block) blocks.push_back(block);
    return VaRerez::VaRerezProjectImage(block);
  }
  int OutstandingImages() const { return images.allocations - images.frees - static_cast<int>(blocks.size()); }
  int OutstandingScratch() const { return own.allocations - own.frees - ownAfterRegistration; }

  CountingHeap own;
  CountingHeap images;
  TLSL::TLSerializeLightLoader loader;
  TLSL::TLSerializeLightLoadResult loaded;
  VaRerez::VaRerezImageCheck check;
  std::vector<void*> blocks;
  int ownAfterRegistration = 0;
};

}  // namespace vrztest
