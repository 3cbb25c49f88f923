// The debug-system entity: the game's way to the HG frame profile's one-shot requests.
//   71 u32 index, u32 value: request index (0 dump the next plan walk, 1 report the next
//      parse tree) = value. Another index changes nothing.
//   72 two u32: read and ignored.
// On a system without a frame profile neither reads its payload.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

namespace TLHG {

class HGDebugSystemEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
};

class HGDebugSystemEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

}  // namespace TLHG
