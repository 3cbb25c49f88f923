// Draw-plan containers: entities that hand out draw-plan command objects by index.
// HGDrawPlanEntity is the plan proper, a list that grows by one or two objects per
// recorded command (kind 22), is emptied by kind 20 and run at once by kind 19. The
// command entities (HGDrawPlanCommandEntity.h) each hold one fixed command, or a
// Begin/End pair, that a plan includes by handle.
//
// Kind 21 (one byte) sets a container's skip byte: while it is not 0 the plan walk
// passes over the container's commands.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLGR {
class TLDrawDevice;
}

namespace TLHG {

class HGDrawPlan;
struct HGScratchArena;

class HGDrawPlanContainerEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawPlanContainerEntity(HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {}

  // Kind 21; every other kind goes to HGEntity's.
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
  // The command object at the index; null past the last one.
  virtual HGDrawPlan* GetPlan(tl_uint32 index) = 0;

  tl_uint8 IsDisabled() const { return m_isDisabled; }

 protected:
  tl_uint8 m_isDisabled = 0;
};

class HGDrawPlanEntity : public HGDrawPlanContainerEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The list lives on the system's heap, which must be able to hold containers.
  HGDrawPlanEntity(HGSystem* owner, tl_uint32 handle);
  ~HGDrawPlanEntity() override;

  // 19 ExecuteNow, 20 ClearPlan, 21 the skip byte, 22 one command appended.
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
  HGDrawPlan* GetPlan(tl_uint32 index) override;
  // Destroys every command object and gives the list's storage back.
  virtual void ClearPlan();
  // Runs this plan now with a scratch area of that many bytes from the system's heap;
  // nothing when the heap cannot give it.
  virtual void ExecuteNow(tl_uint32 scratchSize);

  // Reads one command (code and payload) and appends its object, or for the single
  // commands its Begin and End objects. An unknown code appends nothing; a command
  // whose objects the heap cannot supply is dropped with a trace.
  void DecodeDrawPlanCommand(HGCommandReader* reader);

  tl_uint32 GetPlanCount() const { return static_cast<tl_uint32>(list_.size()); }

 private:
  template <class Begin, class End>
  void Append(HGCommandReader* reader, tl_uint32 code);

  TLUT::TLVector<HGDrawPlan*> list_;
};

// The record of one plan run.
class HGDrawPlanExecutant {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawPlanExecutant(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena);
  virtual ~HGDrawPlanExecutant() {}

  // Runs the plan parser over the plan; its answer (the handle of the texture to show,
  // or 0) becomes the result.
  void Execute();
  tl_uint32 GetResult() const { return result_; }

 private:
  HGSystem* system_;
  TLGR::TLDrawDevice* device_;
  tl_uint32 plan_;
  HGScratchArena* arena_;
  tl_uint32 result_ = 0;
};

// The plan parser's entry as the executant calls it. The parser is not part of this
// module yet: this stand-in hands the run to the plan run installed in the system
// (HGSystem::SetDrawPlanRunner) and does nothing when there is none.
tl_uint32 HGDrawPlanParseDraw(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena);

class HGDrawPlanContainerEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

class HGDrawPlanEntitySeed : public HGDrawPlanContainerEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

}  // namespace TLHG
