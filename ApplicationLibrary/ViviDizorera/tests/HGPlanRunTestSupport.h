// Helpers of the plan-run tests: the draw fixture's system core over the memory device,
// plans written with the draw-plan writers (or packet by packet), a scratch arena, a
// draw entity that logs the stage it is drawn in, and surface entities without a
// Direct3D surface that log their resolves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanParser.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace hg_plan_run {

using namespace TLHG;

typedef std::vector<std::string> RunLog;

// Offered, logs "<name> offered" and offers itself to every collector its masks match;
// drawn, logs "<name> stage <i>".
class StageLogEntity : public HGDrawEntity {
 public:
  StageLogEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stage, tl_uint32 group, const char* name, RunLog* log)
      : HGDrawEntity(owner, handle, stage, group), name_(name), log_(log) {}
  void OfferTo(HGDrawEntitySelector* selector) override {
    log_->push_back(name_ + " offered");
    selector->MatchCollectors(this, 0);
  }
  void Draw(HGDrawContext* context, tl_uint32) override {
    log_->push_back(name_ + " stage " + std::to_string(context->stageIndex));
  }

 private:
  std::string name_;
  RunLog* log_;
};

class StageLogSeed : public HGEntitySeed {
 public:
  StageLogSeed(tl_uint32 stage, const char* name, RunLog* log) : stage_(stage), name_(name), log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<StageLogEntity>(system, handle, stage_, 0xFFFFFFFFu, name_, log_);
  }

 private:
  tl_uint32 stage_;
  const char* name_;
  RunLog* log_;
};

// A surface of a size without a Direct3D surface; logs "resolve <texture> <flags>
// (l,t)-(r,b) at (x,y)", "flush (l,t)-(r,b)" ("whole" for no rectangle), "create" and
// "release".
class LoggingSurfaceEntity : public HGSurfaceEntity {
 public:
  LoggingSurfaceEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 width, tl_uint32 height, RunLog* log)
      : HGSurfaceEntity(owner, handle, nullptr, width, height, 21, 0, TLGR::TLSurfaceCreateInfo{}), log_(log) {}
  bool Resolve(tl_uint32 texture, tl_uint32 flags, const RECT* source, const POINT* point, tl_uint32, tl_uint32,
               const void*, bool) override {
    char text[160];
    std::snprintf(text, sizeof text, "resolve %08x %03x %s at %s", texture, flags, Rect(source).c_str(),
                  point ? ("(" + std::to_string(point->x) + "," + std::to_string(point->y) + ")").c_str() : "origin");
    log_->push_back(text);
    return true;
  }
  bool CreateRenderTarget() override {
    log_->push_back("create");
    return true;
  }
  void ReleaseRenderTarget() override { log_->push_back("release"); }
  bool FlushOwn(const RECT* rect) override {
    log_->push_back("flush " + Rect(rect));
    return true;
  }
  static std::string Rect(const RECT* r) {
    if (!r) return "whole";
    return "(" + std::to_string(r->left) + "," + std::to_string(r->top) + ")-(" + std::to_string(r->right) + "," +
           std::to_string(r->bottom) + ")";
  }

 private:
  RunLog* log_;
};

class LoggingSurfaceSeed : public HGEntitySeed {
 public:
  LoggingSurfaceSeed(tl_uint32 width, tl_uint32 height, RunLog* log) : width_(width), height_(height), log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<LoggingSurfaceEntity>(system, handle, width_, height_, log_);
  }

 private:
  tl_uint32 width_, height_;
  RunLog* log_;
};

class PlanRunFixture : public hgdrawtest::HGDrawFixture {
 protected:
  tl_uint32 NewPlan() { return Make<HGDrawPlanEntitySeed>(); }
  tl_uint32 NewCamera() { return Make<HGCameraEntitySeed>(); }
  tl_uint32 NewScene() { return Make<HGAddOrderSceneEntitySeed>(0xFFFFFFFFu, 0xFFFFFFFFu); }
  tl_uint32 NewLogged(tl_uint32 stage, const char* name) { return Make<StageLogSeed>(stage, name, &log_); }
  tl_uint32 NewSurface(tl_uint32 width, tl_uint32 height) { return Make<LoggingSurfaceSeed>(width, height, &log_); }
  void AddToScene(tl_uint32 scene, tl_uint32 entity) {
    HGCommandWriter::PushCmd56(W(), scene, entity);
    Replay();
  }

  // One kind-22 command with its payload words.
  void Put(tl_uint32 plan, tl_uint32 code, std::initializer_list<tl_uint32> words = {}) {
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(code);
    for (tl_uint32 w : words) W()->PutU32(w);
    W()->EndPacket();
  }
  void PutF(tl_uint32 plan, tl_uint32 code, std::initializer_list<tl_float32> values) {
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(code);
    for (tl_float32 v : values) W()->PutF32(v);
    W()->EndPacket();
  }

  // A scratch arena over the fixture's block (size bytes of it).
  HGScratchArena Arena(tl_uint32 size = sizeof(scratch_)) {
    return HGScratchArena{scratch_, size, scratch_, scratch_ + size};
  }
  tl_uint32 Run(tl_uint32 plan, tl_uint32 arenaSize = sizeof(scratch_)) {
    Replay();
    HGScratchArena arena = Arena(arenaSize);
    return HGDrawPlanParser::ParseDraw(&system_, device_, plan, &arena);
  }
  // Runs with the trace captured; returns it.
  std::string RunTraced(tl_uint32 plan, tl_uint32 arenaSize = sizeof(scratch_)) {
    Replay();
    testing::internal::CaptureStderr();
    HGScratchArena arena = Arena(arenaSize);
    swap_ = HGDrawPlanParser::ParseDraw(&system_, device_, plan, &arena);
    return testing::internal::GetCapturedStderr();
  }

  // The tree of a plan after MakeTree and FixTree, kept until the test ends.
  class Tree {
   public:
    Tree(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena)
        : lex_(system, plan), root_(::new (arena->cursor) HGDrawPlanParser(system, device, &lex_, arena)) {
      arena->cursor += sizeof(HGDrawPlanParser);
      root_->MakeTree();
      root_->FixTree();
    }
    ~Tree() { root_->~HGDrawPlanParser(); }
    HGDrawPlanParser* operator->() { return root_; }
    HGDrawPlanParser* Root() { return root_; }
    // The node down the path of child indices.
    HGDrawPlanParser* At(std::initializer_list<tl_uint32> path) {
      HGDrawPlanParser* node = root_;
      for (tl_uint32 i : path) {
        if (i >= node->GetChildCount()) return nullptr;
        node = node->GetChild(i);
      }
      return node;
    }

   private:
    HGDrawPlanLex lex_;
    HGDrawPlanParser* root_;
  };
  std::unique_ptr<Tree> Parse(tl_uint32 plan) {
    Replay();
    arena_ = Arena();
    return std::make_unique<Tree>(&system_, device_, plan, &arena_);
  }

  RunLog log_;
  tl_uint32 swap_ = 0;
  HGScratchArena arena_ = {};
  alignas(16) tl_uint8 scratch_[0x8000];
};

}  // namespace hg_plan_run
