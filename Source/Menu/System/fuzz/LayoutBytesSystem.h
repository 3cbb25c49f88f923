// A menu system for the menu fuzz harnesses: every layout it is asked for is the fuzz
// input itself, copied into a block of the system's heap (a layout the factory refuses
// is freed again and reads as not loaded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace menufuzz {

class LayoutBytesSystem : public EzMenu::EzMenuSystem {
 public:
  LayoutBytesSystem(const std::uint8_t* data, std::size_t size)
      : EzMenu::EzMenuSystem(TLGetDefaultHeap()), bytes(data, data + size) {}
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar*) override {
    if (bytes.empty()) return false;
    tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(bytes.size(), 1, GetHeap()));
    if (!block) return false;
    std::memcpy(block, bytes.data(), bytes.size());
    if (!CreateLayoutFactory(entry, block, static_cast<tl_uint32>(bytes.size()), nullptr, nullptr)) {
      TLDeallocate(block);
      return false;
    }
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace menufuzz
