#include "Source/Res/Param/Paramdef.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Param/ParamImage.h"
#include "Source/Res/Param/ParamSort.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/ResText.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ParamdefResCap, "ParamdefResCap");
TL_RUNTIME_BASE_CLASS(ParamdefResCap, ResCap);

ParamdefMan* ParamdefMan::instance_ = nullptr;

namespace {

enum : tl_uint32 {
  kHeaderSize = 0x30,
  kFirstOffsetAt = 0x04,
  kFieldCountAt = 0x08,
  kDescriptorSizeAt = 0x0A,
  kTypeNameAt = 0x0C,
  kVersionAt = 0x2E,
  kDescriptionAt = 0x68,
  kByteSizeAt = 0x64,
  kInternalNameAt = 0x8C,
  // What one descriptor spans for the reader: up to the sort id from version 104, up to
  // the end of the internal name before.
  kDescriptorSpanSorted = 0xB0,
  kDescriptorSpan = 0xAC,
};

const char* const kTypeNames[] = {"s8", "u8", "s16", "u16", "s32", "u32", "f32", "b32", "angle32", "dummy8"};

void Refuse(const ParamdefResCap* capsule, const char* why) {
  TLTrace("ParamdefResCap: %ls refused: %s", capsule->GetName() ? capsule->GetName() : u"", why);
}

// The bit count of an internal name's ":n" suffix (after the last colon); 0 without one.
// Answers false for a count that does not fit an item.
bool BitCountOf(const char* internalName, tl_uint32* bits) {
  const char* colon = std::strrchr(internalName, ':');
  tl_uint32 n = 0;
  if (colon) {
    for (const char* p = colon + 1; *p >= '0' && *p <= '9'; ++p) {
      n = n * 10 + static_cast<tl_uint32>(*p - '0');
      if (n > 0xFF) return false;
    }
  }
  *bits = n;
  return true;
}

}  // namespace

tl_int32 ParamValueKindOf(const char* displayType) {
  if (!displayType) return kParamS32;
  for (tl_int32 k = 0; k < 10; ++k) {
    if (std::strcmp(displayType, kTypeNames[k]) == 0) return k;
  }
  return kParamS32;
}

tl_float32 ParamdefField::GetEditorValue(int which) const {
  const tl_uint32 bits = U32(0x54 + 4 * static_cast<tl_uint32>(which));
  tl_float32 v;
  std::memcpy(&v, &bits, 4);
  return v;
}

const char* ParamdefField::GetDescription() const {
  const tl_uint32 at = U32(kDescriptionAt);
  return at ? reinterpret_cast<const char*>(image_ + at) : nullptr;
}

tl_uint32 ParamdefField::U32(tl_uint32 at) const { return ParamReadU32(d_, at); }

ParamdefResCap::~ParamdefResCap() {
  if (ParamdefMan* man = ParamdefMan::GetInstance()) man->UnregisterType(this);
  ParamDropDefinition(this);
  Free();
}

void ParamdefResCap::Free() {
  TLDeallocate(items_);
  TLDeallocate(image_);
  TLDeallocate(wideTypeName_);
  items_ = nullptr;
  image_ = nullptr;
  wideTypeName_ = nullptr;
  itemCount_ = 0;
  rowSize_ = 0;
  fileSize_ = 0;
  distance_ = 0;
}

const ParamdefItem* ParamdefResCap::GetItem(tl_int32 index) const {
  return (index >= 0 && index < itemCount_) ? &items_[index] : nullptr;
}

const char* ParamdefResCap::GetTypeName() const {
  return image_ ? reinterpret_cast<const char*>(image_ + kTypeNameAt) : nullptr;
}

tl_int16 ParamdefResCap::GetVersion() const {
  return image_ ? static_cast<tl_int16>(ParamReadU16(image_, kVersionAt)) : 0;
}

tl_int32 ParamdefResCap::GetFieldCount() const { return image_ ? ParamReadU16(image_, kFieldCountAt) : 0; }

ParamdefField ParamdefResCap::GetField(tl_int32 index) const {
  return ParamdefField(image_, ParamReadU16(image_, kFirstOffsetAt) + static_cast<tl_uint32>(index) * distance_);
}

void ParamdefResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (image_) {
    if (ParamdefMan* man = ParamdefMan::GetInstance()) man->UnregisterType(this);
    Free();
  }
  if (!bytes || size == 0) return;
  const tl_uint8* in = static_cast<const tl_uint8*>(bytes);
  if (size < kHeaderSize) return Refuse(this, "shorter than its header");
  if (!ParamHasTerminator(in, kTypeNameAt, kVersionAt)) return Refuse(this, "the type name runs past its place");
  const tl_int16 version = static_cast<tl_int16>(ParamReadU16(in, kVersionAt));
  const tl_uint32 first = ParamReadU16(in, kFirstOffsetAt);
  const tl_uint32 count = ParamReadU16(in, kFieldCountAt);
  const tl_uint32 distance = ParamReadU16(in, kDescriptorSizeAt) + (version == 103 ? 64u : 0u);
  const tl_uint32 span = version >= 104 ? kDescriptorSpanSorted : kDescriptorSpan;
  if (count > 0 && static_cast<tl_uint64>(first) + static_cast<tl_uint64>(count - 1) * distance + span > size)
    return Refuse(this, "its field descriptors lie outside the file");

  // Every text a descriptor names must end inside the file.
  const ParamTextBound texts(in, size);
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint64 d = first + static_cast<tl_uint64>(i) * distance;
    const tl_uint32 description = ParamReadU32(in, d + kDescriptionAt);
    if (!texts.Holds(d) || !texts.Holds(d + 0x40) || !texts.Holds(d + 0x48) || !texts.Holds(d + kInternalNameAt) ||
        (description != 0 && (description >= size || !texts.Holds(description))))
      return Refuse(this, "a field's text lies outside the file");
  }

  // Lay the fields out in file order: a bit field joins the open unit when it has the
  // unit's size and room; anything else starts a new place, aligned to its size.
  ParamdefItem* items = nullptr;
  if (count > 0) {
    items = static_cast<ParamdefItem*>(TLAllocate(count * sizeof(ParamdefItem), 16, ResGetHeap()));
    if (!items) return Refuse(this, "no memory for its fields");
  }
  tl_uint32 offset = 0, unit = 0, used = 0;
  tl_int32 itemCount = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 d = first + i * distance;
    const ParamdefField field(in, d);
    const tl_int32 kind = ParamValueKindOf(field.GetDisplayType());
    const tl_int32 s = field.GetByteSize();
    tl_uint32 n = 0;
    if (s < 0 || s > 0xFFFF || !BitCountOf(field.GetInternalName(), &n)) {
      TLDeallocate(items);
      return Refuse(this, "a field's size or bit count does not fit");
    }
    const tl_uint32 size32 = static_cast<tl_uint32>(s);
    if (!(n > 0 && unit == size32 && used + n <= 8 * unit)) {
      // A field of size 0 takes the next free byte: the mask of its size would be 0 and
      // send it, and every field after it, back to the start of the row.
      offset = size32 == 0 ? offset + unit : (offset + unit + size32 - 1) & (0u - size32);
      unit = 0;
      used = 0;
    }
    if (offset > 0xFFFF) {
      TLDeallocate(items);
      return Refuse(this, "a field lies beyond the largest row");
    }
    if (kind != kParamDummy8) {
      items[itemCount++] = ParamdefItem{d, kind, static_cast<tl_uint16>(offset), static_cast<tl_uint8>(used),
                                        static_cast<tl_uint8>(n)};
    }
    if (n > 0) {
      used += n;
      unit = size32;
    } else {
      offset += size32;
    }
  }

  // From version 104 the items are ordered by sort id; equal ids keep file order, and
  // every item keeps the offset of its file position.
  if (version >= 104 && itemCount > 1) {
    const tl_uint32 n = static_cast<tl_uint32>(itemCount);
    ParamIndexEntry* keys = static_cast<ParamIndexEntry*>(TLAllocate(2 * n * sizeof(ParamIndexEntry), 8, ResGetHeap()));
    ParamdefItem* sorted = static_cast<ParamdefItem*>(TLAllocate(n * sizeof(ParamdefItem), 16, ResGetHeap()));
    if (!keys || !sorted) {
      TLDeallocate(keys);
      TLDeallocate(sorted);
      TLDeallocate(items);
      return Refuse(this, "no memory to order its fields");
    }
    for (tl_uint32 i = 0; i < n; ++i) {
      keys[i].id = static_cast<tl_uint32>(ParamdefField(in, items[i].descriptor).GetSortId()) ^ 0x80000000u;
      keys[i].row = i;
    }
    ParamStableSortById(keys, n, keys + n);
    for (tl_uint32 i = 0; i < n; ++i) sorted[i] = items[keys[i].row];
    TLDeallocate(keys);
    TLDeallocate(items);
    items = sorted;
  }

  tl_uint8* image = static_cast<tl_uint8*>(TLAllocate(size, 16, ResGetHeap()));
  const char* typeName = reinterpret_cast<const char*>(in + kTypeNameAt);
  tl_wchar* wide = ResDecodeNarrow(typeName, std::strlen(typeName), ResGetHeap());
  if (!image || !wide) {
    TLDeallocate(image);
    TLDeallocate(wide);
    TLDeallocate(items);
    return Refuse(this, "no memory for its image");
  }
  std::memcpy(image, in, size);
  fileSize_ = size;
  image_ = image;
  items_ = items;
  itemCount_ = itemCount;
  rowSize_ = static_cast<tl_int32>(offset + unit);
  wideTypeName_ = wide;
  distance_ = distance;
  if (ParamdefMan* man = ParamdefMan::GetInstance()) man->RegisterType(this);
}

ParamdefMan::ParamdefMan() : types_(ResGetHeap()) {}

ParamdefMan::~ParamdefMan() {
  table_.FreeBuckets();
  if (instance_ == this) instance_ = nullptr;
}

ParamdefResCap* ParamdefMan::LoadParamdef(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return ResLoad<ParamdefResCap>(table_, name, [&](ParamdefResCap* c) { c->LoadImage(bytes, size); });
}

ParamdefResCap* ParamdefMan::FindParamdef(const tl_wchar* name) const {
  return static_cast<ParamdefResCap*>(table_.Find(name));
}

void ParamdefMan::ReleaseParamdef(ParamdefResCap* capsule) { ResRelease(table_, capsule); }

ParamdefResCap* ParamdefMan::FindByTypeName(const tl_wchar* name) const {
  if (!name) return nullptr;
  const tl_uint32 hash = HashResNameNoCase(name);
  for (const TypeEntry& e : types_) {
    if (e.hash == hash && CompareResNameNoCase(e.capsule->GetWideTypeName(), name)) return e.capsule;
  }
  return nullptr;
}

void ParamdefMan::RegisterType(ParamdefResCap* capsule) {
  if (!capsule || !capsule->GetWideTypeName()) return;
  const TypeEntry entry{HashResNameNoCase(capsule->GetWideTypeName()), capsule};
  if (!TLKR::TLAllocationTransaction::Run([&] { types_.push_back(entry); }))
    TLTrace("ParamdefMan: no memory to register the type of %ls", capsule->GetName() ? capsule->GetName() : u"");
}

void ParamdefMan::UnregisterType(ParamdefResCap* capsule) {
  for (tl_size i = 0; i < types_.size(); ++i) {
    if (types_[i].capsule == capsule) {
      types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace NS_ZARN
