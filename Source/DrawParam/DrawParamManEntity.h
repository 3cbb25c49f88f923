// The graphics thread's view of the draw-parameter banks: the entity of the draw-parameter
// manager holds the bank table that the drawing code reads, per area row (0 to 11) and
// kind (0 to 12), the bank entity in force. For every row two banks of 13 entries are
// kept and one is selected; the game side changes the table only through three game
// commands in the stream: set bank entry (0x8017), clear bank entry (0x8018) and select
// bank (0x8019). A command's words are all read before any range is tested, so a packet
// with a value out of range is consumed whole and changes nothing. The table takes no
// reference on the entities it names: the game side clears an entry before it releases
// that entry's entity. The shader constants read the fog, light and scattering banks
// through it, converting rows with the bank entities. Graphics thread only.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/DrawParamBanks.h"
#include "Source/Shader/ShaderConstantLight.h"

namespace NS_ZARN {

class DrawParamManEntity : public TLHG::HGEntity,
                           public DrawParamBankTable,
                           public ShaderParamBankTable,
                           public DrawEnvLodTableSource {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kRows = 12;
  static constexpr tl_uint32 kBanks = 2;
  static constexpr tl_uint32 kKinds = 13;

  struct BankEntry {
    tl_uint32 handle;  // 0: none
    TLHG::HGEntity* entity;
  };
  struct Row {
    tl_uint32 selectedBank;
    BankEntry* currentBank;  // the entries of the selected bank
    BankEntry banks[kBanks][kKinds];
  };

  // Bank 0 selected in every row, every entry of both banks zero.
  DrawParamManEntity(TLHG::HGSystem* owner, tl_uint32 handle);

  // 0x8017, 0x8018 and 0x8019 (handled whatever their values); any other kind not.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // The entry of that kind in the row's selected bank: 0 / null for a row above 11 or a
  // kind above 12.
  tl_uint32 GetBankEntityHandle(tl_uint32 row, tl_uint32 kind) const;
  TLHG::HGEntity* GetBankEntity(tl_uint32 row, tl_uint32 kind) const override;
  // Nothing for a row above 11 or a bank above 1.
  void SelectBank(tl_uint32 row, tl_uint32 bank);
  // Both words of the named bank's entry (selected or not) become 0; nothing outside the
  // ranges.
  void ClearBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind);
  // The entry := the handle and the entity it resolves to (null for handle 0); nothing
  // outside the ranges.
  void SetBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind, tl_uint32 handle);
  // The selected bank of a row (0 for a row above 11).
  tl_uint32 GetSelectedBank(tl_uint32 row) const { return row < kRows ? rows_[row].selectedBank : 0; }

  // The bank entity of the kind in the slot's selected set when it is one of that kind's
  // class (fog, light, second light, scattering); null otherwise.
  const void* GetBank(tl_uint32 slot, DrawParamBankKind kind) const override;
  // Conversions of rows of those banks (a null bank converts to the defaults).
  void ConvertFog(const void* bank, tl_uint32 row, FogValues* out) const override;
  void BlendFog(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 factor,
                FogValues* out) const override;
  void ConvertLight(const void* bank, tl_uint32 row, LightSetValues* out) const override;
  void BlendLight(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 factor,
                  LightSetValues* out) const override;
  void ConvertScattering(const void* bank, tl_uint32 row, ScatteringValues* out) const override;
  void BlendScattering(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow, tl_float32 factor,
                       ScatteringValues* out) const override;

  // The level-of-detail rows of the default slot's LOD bank (set in use); false while it
  // has none.
  bool GetLodRow(tl_int32 index, tl_float32 out[4]) override;

  // The handlers: read row, bank (, kind (, handle)), then act.
  void OnSelectBank(TLHG::HGCommandReader* reader);
  void OnClearBankEntry(TLHG::HGCommandReader* reader);
  void OnSetBankEntry(TLHG::HGCommandReader* reader);

 private:
  Row rows_[kRows];
};

class DrawParamManEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The entity factory's operation (the seed carries nothing but its class), as
// RecordGameSeed records.
tl_uint32 CreateDrawParamMan(TLHG::HGSystem* system);

}  // namespace NS_ZARN
