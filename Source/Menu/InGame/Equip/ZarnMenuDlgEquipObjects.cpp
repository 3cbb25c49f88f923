/*
 * Stores numbered menu properties in two equip menu object classes, and manages the single raw
 * buffer a list resolver may own. A property goes to the base class first and is then picked out
 * by id. The resolver replaces its buffer on each allocation and gives it back on destruction.
 */
#include "Source/Menu/InGame/Equip/ZarnMenuDlgEquipObjects.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/InGame/EquipMenuClassTables.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgObjEquipIcon, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgObjEquipListItem, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipIcon::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjEquipIcon>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipIcon::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipListItem::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjEquipListItem>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjEquipListItem::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgObjEquipIcon::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  switch (id) {
    case 5000:
      m_equipCode = value.AsInt();
      break;
    case 5012:
      m_count = value.AsInt();
      break;
    case 5020:
      m_smallCategoryText = value.AsInt() != 0;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgObjEquipListItem::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  EzMenuDlgObj::SetProperty(id, value);
  if (id == 5000) m_equipCode = value.AsInt();
  if (id == 5006) m_value = value.AsInt();
}

ZarnMenuDlgEquipListResolver::~ZarnMenuDlgEquipListResolver() { ReleaseBuffer(); }

// The old buffer goes first, so a null result leaves the resolver without one. Header and
// requested bytes share one block: 100 bytes take sizeof(Buffer) + 100, with the extra room behind
// the header.
ZarnMenuDlgEquipListResolver::Buffer* ZarnMenuDlgEquipListResolver::AllocateBuffer(TLKR::TLAllocator* allocator,
                                                                                   tl_uint32 bytes) {
  ReleaseBuffer();
  if (!allocator) return nullptr;
  void* block = TLAllocate(sizeof(Buffer) + static_cast<tl_size>(bytes), alignof(Buffer), allocator);
  if (!block) return nullptr;
  buffer = ::new (block) Buffer();
  buffer->size = bytes;
  // Kept in the block so that ReleaseBuffer returns it to the allocator it came from.
  buffer->owner = allocator;
  return buffer;
}

void ZarnMenuDlgEquipListResolver::ReleaseBuffer() {
  if (buffer && buffer->owner) TLDeallocateToHeap(buffer, buffer->owner);
  // Clearing the pointer makes a second release, such as the destructor's, do nothing.
  buffer = nullptr;
}

}  // namespace NS_ZARN
