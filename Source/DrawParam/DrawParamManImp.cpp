#include "Source/DrawParam/DrawParamManImp.h"

#include <cmath>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Platform/Win32/Win32Time.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/DrawParam/DrawParamBankEntities.h"
#include "Source/DrawParam/DrawParamManEntity.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

DrawParamManImp* g_drawParamMan = nullptr;
const DrawParamManImp::BinderPort* g_binderPort = nullptr;

}  // namespace

tl_uint32 CreateDrawParamMan(TLHG::HGSystem* system) { return RecordGameSeed<DrawParamManEntitySeed>(system); }

tl_uint32 CreateLodBank(TLHG::HGSystem* system, const tl_uint8* image) {
  return RecordGameSeed<LodBankEntitySeed>(system, image);
}
tl_uint32 CreateFogBank(TLHG::HGSystem* system, const tl_uint8* image) {
  return RecordGameSeed<FogBankEntitySeed>(system, image);
}
tl_uint32 CreateLensFlareBank(TLHG::HGSystem* system, const tl_uint8* image) {
  return RecordGameSeed<LensFlareBankEntitySeed>(system, image);
}
tl_uint32 CreateLightScatteringBank(TLHG::HGSystem* system, const tl_uint8* image) {
  return RecordGameSeed<LightScatteringBankEntitySeed>(system, image);
}
tl_uint32 CreatePointLightBank(TLHG::HGSystem* system, const tl_uint8* image) {
  return RecordGameSeed<PointLightBankEntitySeed>(system, image);
}
tl_uint32 CreateLightBank(TLHG::HGSystem* system, const tl_uint8* image, const tl_wchar prefix[3],
                          const LightBankTexRecord* records) {
  return RecordGameSeed<LightBankEntitySeed>(system, image, prefix, records);
}

namespace {

bool IsAreaName(const tl_wchar* name) { return name && (name[0] == u'm' || name[0] == u's'); }
bool IsDigit(tl_wchar c) { return c >= u'0' && c <= u'9'; }

// Registers a table whose kind has no entity, or one with an entity of that seed class.
tl_int32 RegisterPlain(tl_uint32 kind, ParamResCap* table) {
  DrawParamManImp* m = g_drawParamMan;
  return m ? m->RegisterBank(kind, table, 0, nullptr) : DrawParamManImp::kRejected;
}

template <tl_uint32 (*kCreate)(TLHG::HGSystem*, const tl_uint8*)>
tl_int32 RegisterWithEntity(tl_uint32 kind, ParamResCap* table) {
  DrawParamManImp* m = g_drawParamMan;
  if (!m) return DrawParamManImp::kRejected;
  TLHG::HGSystem* system = m->GetSystem();
  const tl_uint32 entity = system && table ? kCreate(system, table->GetData()) : 0;
  const tl_int32 slot = m->RegisterBank(kind, table, entity, nullptr);
  // A refused table keeps no entity.
  if (slot == DrawParamManImp::kRejected && entity) HGCommandWriter::ReleaseEntity(system->GetWriter(), entity);
  return slot;
}

void* UnregisterPlain(tl_uint32 kind, ParamResCap* table) {
  return g_drawParamMan ? g_drawParamMan->UnregisterBank(kind, table) : nullptr;
}

ParamResCap* TableOfSlot(tl_uint32 slot, tl_uint32 kind) {
  return g_drawParamMan ? g_drawParamMan->GetBankParam(slot, kind) : nullptr;
}

// ---- light-bank texture records

tl_uint32 LightKindOf(const ParamResCap* table) {
  const tl_wchar* name = table ? table->GetName() : nullptr;
  return name && name[0] == u's' ? DrawParamManImp::kSecondLight : DrawParamManImp::kLight;
}

void PrefixOf(const ParamResCap* table, tl_wchar prefix[3]) {
  prefix[0] = prefix[1] = prefix[2] = 0;
  const tl_wchar* name = table ? table->GetName() : nullptr;
  for (tl_int32 i = 0; name && i < 3 && name[i]; ++i) prefix[i] = name[i];
}

// One record per row of a version-4 table with rows; null otherwise.
LightBankTexRecord* MakeTexRecords(const ParamResCap* table, const tl_wchar prefix[3], tl_int32* rowsOut) {
  *rowsOut = 0;
  const tl_uint8* image = table ? table->GetData() : nullptr;
  const tl_int32 rows = ParamGetRowCount(image);
  if (ParamGetDataVersion(image) != 4 || rows <= 0) return nullptr;
  auto* records = static_cast<LightBankTexRecord*>(
      TLAllocate(sizeof(LightBankTexRecord) * static_cast<tl_size>(rows), 16, TLGetDefaultHeap()));
  if (!records) return nullptr;
  const tl_wchar p[4] = {prefix[0], prefix[1], prefix[2], 0};
  TexMan* textures = TexMan::GetInstance();
  for (tl_int32 i = 0; i < rows; ++i) {
    LightBankTexRecord& r = records[i];
    r = LightBankTexRecord{};
    // A row too short for its texture ids keeps an empty record.
    const tl_uint8* row = DrawParamBankRow(image, i, LightBankEntity::kRowSize);
    if (!row) continue;
    r.row = row;
    r.diffuseId = DrawParamRowS16(row, 80);
    for (tl_int32 k = 0; k < 4; ++k) r.specularIds[k] = DrawParamRowS16(row, 82 + static_cast<tl_uint32>(k) * 2);
    if (!textures) continue;
    tl_wchar name[64];
    TLFormatW(name, 63, u"EnvDif_%s_%03d", p, r.diffuseId);
    r.diffuse = textures->HoldTexture(name);
    for (tl_int32 k = 0; k < 4; ++k) {
      TLFormatW(name, 63, u"EnvSpc_%s_%03d", p, r.specularIds[k]);
      r.specular[k] = textures->HoldTexture(name);
    }
  }
  *rowsOut = rows;
  return records;
}

// The records of a table that had rows when it registered (its row count is unchanged
// while it lives).
void FreeTexRecords(void* extra, const ParamResCap* table) {
  auto* records = static_cast<LightBankTexRecord*>(extra);
  if (!records) return;
  const tl_int32 rows = ParamGetRowCount(table ? table->GetData() : nullptr);
  if (TexMan* textures = TexMan::GetInstance()) {
    for (tl_int32 i = 0; i < rows; ++i) {
      if (records[i].diffuse) textures->UnholdTexture(records[i].diffuse);
      for (TexHdlResCap* s : records[i].specular) {
        if (s) textures->UnholdTexture(s);
      }
    }
  }
  TLDeallocate(records);
}

}  // namespace

// ---- the manager

DrawParamManImp* DrawParamManImp::Create(TLHG::HGSystem* system, DbgMenuNode* debugRoot) {
  if (!g_drawParamMan) {
    void* block = TLGetDefaultHeap()->AllocateAligned(sizeof(DrawParamManImp), 16);
    if (block) g_drawParamMan = ::new (block) DrawParamManImp(system, debugRoot);
    if (g_drawParamMan) ParamSetDrawBankLink(g_drawParamMan);
  }
  return g_drawParamMan;
}

DrawParamManImp* DrawParamManImp::GetInstance() { return g_drawParamMan; }

void DrawParamManImp::Destroy() {
  if (!g_drawParamMan) return;
  DrawParamManImp* manager = g_drawParamMan;
  manager->~DrawParamManImp();
  g_drawParamMan = nullptr;
  TLGetDefaultHeap()->Free(manager);
}

DrawParamManImp::DrawParamManImp(TLHG::HGSystem* system, DbgMenuNode* debugRoot) : system_(system) {
  for (Slot& slot : slots_) slot.current = slot.cells[0];
  if (system_) {
    entity_ = CreateDrawParamMan(system_);
    // The draw environment's reference, given back with its slot.
    if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
      HGCommandWriter::AddRefEntity(system_->GetWriter(), entity_);
      env->SetSlot(kEnvSlot, entity_);
      envHeld_ = true;
    }
  }
  debugNode_ = AddDbgMenuLabelNode(debugRoot, u"DRAW PARAM MAN");
}

DrawParamManImp::~DrawParamManImp() {
  // The binders' tables leave their cells through the link while it is still ours.
  for (tl_uint32 i = 0; i < kSlots; ++i) ReleaseBinder(i);
  if (ParamGetDrawBankLink() == this) ParamSetDrawBankLink(nullptr);
  // An environment that has gone gave its reference back with its other slots.
  DrawEnvMan* env = envHeld_ ? DrawEnvMan::GetInstance() : nullptr;
  if (env && entity_ && env->GetSlot(kEnvSlot) == entity_) {
    env->ReleaseSlot(kEnvSlot);
  } else if (env && entity_ && system_) {
    HGCommandWriter::ReleaseEntity(system_->GetWriter(), entity_);
  }
  for (tl_uint32 s = 0; s < kSlots; ++s) {
    for (tl_uint32 set = 0; set < kSets; ++set) {
      for (tl_uint32 k = 0; k < kKinds; ++k) {
        ParamResCap* table = slots_[s].cells[set][k].table;
        void* extra = ClearCell(s, set, k);
        if (k == kLight || k == kSecondLight) FreeTexRecords(extra, table);
      }
    }
  }
  if (entity_ && system_) HGCommandWriter::ReleaseEntity(system_->GetWriter(), entity_);
  entity_ = 0;
  bankSetItem_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

void DrawParamManImp::SetBinderPort(const BinderPort* port) { g_binderPort = port; }

bool DrawParamManImp::LoadBinder(tl_uint32 index, const tl_wchar* path) {
  if (!binderAsked_[index]) {
    binderAsked_[index] = true;
    binders_[index] = g_binderPort ? g_binderPort->load(path) : nullptr;
  }
  return !binders_[index] || !g_binderPort || g_binderPort->complete(binders_[index]);
}

void DrawParamManImp::ReleaseBinder(tl_uint32 index) {
  FileCap* binder = binders_[index];
  binders_[index] = nullptr;
  binderAsked_[index] = false;
  if (binder && g_binderPort) g_binderPort->release(binder);
}

bool DrawParamManImp::LoadDefaultParambnd() {
  return LoadBinder(kDefaultSlot, u"param:/DrawParam/default_DrawParam.parambnd");
}

void DrawParamManImp::BindAreas(const tl_int32* mapIds, tl_int32 count) {
  areaCount_ = mapIds && count > 0 ? (count < static_cast<tl_int32>(kSlots) ? count : static_cast<tl_int32>(kSlots)) : 0;
  for (tl_int32 i = 0; i < areaCount_; ++i) areaList_[i] = mapIds[i];
  areas_ = mapIds ? areaList_ : nullptr;
  for (tl_int32 i = 0; i < areaCount_ && i < static_cast<tl_int32>(kSlots); ++i) {
    Slot& slot = slots_[i];
    slot.mapId = areas_[i];
    slot.set = 0;
    slot.current = slot.cells[0];
    if (system_) HGCommandWriter::DrawParamSelectBank(system_->GetWriter(), entity_, static_cast<tl_uint32>(i), 0);
  }
  if (debugNode_ && !exportNode_) BuildExportPage();
  exportTarget_ = 0;
  if (debugNode_ && !bankSetItem_) {
    bankSetItem_ = DbgMenuAddOwned(
        debugNode_, new DbgMenuEzCbItem<DrawParamManImp, tl_int32>(this, &DbgBankSetUpdate, &DbgBankSetDraw, 0));
  }
}

bool DrawParamManImp::LoadAreaParambnd(tl_int32 index) {
  if (index < 0 || index >= areaCount_ || index >= static_cast<tl_int32>(kDefaultSlot)) return true;
  tl_wchar path[64];
  TLFormatW(path, 63, u"param:/DrawParam/a%02d_DrawParam.parambnd",
            static_cast<tl_int32>((static_cast<tl_uint32>(areas_[index]) >> 24) & 0xFF));
  return LoadBinder(static_cast<tl_uint32>(index), path);
}

void DrawParamManImp::ReleaseAreaParambnd(tl_int32 index) {
  if (!areas_ || index < 0 || index >= areaCount_ || index >= static_cast<tl_int32>(kDefaultSlot)) return;
  ReleaseBinder(static_cast<tl_uint32>(index));
}

void DrawParamManImp::UnbindAreas() {
  for (tl_uint32 s = 0; s < kDefaultSlot; ++s) {
    for (tl_uint32 set = 0; set < kSets; ++set) {
      for (tl_uint32 k = 0; k < kKinds; ++k) {
        ParamResCap* table = slots_[s].cells[set][k].table;
        void* extra = ClearCell(s, set, k);
        if (k == kLight || k == kSecondLight) FreeTexRecords(extra, table);
      }
    }
    slots_[s].mapId = -1;
  }
  areas_ = nullptr;
  areaCount_ = 0;
  DbgMenuRemoveOwned(bankSetItem_);
  DbgMenuRemoveOwned(exportNode_);
}

void DrawParamManImp::BuildExportPage() {
  exportNode_ = AddDbgMenuLabelNode(debugNode_, u"パラムエクスポートユーティリティ");
  if (!exportNode_) return;
  auto item = [this](tl_int32 parameter) {
    DbgMenuAddOwned(exportNode_,
                    new DbgMenuEzCbItem<DrawParamManImp, tl_int32>(this, &DbgExportUpdate, &DbgExportDraw, parameter));
  };
  item(0);
  AddDbgMenuStaticLabel(exportNode_, u"↓キャプチャ↓");
  item(100);
  AddDbgMenuStaticLabel(exportNode_, u"↓スナップセーブ↓");
  for (tl_int32 i = 0; i < 8; ++i) item(200 + i);
  AddDbgMenuStaticLabel(exportNode_, u"↓スナップロード↓");
  for (tl_int32 i = 0; i < 8; ++i) item(300 + i);
}

tl_uint32 DrawParamManImp::ExportBinder(tl_wchar* name, tl_int32 capacity) const {
  if (exportTarget_ < 0 || exportTarget_ >= areaCount_ || exportTarget_ >= static_cast<tl_int32>(kDefaultSlot)) {
    TLFormatW(name, capacity - 1, u"%s", u"Default");
    return kDefaultSlot;
  }
  TLFormatW(name, capacity - 1, u"m%02d",
            static_cast<tl_int32>((static_cast<tl_uint32>(areas_[exportTarget_]) >> 24) & 0xFF));
  return static_cast<tl_uint32>(exportTarget_);
}

void DrawParamManImp::ExportTables(const tl_wchar* suffix, bool load) {
  tl_wchar name[16];
  const FileCap* binder = binders_[ExportBinder(name, 16)];
  if (!binder || !g_binderPort || !g_binderPort->tables) return;
  ParamResCap* tables[64];
  const tl_int32 n = g_binderPort->tables(binder, tables, 64);
  for (tl_int32 i = 0; i < n; ++i) {
    if (!tables[i]) continue;
    const bool done = load ? tables[i]->ReloadCapture(suffix) : tables[i]->SaveCapture(suffix);
    if (!done) TLTrace("DrawParamManImp: %ls of %ls failed", load ? u"loading" : u"saving", tables[i]->GetName());
  }
}

void DrawParamManImp::DbgExportDraw(DrawParamManImp* m, DbgMenuDraw& draw, tl_int32 item) {
  tl_wchar name[16];
  const bool missing = !m->binders_[m->ExportBinder(name, 16)];
  const tl_wchar* invalid = missing ? u"≪無効≫" : u"";
  if (item == 0) {
    draw.PrintLineF(u"【%s】ターゲット(←→：変更)", name);
  } else if (item == 100) {
    draw.PrintLineF(u"%sを通常セーブ <※Push【□+○】%s", name, invalid);
  } else if (item >= 200 && item <= 207) {
    draw.PrintLineF(u"%sを%02d番にセーブ <※Push【□+○】%s", name, item - 200, invalid);
  } else if (item >= 300 && item <= 307) {
    draw.PrintLineF(u"%sの%02d番をロード <※Push【□+○】%s", name, item - 300, invalid);
  } else {
    draw.PrintLine(u"unknown");
  }
}

void DrawParamManImp::DbgExportUpdate(DrawParamManImp* m, const DbgMenuInput& input, tl_int32 item) {
  if (item == 0) {
    if ((input.flags & DbgMenuInput::kIncrease) && m->exportTarget_ < m->areaCount_ - 1) ++m->exportTarget_;
    if ((input.flags & DbgMenuInput::kDecrease) && m->exportTarget_ > -1) --m->exportTarget_;
    if (input.flags & DbgMenuInput::kReset) m->exportTarget_ = -1;
    return;
  }
  if (!input.IsHeldDecide()) return;
  tl_wchar suffix[32];
  if (item == 100) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    TLFormatW(suffix, 31, u"%02d%02d%02d_%02d%02d%02d", now.wYear % 100, static_cast<tl_int32>(now.wMonth),
              static_cast<tl_int32>(now.wDay), static_cast<tl_int32>(now.wHour), static_cast<tl_int32>(now.wMinute),
              static_cast<tl_int32>(now.wSecond));
    m->ExportTables(suffix, false);
  } else if (item >= 200 && item <= 207) {
    TLFormatW(suffix, 31, u"SnapCapture_%02d", item - 200);
    m->ExportTables(suffix, false);
  } else if (item >= 300 && item <= 307) {
    TLFormatW(suffix, 31, u"SnapCapture_%02d", item - 300);
    m->ExportTables(suffix, true);
  }
}

tl_int32 DrawParamManImp::AreaIndexOfNumber(tl_int32 areaNo) const {
  for (tl_int32 i = 0; i < areaCount_; ++i) {
    if (static_cast<tl_int32>((static_cast<tl_uint32>(areas_[i]) >> 24) & 0xFF) == areaNo) return i;
  }
  return kRejected;
}

tl_int32 DrawParamManImp::AreaIndexOfName(const tl_wchar* name) const {
  if (!areas_ || !name || !IsDigit(name[1]) || !IsDigit(name[2])) return kRejected;
  const tl_int32 index = AreaIndexOfNumber((name[1] - u'0') * 10 + (name[2] - u'0'));
  return index < static_cast<tl_int32>(kSlots) ? index : kRejected;
}

tl_int32 DrawParamManImp::SlotOfMapId(tl_int32 mapId) const {
  if (!areas_) return -1;
  const tl_int32 index = AreaIndexOfNumber(static_cast<tl_int32>((static_cast<tl_uint32>(mapId) >> 24) & 0xFF));
  return index < static_cast<tl_int32>(kSlots) ? index : -1;
}

void DrawParamManImp::SelectBankSet(tl_int32 set, tl_int32 areaNo) {
  if (set != 0 && set != 1) return;
  if (!areas_) return;
  const tl_int32 index = AreaIndexOfNumber(areaNo);
  if (index > static_cast<tl_int32>(kDefaultSlot)) return;
  Slot& slot = slots_[index];
  if (slot.set == set) return;
  slot.set = set;
  slot.current = slot.cells[set];
  if (system_) {
    HGCommandWriter::DrawParamSelectBank(system_->GetWriter(), entity_, static_cast<tl_uint32>(index),
                                         static_cast<tl_uint32>(set));
  }
}

tl_int32 DrawParamManImp::GetBankSet(tl_uint32 slot) const { return slot < kSlots ? slots_[slot].set : 2; }

tl_uint32 DrawParamManImp::GetBankEntity(tl_uint32 slot, tl_uint32 kind) const {
  if (kind >= kKinds) return 0;
  const tl_uint32 own = slot < kSlots ? slots_[slot].current[kind].entity : 0;
  return own ? own : slots_[kDefaultSlot].current[kind].entity;
}

ParamResCap* DrawParamManImp::FindBankParam(tl_uint32 kind, tl_uint32 entity) const {
  if (kind >= kKinds) return nullptr;
  for (const Slot& slot : slots_) {
    if (slot.current[kind].entity == entity) return slot.current[kind].table;
  }
  return nullptr;
}

ParamResCap* DrawParamManImp::GetBankParam(tl_uint32 slot, tl_uint32 kind) const {
  return slot < kSlots && kind < kKinds ? slots_[slot].current[kind].table : nullptr;
}

void* DrawParamManImp::ClearCell(tl_uint32 slot, tl_uint32 set, tl_uint32 kind) {
  if (slot >= kSlots || set >= kSets || kind >= kKinds) return nullptr;
  BankEntry& cell = slots_[slot].cells[set][kind];
  void* extra = cell.extra;
  cell.table = nullptr;
  if (cell.entity) {
    if (system_) {
      HGCommandWriter::DrawParamClearBankEntry(system_->GetWriter(), entity_, slot, set, kind);
      HGCommandWriter::ReleaseEntity(system_->GetWriter(), cell.entity);
    }
    cell.entity = 0;
  }
  cell.extra = nullptr;
  return extra;
}

void DrawParamManImp::StoreCell(tl_uint32 slot, tl_uint32 set, tl_uint32 kind, ParamResCap* table,
                                tl_uint32 entity, void* extra) {
  BankEntry& cell = slots_[slot].cells[set][kind];
  cell.table = table;
  cell.entity = entity;
  cell.extra = extra;
  if (entity && system_) HGCommandWriter::DrawParamSetBankEntry(system_->GetWriter(), entity_, slot, set, kind, entity);
}

tl_int32 DrawParamManImp::RegisterBank(tl_uint32 kind, ParamResCap* table, tl_uint32 entity, void* extra) {
  const tl_wchar* name = table ? table->GetName() : nullptr;
  if (!IsAreaName(name)) {
    if (kind >= kKinds) return static_cast<tl_int32>(kDefaultSlot);
    ParamResCap* oldTable = slots_[kDefaultSlot].cells[0][kind].table;
    void* old = ClearCell(kDefaultSlot, 0, kind);
    if (kind == kLight || kind == kSecondLight) FreeTexRecords(old, oldTable);
    StoreCell(kDefaultSlot, 0, kind, table, entity, extra);
    return static_cast<tl_int32>(kDefaultSlot);
  }
  const tl_int32 index = AreaIndexOfName(name);
  if (index >= static_cast<tl_int32>(kSlots)) return kRejected;
  tl_uint32 set = 0;
  if (name[1] && name[2] && name[3] == u'_' && (name[4] == u'0' || name[4] == u'1') && name[5] == u'_') {
    set = static_cast<tl_uint32>(name[4] - u'0');
  }
  if (kind >= kKinds) return index;
  ParamResCap* oldTable = slots_[index].cells[set][kind].table;
  void* old = ClearCell(static_cast<tl_uint32>(index), set, kind);
  if (kind == kLight || kind == kSecondLight) FreeTexRecords(old, oldTable);
  StoreCell(static_cast<tl_uint32>(index), set, kind, table, entity, extra);
  return index;
}

void* DrawParamManImp::UnregisterBank(tl_uint32 kind, ParamResCap* table) {
  if (kind >= kKinds || !table) return nullptr;
  if (IsAreaName(table->GetName())) {
    const tl_int32 index = AreaIndexOfName(table->GetName());
    if (index >= static_cast<tl_int32>(kSlots)) return nullptr;
    for (tl_uint32 set = 0; set < kSets; ++set) {
      if (slots_[index].cells[set][kind].table == table) return ClearCell(static_cast<tl_uint32>(index), set, kind);
    }
    return nullptr;
  }
  if (slots_[kDefaultSlot].cells[0][kind].table != table) return nullptr;
  return ClearCell(kDefaultSlot, 0, kind);
}

void DrawParamManImp::AttachParamBank(tl_int32 typeCode, ParamResCap* table) {
  switch (typeCode) {
    case kParamLightBank: LightBankMan::Register(table); break;
    case kParamFogBank: FogBankMan::Register(table); break;
    case kParamLightScatteringBank: LightScatteringBankMan::Register(table); break;
    case kParamPointLightBank: PointLightBankMan::Register(table); break;
    case kParamLensFlareBank: LensFlareBankMan::Register(table); break;
    case kParamDofBank: DofBankMan::Register(table); break;
    case kParamToneMapBank: ToneMapBankMan::Register(table); break;
    case kParamToneCorrectBank: ToneCorrectBankMan::Register(table); break;
    case kParamShadowBank: ShadowBankMan::Register(table); break;
    case kParamLensFlareExBank: LensFlareExBankMan::Register(table); break;
    case kParamEnvLightTexBank: EnvLightTexBankMan::Register(table); break;
    case kParamLodBank: LodBankMan::Register(table); break;
    default: break;
  }
}

void DrawParamManImp::DetachParamBank(tl_int32 kind, ParamResCap* table) {
  if (kind >= 0) UnregisterBank(static_cast<tl_uint32>(kind), table);
}

void DrawParamManImp::DetachLightBank(tl_int32, ParamResCap* table) { LightBankMan::Unregister(table); }

void DrawParamManImp::DbgBankSetDraw(DrawParamManImp* manager, DbgMenuDraw& draw, tl_int32) {
  const tl_int32 index = manager->areas_ ? manager->AreaIndexOfNumber(15) : kRejected;
  const tl_int32 set = index < static_cast<tl_int32>(kSlots) ? manager->slots_[index].set : -1;
  draw.PrintLineF(u"m15 bankSlotIdx:%d", set);
}

void DrawParamManImp::DbgBankSetUpdate(DrawParamManImp* manager, const DbgMenuInput& input, tl_int32) {
  if (!(input.flags & DbgMenuInput::kDecide) || !manager->areas_) return;
  const tl_int32 index = manager->AreaIndexOfNumber(15);
  if (index >= static_cast<tl_int32>(kSlots)) return;
  manager->SelectBankSet((manager->slots_[index].set + 1) % 2, 15);
}

// ---- the bank managers

namespace {

// The row check of the kinds whose rows the renderer and the lens flare read field by
// field: every row of the count lies whole inside the image and its float fields are
// numbers. A table that fails is refused (traced); the kind's defaults then apply.
bool RowsSound(const ParamResCap* table, const char* kind, tl_uint32 rowSize, const tl_uint32* floats,
               tl_uint32 floatCount) {
  const tl_uint8* image = table ? table->GetData() : nullptr;
  if (!image) return true;  // the manager refuses what it cannot file
  const tl_int32 rows = ParamGetRowCount(image);
  for (tl_int32 i = 0; i < rows; ++i) {
    const tl_uint8* row = DrawParamBankRow(image, i, rowSize);
    bool sound = row != nullptr;
    for (tl_uint32 f = 0; sound && f < floatCount; ++f) sound = std::isfinite(DrawParamRowF32(row, floats[f]));
    if (!sound) {
      TLTrace("DrawParamMan: the %s table's row %d is cut short or holds a value that is not a number; refused",
              kind, i);
      return false;
    }
  }
  return true;
}

const tl_uint32 kDofFloats[] = {0, 4, 12, 16, 24};
const tl_uint32 kLensFlareFloats[] = {4, 8};

}  // namespace

tl_int32 DofBankMan::Register(ParamResCap* t) {
  if (!RowsSound(t, "DOF_BANK", 28, kDofFloats, 5)) return DrawParamManImp::kRejected;
  return RegisterPlain(DrawParamManImp::kDof, t);
}
void* DofBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kDof, t); }
ParamResCap* DofBankMan::GetParam(tl_uint32 slot) { return TableOfSlot(slot, DrawParamManImp::kDof); }

tl_int32 EnvLightTexBankMan::Register(ParamResCap* t) { return RegisterPlain(DrawParamManImp::kEnvLightTex, t); }
void* EnvLightTexBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kEnvLightTex, t); }

tl_int32 FogBankMan::Register(ParamResCap* t) { return RegisterWithEntity<&CreateFogBank>(DrawParamManImp::kFog, t); }
void* FogBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kFog, t); }

tl_int32 LensFlareBankMan::Register(ParamResCap* t) {
  if (!RowsSound(t, "LENS_FLARE_BANK", 20, kLensFlareFloats, 2)) return DrawParamManImp::kRejected;
  return RegisterWithEntity<&CreateLensFlareBank>(DrawParamManImp::kLensFlare, t);
}
void* LensFlareBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kLensFlare, t); }

tl_int32 LensFlareExBankMan::Register(ParamResCap* t) { return RegisterPlain(DrawParamManImp::kLensFlareEx, t); }
void* LensFlareExBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kLensFlareEx, t); }
ParamResCap* LensFlareExBankMan::GetParam(tl_uint32 slot) { return TableOfSlot(slot, DrawParamManImp::kLensFlareEx); }

tl_int32 LightBankMan::Register(ParamResCap* table) {
  DrawParamManImp* m = g_drawParamMan;
  if (!m) return DrawParamManImp::kRejected;
  tl_wchar prefix[3];
  PrefixOf(table, prefix);
  tl_int32 rows = 0;
  LightBankTexRecord* records = MakeTexRecords(table, prefix, &rows);
  TLHG::HGSystem* system = m->GetSystem();
  const tl_uint32 entity =
      system && table ? CreateLightBank(system, table->GetData(), prefix, records) : 0;
  const tl_int32 slot = m->RegisterBank(LightKindOf(table), table, entity, records);
  if (slot == DrawParamManImp::kRejected) {
    if (entity) HGCommandWriter::ReleaseEntity(system->GetWriter(), entity);
    FreeTexRecords(records, table);
  }
  return slot;
}

void* LightBankMan::Unregister(ParamResCap* table) {
  void* extra = UnregisterPlain(LightKindOf(table), table);
  FreeTexRecords(extra, table);
  return extra;
}

ParamResCap* LightBankMan::GetParamByMapId(tl_int32 mapId) {
  DrawParamManImp* m = g_drawParamMan;
  const tl_int32 slot = m ? m->SlotOfMapId(mapId) : -1;
  return slot >= 0 ? m->GetBankParam(static_cast<tl_uint32>(slot), DrawParamManImp::kLight) : nullptr;
}

tl_int32 LightScatteringBankMan::Register(ParamResCap* t) {
  return RegisterWithEntity<&CreateLightScatteringBank>(DrawParamManImp::kLightScattering, t);
}
void* LightScatteringBankMan::Unregister(ParamResCap* t) {
  return UnregisterPlain(DrawParamManImp::kLightScattering, t);
}

tl_int32 LodBankMan::Register(ParamResCap* t) { return RegisterWithEntity<&CreateLodBank>(DrawParamManImp::kLod, t); }
void* LodBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kLod, t); }

tl_int32 PointLightBankMan::Register(ParamResCap* t) {
  return RegisterWithEntity<&CreatePointLightBank>(DrawParamManImp::kPointLight, t);
}
void* PointLightBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kPointLight, t); }
tl_uint32 PointLightBankMan::GetBankEntity(tl_uint32 slot) {
  return g_drawParamMan ? g_drawParamMan->GetBankEntity(slot, DrawParamManImp::kPointLight) : 0;
}
ParamResCap* PointLightBankMan::FindParam(tl_uint32 entity) {
  return g_drawParamMan ? g_drawParamMan->FindBankParam(DrawParamManImp::kPointLight, entity) : nullptr;
}

tl_int32 ShadowBankMan::Register(ParamResCap* t) { return RegisterPlain(DrawParamManImp::kShadow, t); }
void* ShadowBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kShadow, t); }
ParamResCap* ShadowBankMan::GetParam(tl_uint32 slot) { return TableOfSlot(slot, DrawParamManImp::kShadow); }

tl_int32 ToneCorrectBankMan::Register(ParamResCap* t) { return RegisterPlain(DrawParamManImp::kToneCorrect, t); }
void* ToneCorrectBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kToneCorrect, t); }
ParamResCap* ToneCorrectBankMan::GetParam(tl_uint32 slot) { return TableOfSlot(slot, DrawParamManImp::kToneCorrect); }

tl_int32 ToneMapBankMan::Register(ParamResCap* t) { return RegisterPlain(DrawParamManImp::kToneMap, t); }
void* ToneMapBankMan::Unregister(ParamResCap* t) { return UnregisterPlain(DrawParamManImp::kToneMap, t); }
ParamResCap* ToneMapBankMan::GetParam(tl_uint32 slot) { return TableOfSlot(slot, DrawParamManImp::kToneMap); }

}  // namespace NS_ZARN
