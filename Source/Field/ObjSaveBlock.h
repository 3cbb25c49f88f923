// The game manager's gate to the object manager for the save slot: the live object-state
// block is written from the object manager while it exists. Layered over the program's
// other game-manager links.
#pragma once

#include "Source/Field/WorldObjMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

template <class Base>
class ObjStateGameManLinks : public Base {
 public:
  bool HasWorldObjMan() override { return WorldObjManImp::GetInstance() != nullptr; }
  tl_int32 GetObjSaveDataSize() override {
    const WorldObjManImp* man = WorldObjManImp::GetInstance();
    return man ? man->GetSaveDataSize() : 0;
  }
  void WriteObjSaveData(void* buffer) override {
    if (const WorldObjManImp* man = WorldObjManImp::GetInstance()) man->WriteSaveData(buffer);
  }
};

}  // namespace NS_ZARN
