// The records every draw-plan command entity defines, shared by the two sources that hold
// them (HGDrawPlanCommandEntity.cpp, HGDrawPlanStateCommandEntity.cpp). Included only there.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"

// Registrations, the seed's CreateEntity and, unless given below, a constructor that
// leaves the operands 0.
#define HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(Name)                                                  \
  TL_IMPLEMENT_RUNTIME_CLASS(Name, #Name);                                                         \
  TL_RUNTIME_BASE_CLASS(Name, HGDrawPlanContainerEntity);                                          \
  TL_IMPLEMENT_RUNTIME_CLASS(Name##Seed, #Name "Seed");                                            \
  TL_RUNTIME_BASE_CLASS(Name##Seed, HGDrawPlanContainerEntitySeed);                                \
  TL_RUNTIME_CONSTRUCTOR(Name##Seed, #Name "Seed");                                                \
  HGEntity* Name##Seed::CreateEntity(HGSystem* system, tl_uint32 handle) {                         \
    return MakeEntity<Name>(system, handle);                                                       \
  }
#define HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(Name) \
  HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(Name)     \
  Name::Name(HGSystem* owner, tl_uint32 handle) : BaseType(owner, handle) {}
