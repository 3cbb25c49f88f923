// The draw-parameter manager on the game thread: the owner of the draw-parameter tables
// (light, fog, level of detail, lens flares, light scattering, point lights, shadow,
// depth of field, tone map and tone correction, environment-light textures) of the
// default binder and of the binders of the bound map areas.
//
// The tables are filed into 12 slots x 2 bank sets x 13 kinds: slots 0-10 are the areas of
// the bound area list in list order, slot 11 the defaults; one set of each slot is in
// use. The parameter system hands every table of a draw-parameter type to the manager
// (ParamDrawBankLink, which the manager installs); tables of kinds 2, 3 and 5-9 get a
// bank entity on the graphics thread, and the manager's entity (the draw environment's
// slot 2) mirrors the table through three commands.
//
// A table's name says where it goes: a name beginning with neither "m" nor "s" is a
// default table (slot 11, set 0); otherwise characters 1-2 are the area number, and
// "_0_" or "_1_" at 3-5 names the set (else set 0). A table of an area not in the bound
// list, or arriving while none is bound, is not filed.
//
// One manager exists; main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/ParamRouting.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuNode;
class DbgMenuLabelNode;
class FileCap;
class ParamResCap;
struct DbgMenuInput;
struct LightBankTexRecord;

// The 16-bit address of one bank row: bit 15 set names none; bits 8-14 the slot; bits
// 0-7 the row.
struct DrawParamBankId {
  static tl_int32 SlotOf(tl_uint16 id) { return (id & 0x8000u) ? 255 : (id >> 8) & 0x7F; }
  static tl_int32 RowOf(tl_uint16 id) { return (id & 0x8000u) ? -1 : id & 0xFF; }
};

class DrawParamManImp : public ParamDrawBankLink {
 public:
  static constexpr tl_uint32 kSlots = 12;
  static constexpr tl_uint32 kSets = 2;
  static constexpr tl_uint32 kKinds = 13;
  static constexpr tl_uint32 kDefaultSlot = 11;
  static constexpr tl_int32 kRejected = 12;
  static constexpr tl_int32 kEnvSlot = 2;  // the draw environment's slot of the entity

  enum Kind : tl_uint32 {
    kDof, kEnvLightTex, kFog, kLensFlare, kLensFlareEx, kLight, kSecondLight, kLightScattering, kLod,
    kPointLight, kShadow, kToneCorrect, kToneMap
  };

  struct BankEntry {
    ParamResCap* table = nullptr;
    tl_uint32 entity = 0;
    void* extra = nullptr;
  };
  struct Slot {
    tl_int32 mapId = -1;
    tl_int32 set = 0;
    BankEntry* current = nullptr;
    BankEntry cells[kSets][kKinds];
  };

  // The singleton over the system (its entity, the draw environment's slot 2, and the
  // parameter system's draw-bank link); the "DRAW PARAM MAN" node under the debug root
  // when there is one. Nothing when it exists.
  static DrawParamManImp* Create(TLHG::HGSystem* system, DbgMenuNode* debugRoot = nullptr);
  static DrawParamManImp* GetInstance();
  static void Destroy();

  // Releases the binders, the draw environment's slot and every bank entity.
  ~DrawParamManImp() override;
  DrawParamManImp(const DrawParamManImp&) = delete;
  DrawParamManImp& operator=(const DrawParamManImp&) = delete;

  // How binders are asked for, watched and let go: the file manager's parameter-binder
  // load, its completion and its release, which the program installs. Without a port no
  // binder is made and every load answers ready.
  struct BinderPort {
    FileCap* (*load)(const tl_wchar* path);  // null: none
    bool (*complete)(const FileCap* binder);
    void (*release)(FileCap* binder);
    // The binder's tables in binder order, at most capacity of them: the count.
    tl_int32 (*tables)(const FileCap* binder, ParamResCap** out, tl_int32 capacity);
  };
  static void SetBinderPort(const BinderPort* port);

  // "param:/DrawParam/default_DrawParam.parambnd", asked for on the first call; true
  // once it is loaded or when there is no capsule.
  bool LoadDefaultParambnd();
  // The area list of the loaded field: the map ids (AA<<24|BB<<16|CC<<8|DD) in list
  // order. The manager keeps the first twelve (no table can be filed for a later one);
  // slots 0-10 take the first eleven areas, set 0 each.
  void BindAreas(const tl_int32* mapIds, tl_int32 count);
  // "param:/DrawParam/a%02d_DrawParam.parambnd" of that area, asked for on the first
  // call; true once loaded, when there is no capsule or for an index outside the list.
  bool LoadAreaParambnd(tl_int32 index);
  void ReleaseAreaParambnd(tl_int32 index);
  // Empties slots 0-10 and forgets the list; slot 11 stays.
  void UnbindAreas();
  // Switches the set in use of the area with that number (sets 0 and 1 only).
  void SelectBankSet(tl_int32 set, tl_int32 areaNo);

  // The set in use of a slot; 2 above 11.
  tl_int32 GetBankSet(tl_uint32 slot) const;
  // The entity of [slot][set in use][kind], the default slot's when there is none; 0 for
  // a kind above 12.
  tl_uint32 GetBankEntity(tl_uint32 slot, tl_uint32 kind) const;
  // The table of the first slot whose cell of that kind (set in use) holds the entity.
  ParamResCap* FindBankParam(tl_uint32 kind, tl_uint32 entity) const;
  // The table of [slot][set in use][kind], without fallback.
  ParamResCap* GetBankParam(tl_uint32 slot, tl_uint32 kind) const;
  // The slot a map id's area is bound to (the area number is the top byte), or -1.
  tl_int32 SlotOfMapId(tl_int32 mapId) const;

  // Files a table with its entity and extra data: the slot, or 12 when it was refused.
  tl_int32 RegisterBank(tl_uint32 kind, ParamResCap* table, tl_uint32 entity, void* extra);
  // Takes the table out of its cell: the cell's extra data, or null when it held none.
  void* UnregisterBank(tl_uint32 kind, ParamResCap* table);

  // The parameter system's hand-over (type codes 0-11, and the kinds at destruction).
  void AttachParamBank(tl_int32 typeCode, ParamResCap* table) override;
  void DetachParamBank(tl_int32 kind, ParamResCap* table) override;
  void DetachLightBank(tl_int32 kind, ParamResCap* table) override;

  tl_uint32 GetEntityHandle() const { return entity_; }
  const Slot& GetSlot(tl_uint32 slot) const { return slots_[slot % kSlots]; }
  FileCap* GetBinder(tl_uint32 index) const { return binders_[index % kSlots]; }
  DbgMenuLabelNode* GetDebugNode() const { return debugNode_; }
  DbgMenuItem* GetBankSetItem() const { return bankSetItem_; }
  TLHG::HGSystem* GetSystem() const { return system_; }

  // The bank-set line "m15 bankSlotIdx:%d" and its toggle (line 0).
  static void DbgBankSetDraw(DrawParamManImp* manager, DbgMenuDraw& draw, tl_int32 line);
  static void DbgBankSetUpdate(DrawParamManImp* manager, const DbgMenuInput& input, tl_int32 line);
  // The export page's items: 0 the target (left and right step it between -1 and the last
  // area), 100 save the target binder's tables with the date and time, 200-207 save them
  // as snapshot 0-7, 300-307 load snapshot 0-7 back; the actions need decide and the
  // modifier. The target -1 (or one outside the list) is the default binder.
  static void DbgExportDraw(DrawParamManImp* manager, DbgMenuDraw& draw, tl_int32 item);
  static void DbgExportUpdate(DrawParamManImp* manager, const DbgMenuInput& input, tl_int32 item);
  DbgMenuLabelNode* GetExportNode() const { return exportNode_; }
  tl_int32 GetExportTarget() const { return exportTarget_; }

 private:
  DrawParamManImp(TLHG::HGSystem* system, DbgMenuNode* debugRoot);
  // The area index of a table name beginning with "m" or "s", or 12.
  tl_int32 AreaIndexOfName(const tl_wchar* name) const;
  tl_int32 AreaIndexOfNumber(tl_int32 areaNo) const;
  void* ClearCell(tl_uint32 slot, tl_uint32 set, tl_uint32 kind);
  void StoreCell(tl_uint32 slot, tl_uint32 set, tl_uint32 kind, ParamResCap* table, tl_uint32 entity, void* extra);
  bool LoadBinder(tl_uint32 index, const tl_wchar* path);
  void ReleaseBinder(tl_uint32 index);

  TLHG::HGSystem* system_;
  tl_uint32 entity_ = 0;
  bool envHeld_ = false;
  tl_int32 areaList_[kSlots] = {};
  const tl_int32* areas_ = nullptr;  // areaList_ while bound
  tl_int32 areaCount_ = 0;
  Slot slots_[kSlots];
  FileCap* binders_[kSlots] = {};
  bool binderAsked_[kSlots] = {};
  DbgMenuLabelNode* debugNode_ = nullptr;
  DbgMenuItem* bankSetItem_ = nullptr;
  DbgMenuLabelNode* exportNode_ = nullptr;
  tl_int32 exportTarget_ = -1;

  void BuildExportPage();
  // The export target's binder index (11 for the default) and its name.
  tl_uint32 ExportBinder(tl_wchar* name, tl_int32 capacity) const;
  // Saves (or loads) every table of the target binder under the suffix.
  void ExportTables(const tl_wchar* suffix, bool load);
};

// The values of the five kinds the game thread blends (no graphics-side entity): each
// Lerp below fills one from a from row and a to row (row indices; -1 names none) of two
// tables and a factor, only when both tables are present and of the kind's type code;
// otherwise the record keeps what the caller put there. A missing row (for the tone map
// also any row of a table whose format version is not 3) blends as the kind's default
// row. Fields blend as a + (b - a) x in double precision, the factor unclamped;
// directions blend component-wise between the two rows' vectors (not normalised); the
// hue blends along the shorter arc, in degrees 0 up to 360.
struct ToneMapBankValue {
  tl_float32 v[13];
};
struct ToneCorrectBankValue {
  tl_float32 v[8];
};
struct DofBankValue {
  tl_float32 v[7];
};
struct ShadowBankValue {
  tl_float32 v[17];
};
struct LensFlareExBankValue {
  tl_float32 v[9];
};

// The bank managers: the register and unregister the parameter system's hand-over runs
// per kind, and the per-kind lookups of a slot's set in use. A register makes the kind's
// bank entity (kinds 2, 3, 5-9) and answers the slot (12: refused); an unregister
// answers the cell's extra data.
struct DofBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  static ParamResCap* GetParam(tl_uint32 slot);
  static void Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                   DofBankValue* out);
};
struct EnvLightTexBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
};
struct FogBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
};
struct LensFlareBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
};
struct LensFlareExBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  static ParamResCap* GetParam(tl_uint32 slot);
  static void Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                   LensFlareExBankValue* out);
};
// Kind 6 for a name beginning with "s", else 5. Registering looks up the environment
// textures of every row ("EnvDif_%s_%03d", "EnvSpc_%s_%03d" with the name's first three
// characters) and keeps them as the cell's extra data; unregistering gives them back.
struct LightBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  // The kind-5 table of the area of the map id (its top byte), or null.
  static ParamResCap* GetParamByMapId(tl_int32 mapId);
};
struct LightScatteringBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
};
struct LodBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
};
struct PointLightBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  // The kind-9 entity of the slot (the default slot's when it has none).
  static tl_uint32 GetBankEntity(tl_uint32 slot);
  static ParamResCap* FindParam(tl_uint32 entity);
};
struct ShadowBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  static ParamResCap* GetParam(tl_uint32 slot);
  static void Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                   ShadowBankValue* out);
};
struct ToneCorrectBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  static ParamResCap* GetParam(tl_uint32 slot);
  static void Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                   ToneCorrectBankValue* out);
};
struct ToneMapBankMan {
  static tl_int32 Register(ParamResCap* table);
  static void* Unregister(ParamResCap* table);
  static ParamResCap* GetParam(tl_uint32 slot);
  static void Lerp(const ParamResCap* from, tl_int32 fromRow, const ParamResCap* to, tl_int32 toRow, tl_float32 x,
                   ToneMapBankValue* out);
};

}  // namespace NS_ZARN
