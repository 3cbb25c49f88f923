#include "Source/Res/Param/ParamTable.h"

#include <cstring>
#include <type_traits>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamImage.h"
#include "Source/Res/Param/ParamRouting.h"
#include "Source/Res/Param/ParamSort.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/Param/Paramtdf.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/ResText.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ParamResCap, "ParamResCap");
TL_RUNTIME_BASE_CLASS(ParamResCap, ResCap);

ParamMan* ParamMan::instance_ = nullptr;

namespace {

enum : tl_uint32 {
  kHeaderSize = 0x30,
  kRowCountAt = 0x0A,
  kTypeNameAt = 0x0C,
  kRowTableAt = 0x30,
  kRowEntrySize = 12,
  kPrefixSize = 16,
};

ParamDrawBankLink* g_drawBankLink = nullptr;
ParamSoloLink* g_soloLink = nullptr;

// Type names of kinds 0-15, in the order they are tried.
const char* const kRoutedTypeNames[16] = {
    "LIGHT_BANK",       "FOG_BANK",          "LIGHT_SCATTERING_BANK", "POINT_LIGHT_BANK",
    "LENS_FLARE_BANK",  "DOF_BANK",          "TONE_MAP_BANK",         "TONE_CORRECT_BANK",
    "SHADOW_BANK",      "LENS_FLARE_EX_BANK", "ENV_LIGHT_TEX_BANK",   "LOD_BANK",
    "ENEMY_STANDARD_INFO_BANK", "AI_STANDARD_INFO_BANK", "THROW_INFO_BANK", "MISSILE_PARAM_ST",
};

// Draw-parameter bank slots that tables of kinds 1-11 leave.
const tl_int32 kDetachSlots[12] = {-1, 2, 7, 9, 3, 0, 12, 11, 10, 4, 1, 8};

tl_uint32 AlignedImageSize(tl_uint32 fileSize) { return (fileSize + 15u) & ~15u; }

// The bank manager of kinds 12-14, or null.
ParamTableBank* BankOfKind(tl_int32 kind) {
  switch (kind) {
    case kParamEnemyStandardInfoBank: return EnemyBankMan::GetInstance();
    case kParamAiStandardInfoBank: return AIBankMan::GetInstance();
    case kParamThrowInfoBank: return ThrowBankMan::GetInstance();
    default: return nullptr;
  }
}

const tl_wchar* NameOf(const ResCap* capsule) { return capsule->GetName() ? capsule->GetName() : u""; }

// Checks what the loader reads of a table image: the header, the row table, every row's
// start (and, with a definition, its whole row) and every row name. Null when the
// image is sound, else what is wrong.
const char* CheckTableImage(const tl_uint8* in, tl_uint32 size, const ParamdefResCap* definition) {
  if (size < kHeaderSize) return "shorter than its header";
  if (!ParamHasTerminator(in, kTypeNameAt, kRowTableAt)) return "the type name runs past its header";
  const tl_uint32 rows = ParamReadU16(in, kRowCountAt);
  if (kRowTableAt + static_cast<tl_uint64>(rows) * kRowEntrySize > size) return "its row table lies outside the file";
  tl_uint64 extent = 1;
  if (definition && definition->GetRowSize() > 1) extent = static_cast<tl_uint64>(definition->GetRowSize());
  const ParamTextBound names(in, size);
  for (tl_uint32 i = 0; i < rows; ++i) {
    const tl_uint64 entry = kRowTableAt + static_cast<tl_uint64>(i) * kRowEntrySize;
    if (ParamReadU32(in, entry + 4) + extent > size) return "a row lies outside the file";
    const tl_uint32 name = ParamReadU32(in, entry + 8);
    if (name >= size || !names.Holds(name)) return "a row name lies outside the file";
  }
  return nullptr;
}

ParamdefResCap* DefinitionOf(const char* typeName) {
  ParamdefMan* defs = ParamdefMan::GetInstance();
  if (!defs) return nullptr;
  const tl_size length = std::strlen(typeName);
  tl_wchar wide[kRowTableAt - kTypeNameAt + 1];
  ResDecodeNarrowInto(wide, typeName, length);
  return defs->FindByTypeName(wide);
}

// Index entries at data + A, in file order of the rows, then ordered by id.
void BuildIdIndex(tl_uint8* data) {
  const tl_uint32 rows = ParamReadU16(data, kRowCountAt);
  ParamIndexEntry* index = reinterpret_cast<ParamIndexEntry*>(data + AlignedImageSize(ParamReadU32(data - kPrefixSize, 0)));
  for (tl_uint32 i = 0; i < rows; ++i) {
    index[i].id = ParamReadU32(data, kRowTableAt + i * kRowEntrySize);
    index[i].row = i;
  }
  ParamIndexEntry* scratch =
      rows > 1 ? static_cast<ParamIndexEntry*>(TLAllocate(rows * sizeof(ParamIndexEntry), 8, ResGetHeap())) : nullptr;
  ParamStableSortById(index, rows, scratch);
  TLDeallocate(scratch);
}

}  // namespace

ParamDrawBankLink* ParamGetDrawBankLink() { return g_drawBankLink; }
void ParamSetDrawBankLink(ParamDrawBankLink* link) { g_drawBankLink = link; }
ParamSoloLink* ParamGetSoloLink() { return g_soloLink; }
void ParamSetSoloLink(ParamSoloLink* link) { g_soloLink = link; }

tl_int32 ParamKindOfTypeName(const char* typeName) {
  if (!typeName) return kParamUnrouted;
  for (tl_int32 k = 0; k < 16; ++k) {
    if (std::strcmp(typeName, kRoutedTypeNames[k]) == 0) return k;
  }
  return kParamUnrouted;
}

tl_int32 ParamDetachSlot(tl_int32 kind, const tl_wchar* tableName) {
  if (kind == kParamLightBank) return (tableName && tableName[0] == u's') ? 6 : 5;
  if (kind >= kParamFogBank && kind <= kParamLodBank) return kDetachSlots[kind];
  return -1;
}

// ---- lookups ------------------------------------------------------------------------

tl_int32 ParamGetRowCount(const tl_uint8* data) { return data ? ParamReadU16(data, kRowCountAt) : 0; }

tl_int32 ParamGetDataVersion(const tl_uint8* data) { return data ? ParamReadU16(data, 0x08) : 0; }

tl_uint32 ParamGetRowSpan(const tl_uint8* data, const tl_uint8* row) {
  if (!data || !row) return 0;
  const tl_uint32 size = ParamReadU32(data - kPrefixSize, 0);
  return row >= data && row < data + size ? static_cast<tl_uint32>(data + size - row) : 0;
}

tl_int32 ParamFindRowIndexById(const tl_uint8* data, tl_uint32 id) {
  if (!data) return -1;
  const ParamIndexEntry* index =
      reinterpret_cast<const ParamIndexEntry*>(data + AlignedImageSize(ParamReadU32(data - kPrefixSize, 0)));
  tl_int32 lo = 0;
  tl_int32 hi = ParamGetRowCount(data) - 1;
  while (lo <= hi) {
    const tl_int32 mid = (lo + hi) >> 1;
    const ParamIndexEntry& e = index[mid];
    if (id == e.id) return static_cast<tl_int32>(e.row);
    if (id > e.id) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

const tl_uint8* ParamGetRowById(const tl_uint8* data, tl_uint32 id) {
  const tl_int32 row = ParamFindRowIndexById(data, id);
  return row < 0 ? nullptr : ParamGetRowAt(data, row);
}

tl_int32 ParamGetRowIdAt(const tl_uint8* data, tl_int32 index) {
  if (index < 0 || index >= ParamGetRowCount(data)) return -1;
  return static_cast<tl_int32>(ParamReadU32(data, kRowTableAt + static_cast<tl_uint32>(index) * kRowEntrySize));
}

const tl_uint8* ParamGetRowAt(const tl_uint8* data, tl_int32 index) {
  if (index < 0 || index >= ParamGetRowCount(data)) return nullptr;
  return data + ParamReadU32(data, kRowTableAt + static_cast<tl_uint32>(index) * kRowEntrySize + 4);
}

const char* ParamGetRowNameAt(const tl_uint8* data, tl_int32 index) {
  if (index < 0 || index >= ParamGetRowCount(data)) return nullptr;
  return reinterpret_cast<const char*>(data +
                                       ParamReadU32(data, kRowTableAt + static_cast<tl_uint32>(index) * kRowEntrySize + 8));
}

// ---- the table capsule ----------------------------------------------------------------

tl_int32 ParamResCap::GetRowCount() const { return ParamGetRowCount(data_); }

const char* ParamResCap::GetTypeName() const {
  return data_ ? reinterpret_cast<const char*>(data_ + kTypeNameAt) : nullptr;
}

void ParamResCap::LoadImage(const void* bytes, tl_uint32 size) {
  // A table is routed once; a loaded one keeps its image.
  if (!bytes || size == 0 || data_) return;
  kind_ = kParamUnrouted;
  const tl_uint8* in = static_cast<const tl_uint8*>(bytes);
  // The header first: the definition is found by the type name it holds.
  const char* why = size < kHeaderSize                                   ? "shorter than its header"
                    : !ParamHasTerminator(in, kTypeNameAt, kRowTableAt) ? "the type name runs past its header"
                                                                         : nullptr;
  ParamdefResCap* definition = why ? nullptr : DefinitionOf(reinterpret_cast<const char*>(in + kTypeNameAt));
  if (!why) why = CheckTableImage(in, size, definition);
  if (why) {
    TLTrace("ParamResCap: %ls refused: %s", NameOf(this), why);
    return;
  }
  const tl_uint32 rows = ParamReadU16(in, kRowCountAt);
  const tl_uint64 blockSize = kPrefixSize + static_cast<tl_uint64>(AlignedImageSize(size)) + 8ull * rows;
  tl_uint8* block =
      blockSize > 0xFFFFFFFFull ? nullptr : static_cast<tl_uint8*>(TLAllocate(blockSize, 16, ResGetHeap()));
  if (!block || size > 0xFFFFFFF0u) {
    TLDeallocate(block);
    TLTrace("ParamResCap: %ls refused: no memory for its block", NameOf(this));
    return;
  }
  std::memset(block, 0, kPrefixSize);
  std::memcpy(block, &size, 4);
  tl_uint8* data = block + kPrefixSize;
  std::memcpy(data, in, size);
  std::memset(data + size, 0, AlignedImageSize(size) - size);
  BuildIdIndex(data);
  fileSize_ = size;
  data_ = data;
  kind_ = ParamKindOfTypeName(GetTypeName());
  definition_ = definition;
  Route();
}

void ParamResCap::Route() {
  if (kind_ <= kParamLodBank) {
    if (g_drawBankLink) g_drawBankLink->AttachParamBank(kind_, this);
  } else if (ParamTableBank* bank = BankOfKind(kind_)) {
    if (kind_ == kParamThrowInfoBank && !ThrowBankMan::RowsFit(data_)) {
      // Its readers read whole throw rows: the table stays with ParamMan only.
      TLTrace("ParamResCap: throw table %ls refused: its rows are shorter than %u bytes", NameOf(this),
              static_cast<tl_uint32>(ThrowBankMan::kRowSize));
      kind_ = kParamUnrouted;
      return;
    }
    bank->SetTable(this);
  } else if (kind_ == kParamUnrouted) {
    if (g_soloLink && g_soloLink->RegisterTable(this)) kind_ = kParamSolo;
  }
}

ParamResCap::~ParamResCap() {
  if (kind_ == kParamLightBank) {
    if (g_drawBankLink) g_drawBankLink->DetachLightBank(ParamDetachSlot(kind_, GetName()), this);
  } else if (kind_ <= kParamLodBank) {
    if (g_drawBankLink) g_drawBankLink->DetachParamBank(ParamDetachSlot(kind_, GetName()), this);
  } else if (ParamTableBank* bank = BankOfKind(kind_)) {
    if (bank->GetTable() == this) bank->SetTable(nullptr);
  } else if (kind_ == kParamMissile) {
    if (GameBankMan* slots = GameBankMan::GetInstance()) slots->ClearSlot();
  } else if (kind_ == kParamSolo) {
    if (g_soloLink) g_soloLink->UnregisterTable(this);
  }
  if (data_) TLDeallocate(data_ - kPrefixSize);
  data_ = nullptr;
}

void ParamDropDefinition(const ParamdefResCap* definition) {
  ParamMan* man = ParamMan::GetInstance();
  if (!man || !definition) return;
  man->GetTable().ForEach([definition](ResCap* c) {
    ParamResCap* table = static_cast<ParamResCap*>(c);
    if (table->definition_ == definition) table->definition_ = nullptr;
  });
}

// ---- reload and capture ---------------------------------------------------------------

bool ParamResCap::ReloadFromFile(const tl_wchar* path) {
  if (!path || !data_) return false;
  TLIO::TLFileHandle file(path, ResGetHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen() || !in.Seek(0, 2)) return false;
  if (in.Tell() != static_cast<tl_int64>(fileSize_)) {
    TLTrace("ParamResCap: %ls not reloaded: the file has another size", NameOf(this));
    return false;
  }
  if (!in.Seek(0, 0)) return false;
  tl_uint8* fresh = static_cast<tl_uint8*>(TLAllocate(fileSize_, 16, ResGetHeap()));
  if (!fresh) return false;
  tl_uint32 got = 0;
  while (got < fileSize_) {
    const tl_uint32 left = fileSize_ - got;
    const tl_int32 n = in.Read(fresh + got, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
    if (n <= 0) break;
    got += static_cast<tl_uint32>(n);
  }
  const char* why = got != fileSize_ ? "the file could not be read whole" : CheckTableImage(fresh, fileSize_, definition_);
  if (!why && ParamReadU16(fresh, kRowCountAt) != ParamReadU16(data_, kRowCountAt)) why = "the row count differs";
  if (why) {
    TLTrace("ParamResCap: %ls not reloaded: %s", NameOf(this), why);
    TLDeallocate(fresh);
    return false;
  }
  std::memcpy(data_, fresh, fileSize_);
  TLDeallocate(fresh);
  BuildIdIndex(data_);
  return true;
}

namespace {

bool IsPlainName(const tl_wchar* text) {
  for (; *text; ++text) {
    if (*text == u'/' || *text == u'\\' || *text == u':') return false;
  }
  return true;
}

// "cap_param:/<name>_<suffix>.param" or "cap_param:/<name>.param"; null for a name or
// suffix that would lead elsewhere.
tl_wchar* CapturePath(const tl_wchar* name, const tl_wchar* suffix) {
  if (!name || !IsPlainName(name) || (suffix && !IsPlainName(suffix))) return nullptr;
  return suffix ? TLFormatToHeapVariadicW(ResGetHeap(), u"cap_param:/%s_%s.param", name, suffix)
                : TLFormatToHeapVariadicW(ResGetHeap(), u"cap_param:/%s.param", name);
}

}  // namespace

bool ParamResCap::SaveCapture(const tl_wchar* suffix) const {
  if (!data_) return false;
  tl_wchar* path = CapturePath(GetName(), suffix);
  if (!path) return false;
  bool ok = false;
  {
    TLIO::TLFileHandle file(path, ResGetHeap(), 0, false);
    {
      TLIO::TLFileOutputStream out(&file, false, false);
      if (out.IsOpen()) {
        tl_uint32 put = 0;
        while (put < fileSize_) {
          const tl_uint32 left = fileSize_ - put;
          const tl_int32 n = out.Write(data_ + put, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
          if (n <= 0) break;
          put += static_cast<tl_uint32>(n);
        }
        ok = put == fileSize_;
      }
    }
    if (!ok && file.IsAvailable()) file.Delete();
  }
  TLDeallocate(path);
  return ok;
}

bool ParamResCap::ReloadCapture(const tl_wchar* suffix) {
  tl_wchar* path = CapturePath(GetName(), suffix);
  if (!path) return false;
  const bool ok = ReloadFromFile(path);
  TLDeallocate(path);
  return ok;
}

// ---- the manager ----------------------------------------------------------------------

ParamMan::~ParamMan() {
  table_.FreeBuckets();
  if (instance_ == this) instance_ = nullptr;
}

ParamResCap* ParamMan::LoadParam(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return ResLoad<ParamResCap>(table_, name, [&](ParamResCap* c) { c->LoadImage(bytes, size); });
}

ParamResCap* ParamMan::FindParam(const tl_wchar* name) const { return static_cast<ParamResCap*>(table_.Find(name)); }

void ParamMan::ReleaseParam(ParamResCap* capsule) { ResRelease(table_, capsule); }

bool CreateParamManagers() {
  auto make = [](auto*& instance) {
    typedef std::remove_reference_t<decltype(*instance)> Man;
    if (instance) return true;
    void* memory = TLAllocate(sizeof(Man), alignof(Man), ResGetHeap());
    if (!memory) return false;
    Man* man = new (memory) Man();
    if (!man->table_.Init(127, ResGetHeap(), ResGetHeap())) {
      TLDelete(man);
      return false;
    }
    instance = man;
    return true;
  };
  if (make(ParamtdfMan::instance_) && make(ParamdefMan::instance_) && make(ParamMan::instance_) &&
      SoloParamMan::Create()) {
    ParamSetSoloLink(SoloParamMan::GetInstance());
    return true;
  }
  DestroyParamManagers();
  return false;
}

void DestroyParamManagers() {
  auto remove = [](auto*& instance) {
    auto* man = instance;
    TLDelete(man);
    instance = nullptr;
  };
  if (SoloParamMan* solo = SoloParamMan::GetInstance()) {
    if (g_soloLink == solo) g_soloLink = nullptr;
    SoloParamMan::Destroy();
  }
  remove(ParamMan::instance_);
  remove(ParamdefMan::instance_);
  remove(ParamtdfMan::instance_);
}

}  // namespace NS_ZARN
