/*
 * Implements the serialisable kind key and the set of five id lists chosen by such a key.
 * MemberOfKind turns a kind into a member index for the count, pointer and list queries alike, so
 * they agree on which kinds have a list. Saving and loading go through kSerialOrder instead and
 * must keep the same order, since no kind is written with a list. Both classes register their
 * saving and loading methods for reflection under one name.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXResourceSet.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXTypeBase, "FXTypeBase");
TL_RUNTIME_CONSTRUCTOR(QFX::FXTypeBase, "FXTypeBase");
TL_RUNTIME_METHOD(QFX::FXTypeBase, "_Serialize", &QFX::FXTypeBase::Deserialize);
TL_RUNTIME_METHOD(QFX::FXTypeBase, "_Serialize", &QFX::FXTypeBase::Serialize);
TL_IMPLEMENT_RUNTIME_CLASS(QFX::FXResourceSet, "FXResourceSet");
TL_RUNTIME_CONSTRUCTOR(QFX::FXResourceSet, "FXResourceSet");
TL_RUNTIME_METHOD(QFX::FXResourceSet, "_Serialize", &QFX::FXResourceSet::Deserialize);
TL_RUNTIME_METHOD(QFX::FXResourceSet, "_Serialize", &QFX::FXResourceSet::Serialize);

namespace QFX {

namespace {

const FXTypeBase kKindKeys[8] = {FXTypeBase(0), FXTypeBase(1), FXTypeBase(2), FXTypeBase(3),
                                 FXTypeBase(4), FXTypeBase(5), FXTypeBase(6), FXTypeBase(7)};

// The member holding each kind's list (-1: none).
tl_int32 MemberOfKind(tl_int32 kind) {
  // Kinds 0, 5 and 7 have no list. The members do not follow the kinds' numbers: kind 4 is in
  // member 3 and kind 3 in member 4.
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 6:
      return 2;
    case 4:
      return 3;
    case 3:
      return 4;
    default:
      return -1;
  }
}

// Serialised order: the kinds 1, 2, 6, 3, 4.
constexpr tl_int32 kSerialOrder[FXResourceSet::kListCount] = {0, 1, 2, 4, 3};

TLKR::TLAllocator* DefaultListHeap() {
  TLKR::TLAllocator* heap = QfxGetSystemFallbackHeap();
  return heap ? heap : TLGetDefaultHeap();
}

}  // namespace

FXTypeBase::~FXTypeBase() {}
void FXTypeBase::GetSerializeVersion(tl_uint32* version) const {
  if (version) *version = 1;
}
void FXTypeBase::Serialize(TLSZ::TLOArchive& archive, tl_uint32) { archive.Saver().WriteInt32(kind_); }
void FXTypeBase::Deserialize(TLSZ::TLIArchive& archive, tl_uint32) {
  if (!archive.Loader().ReadInt32(kind_)) archive.RaiseReadError();
}

// A kind outside 0 to 7 gets the key of kind 0, which has no list: kind 9 thus leads to a count of
// 0 and null ids.
const FXTypeBase& FXGetKindKey(tl_int32 kind) { return kKindKeys[kind >= 0 && kind < 8 ? kind : 0]; }

FXResourceSet::FXResourceSet() : FXResourceSet(DefaultListHeap()) {}

// Each list needs its own initialiser to get the heap, so a larger kListCount would need another
// one here.
FXResourceSet::FXResourceSet(TLKR::TLAllocator* heap)
    : lists_{IdList(IdList::allocator_type(heap)), IdList(IdList::allocator_type(heap)),
             IdList(IdList::allocator_type(heap)), IdList(IdList::allocator_type(heap)),
             IdList(IdList::allocator_type(heap))} {}

FXResourceSet::~FXResourceSet() {}

void FXResourceSet::GetSerializeVersion(tl_uint32* version) const {
  if (version) *version = 1;
}

// The version is ignored here and in Deserialize, so there is one layout whatever version is
// passed.
void FXResourceSet::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  // The values are member indices: 4 comes before 3 because member 4 holds kind 3. An empty list
  // still writes its element with size 0, which the loader expects.
  for (tl_int32 member : kSerialOrder) {
    const IdList& list = lists_[member];
    saver.BeginSized(u"list", static_cast<tl_uint32>(list.size()));
    for (tl_size i = 0; i < list.size(); ++i) {
      // Only the first id keeps its name. The loader suppresses names at the same positions, so
      // the two loops must change together.
      if (i != 0) saver.SuppressNextName();
      saver.WriteUInt32(list[i]);
    }
    saver.EndNamedElement(u"list");
  }
}

void FXResourceSet::Deserialize(TLSZ::TLIArchive& archive, tl_uint32) {
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  for (tl_int32 member : kSerialOrder) {
    IdList& list = lists_[member];
    tl_uint32 count = 0;
    if (!loader.BeginSized(u"list", count)) archive.RaiseReadError();
    // Loading replaces the old ids, and a stored count of 0 leaves the list empty.
    list.clear();
    // The count is only a promise: room is reserved for a bounded part and the list
    // grows as the values arrive.
    if (!TLSZ::TLReserveForRead(list, count)) archive.RaiseReadError();
    for (tl_uint32 i = 0; i < count; ++i) {
      if (i != 0) loader.SuppressNextName();
      tl_uint32 id = 0;
      if (!loader.ReadUInt32(id)) archive.RaiseReadError();
      if (!TLSZ::TLAppendForRead(list, id)) archive.RaiseReadError();
    }
    loader.EndNamedElement(u"list");
  }
}

tl_uint32 FXResourceSet::GetCount(const FXTypeBase& kind) const {
  const tl_int32 member = MemberOfKind(kind.GetKind());
  return member < 0 ? 0 : static_cast<tl_uint32>(lists_[member].size());
}

const tl_uint32* FXResourceSet::GetIds(const FXTypeBase& kind) const {
  const tl_int32 member = MemberOfKind(kind.GetKind());
  // The pointer holds until the list changes its storage or the set is destroyed. For an empty
  // list it need not be null, so callers should go by GetCount.
  return member < 0 ? nullptr : lists_[member].data();
}

FXResourceSet::IdList* FXResourceSet::GetList(const FXTypeBase& kind) {
  const tl_int32 member = MemberOfKind(kind.GetKind());
  // The caller may edit this list directly; growing it can invalidate a pointer got from GetIds.
  return member < 0 ? nullptr : &lists_[member];
}

}  // namespace QFX
