// Debug-information files for the VaRerez tests, written by the project tool and read
// through a light loader with the debug layouts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezDebugInfo.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightLoader.h"
#include "tools/varerezasm/VaRerezDebugInfoWriter.h"

namespace vrzdebugtest {

// The block of a loaded debug information, freed with the fixture.
struct LoadedDebugInfo {
  explicit LoadedDebugInfo(const std::vector<std::uint8_t>& file) {
    TLSL::TLSerializeLightLoader loader(TLGetDefaultHeap(), 1, 1, 0);
    VaRerez::VaRerezRegisterDebugInfoLayouts(&loader);
    TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
    block = loader.LoadObject(TLGetDefaultHeap(), VaRerez::VaRerezDebugLayoutKey(VaRerez::kVaRerezDebugInfoLayout),
                              &in);
  }
  ~LoadedDebugInfo() {
    if (block) TLDeallocateToHeap(block, TLGetDefaultHeap());
  }
  LoadedDebugInfo(const LoadedDebugInfo&) = delete;
  LoadedDebugInfo& operator=(const LoadedDebugInfo&) = delete;
  VaRerez::VaRerezDebugInfo Info() const { return VaRerez::VaRerezDebugInfo(block); }
  void* block = nullptr;
};

// Names 0-6 "n0".."n6"; map 7 (name 0) with states 0 (names 2, 5), 1 (name 3), 2 (no
// names), 3 (name 65436), 4 (name 65435); keyed list 10 (name 4) and item 20 (name 6).
inline gwtools::VaRerezDebugSource SampleSource(std::uint8_t keyByte = 0x11) {
  gwtools::VaRerezDebugSource s;
  s.projectKey.fill(keyByte);
  for (int i = 0; i < 7; ++i) s.names.push_back(u"n" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
  gwtools::VaRerezDebugSource::MapInfo map;
  map.map = {7, 0};
  map.states = {{0, {2, 5}, {{1, 2, 3}}}, {1, {3}, {}}, {2, {}, {}}, {3, {65436}, {}}, {4, {65435}, {}}};
  map.lists = {{10, {1, 2}, 4}};
  map.items = {{20, 6}};
  s.maps.push_back(map);
  s.keyedNames = {{1, 1}};
  s.keyedLists = {{2, {0}, 0}};
  return s;
}

}  // namespace vrzdebugtest
