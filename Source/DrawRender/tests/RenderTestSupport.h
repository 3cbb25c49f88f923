// For the draw-render tests: the shader fixture with a draw environment, a shader
// manager holding the FLVER context's constant blocks, depth-keyed draw entities that
// note their draws in a shared log, and a recording effects collector.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderContext.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace rendertest {

using namespace TLHG;
using namespace NS_ZARN;

// One log is owned by the test and reached by pointer from each recording entity and collector, so
// the order of its strings is the draw order across them. It has to outlive whatever holds the
// pointer.
typedef std::vector<std::string> Log;

// A game draw entity at a fixed depth that notes "name" when drawn.
class DepthEntity : public ZarnDrawEntity {
 public:
  DepthEntity(HGSystem* s, tl_uint32 h, tl_uint32 stage, tl_uint32 group, const ZarnDrawFlags& flags, float depth,
              std::string name, Log* log, bool prepass)
      : ZarnDrawEntity(s, h, stage, group, 0, flags), depth_(depth), name_(std::move(name)), log_(log),
        prepass_(prepass) {}
  tl_float32 GetSortDepth(const Mtx44&) override { return depth_; }
  // Kept 1000 away from the sort depth so a mix-up of the two shows: an entity at depth 5 has the
  // centre depth 1005.
  tl_float32 GetCenterDepth(const Mtx44&) override { return depth_ + 1000.0f; }
  bool RequestsTranslucentPrepass() override { return prepass_; }
  // A nonzero value is appended to the name: "glass" drawn with 2 is logged as "glass:2", and with
  // 0 as plain "glass".
  void Draw(HGDrawContext*, tl_uint32 value) override { log_->push_back(name_ + (value ? ":" + std::to_string(value) : "")); }

 private:
  float depth_;
  std::string name_;
  Log* log_;
  bool prepass_;
};

class DepthEntitySeed : public HGEntitySeed {
 public:
  DepthEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint8 flags0, float depth, const char* name, Log* log,
                  bool prepass = false)
      : stage_(stage), group_(group), flags0_(flags0), depth_(depth), name_(name), log_(log), prepass_(prepass) {}
  // Runs when the seed is replayed, not when it is made, so the name pointer must still be valid
  // then. A string literal meets this; the entity gets its own copy. Flag bytes other than the
  // first stay zero.
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    ZarnDrawFlags flags = {};
    flags.bytes[0] = flags0_;
    return MakeEntity<DepthEntity>(s, h, stage_, group_, flags, depth_, std::string(name_), log_, prepass_);
  }

 private:
  tl_uint32 stage_, group_;
  tl_uint8 flags0_;
  float depth_;
  const char* name_;
  Log* log_;
  bool prepass_;
};

// An engine draw entity (not a game one) that notes its draws.
class PlainEntity : public HGDrawEntity {
 public:
  PlainEntity(HGSystem* s, tl_uint32 h, tl_uint32 stage, Log* log) : HGDrawEntity(s, h, stage, 1), log_(log) {}
  void Draw(HGDrawContext*, tl_uint32) override { log_->push_back("plain"); }

 private:
  Log* log_;
};
class PlainEntitySeed : public HGEntitySeed {
 public:
  PlainEntitySeed(tl_uint32 stage, Log* log) : stage_(stage), log_(log) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<PlainEntity>(s, h, stage_, log_); }

 private:
  tl_uint32 stage_;
  Log* log_;
};

// The effects collector stand-in: entries keyed by a depth, drawn by DrawUntil from
// the far end (back-to-front stages) or the near end.
class RecordingFxCollector : public ZarnFxDrawEntityCollector {
 public:
  RecordingFxCollector(tl_uint32 backToFront, Log* log) : backToFront_(backToFront), log_(log) {}
  // An entity that is not a DepthEntity is filed at depth 0. The entries are bare pointers, so the
  // collector does not keep the entities alive.
  bool Collect(HGDrawEntity* entity, tl_uint32) override {
    auto* d = dynamic_cast<DepthEntity*>(entity);
    entries_.push_back({d ? d->GetSortDepth(Mtx44{}) : 0.0f, entity});
    return true;
  }
  // Orders the entries near to far on the first call and just rewinds both ends on later calls, so
  // the same entries can be drawn again in another pass. Collecting has to be finished before the
  // first call. The stable sort keeps entries of equal depth in the order they were collected.
  void SortByDepth() override {
    if (!sorted_) {
      std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
      sorted_ = true;
    }
    nearEnd_ = 0;
    farEnd_ = entries_.size();
    log_->push_back("fx sort");
  }
  // The undrawn entries are the range from nearEnd_ up to farEnd_, and each draw shrinks it, so an
  // entry is drawn at most once per SortByDepth. With depths 2, 5, 8 and a limit of 5, a
  // back-to-front stage draws 8 then 5 and keeps 2; another stage draws 2 then 5 and keeps 8.
  // Before the first sort both ends are 0 and nothing is drawn.
  void DrawUntil(HGDrawContext* context, tl_float32 depth) override {
    if (context->stageMask & backToFront_) {
      while (farEnd_ > nearEnd_ && entries_[farEnd_ - 1].depth >= depth) entries_[--farEnd_].entity->Draw(context, 0);
    } else {
      while (nearEnd_ < farEnd_ && entries_[nearEnd_].depth <= depth) entries_[nearEnd_++].entity->Draw(context, 0);
    }
  }

 private:
  struct Entry {
    float depth;
    HGDrawEntity* entity;
  };
  tl_uint32 backToFront_;
  Log* log_;
  std::vector<Entry> entries_;
  bool sorted_ = false;
  size_t nearEnd_ = 0, farEnd_ = 0;
};

class RecordingFxFactory : public HGDrawEntityCollectorFactoryEntity {
 public:
  RecordingFxFactory(HGSystem* s, tl_uint32 h, tl_uint32 backToFront, Log* log)
      : HGDrawEntityCollectorFactoryEntity(s, h), backToFront_(backToFront), log_(log) {}
  // The item buffer is ignored because the recorder keeps its entries in a vector. The object is
  // built in place on the heap of the owning system, and a failed allocation gives null.
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer*) override {
    void* block = TLAllocate(sizeof(RecordingFxCollector), 16, HGGetEntityHeap(GetOwner()));
    return block ? ::new (block) RecordingFxCollector(backToFront_, log_) : nullptr;
  }

 private:
  tl_uint32 backToFront_;
  Log* log_;
};
class RecordingFxFactorySeed : public HGEntitySeed {
 public:
  RecordingFxFactorySeed(tl_uint32 backToFront, Log* log) : backToFront_(backToFront), log_(log) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return MakeEntity<RecordingFxFactory>(s, h, backToFront_, log_);
  }

 private:
  tl_uint32 backToFront_;
  Log* log_;
};

// Keeps the low byte of each character, which is right for ASCII names; the input must be
// zero-terminated.
inline std::string Narrow(const tl_wchar* w) {
  std::string out;
  for (; *w; ++w) out += static_cast<char>(*w);
  return out;
}

// Runs a scope in another working folder.
class InFolder {
 public:
  // With a null buffer getcwd allocates the string itself, so the old folder is held until the
  // destructor frees it. It is read before chdir, as members are initialised before the body runs.
  explicit InFolder(const std::string& path) : old_(getcwd(nullptr, 0)) { EXPECT_EQ(0, chdir(path.c_str())); }
  ~InFolder() {
    // The old path is still needed here, so it is freed after the folder is changed back.
    EXPECT_EQ(0, chdir(old_));
    free(old_);
  }

 private:
  char* old_;
};

// Writes where the test runs: the folder of the name is dropped.
class LocalShotEntity : public ZarnScreenShotEntity {
 public:
  LocalShotEntity(HGSystem* s, tl_uint32 h, std::string* lastName) : ZarnScreenShotEntity(s, h), lastName_(lastName) {}
  // The base class fills the request first, and its refusal is passed on with lastName_ untouched.
  // The full name is noted before the folder is cut from it.
  bool BuildRequest(ZarnScreenShotRequest* request) override {
    if (!ZarnScreenShotEntity::BuildRequest(request)) return false;
    const std::string name = Narrow(request->fileName);
    *lastName_ = name;
    // Drops up to the first slash: "shots/a.bmp" becomes "a.bmp". Without a slash, npos + 1 wraps
    // to 0 and the whole name is kept.
    const std::string local = name.substr(name.find('/') + 1);
    // Runs one step past the last character to write the terminator. The result is no longer than
    // the old name, so it fits in place.
    for (size_t i = 0; i <= local.size(); ++i) request->fileName[i] = i < local.size() ? local[i] : 0;
    return true;
  }

 private:
  std::string* lastName_;
};
class LocalShotEntitySeed : public HGEntitySeed {
 public:
  explicit LocalShotEntitySeed(std::string* lastName) : lastName_(lastName) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<LocalShotEntity>(s, h, lastName_); }

 private:
  std::string* lastName_;
};

// The shader fixture with the draw environment and a shader manager whose constant
// slots hold the blocks the FLVER context takes.
class RenderFixture : public shadertest::ShaderFixture {
 protected:
  void SetUp() override {
    ShaderFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be checked before its system is used.
    if (HasFatalFailure()) return;
    env_ = DrawEnvMan::Create(&system_);
    man_ = ShaderMan::Create(&system_);
    // The numbers are the shader manager's constant slots; slot 9 is left empty, and ToneMap()
    // relies on 15.
    Constant<ShaderConstant_DbgFontEntitySeed>(1);
    Constant<ShaderConstant_DbgPrimEntitySeed>(2);
    Constant<ShaderConstant_MenuEntitySeed>(3);
    Constant<ShaderConstant_WorldViewClipMtxEntitySeed>(4);
    Constant<ShaderConstant_CameraMtxEntitySeed>(5);
    Constant<ShaderConstant_LocalWorldMtxEntitySeed>(6);
    Constant<ShaderConstant_LocalWorldMtx_WithPrevEntitySeed>(7);
    Constant<ShaderConstant_DirLightEntitySeed>(8);
    Constant<ShaderConstant_FogEntitySeed>(10);
    Constant<ShaderConstant_LightScatteringEntitySeed>(11);
    Constant<ShaderConstant_PointLightEntitySeed>(12);
    Constant<ShaderConstant_WaterEntitySeed>(13);
    Constant<ShaderConstant_ClipPlaneEntitySeed>(14);
    Constant<ShaderConstant_ToneMapEntitySeed>(15);
    Constant<ShaderConstant_GhostParamEntitySeed>(16);
    Constant<ShaderConstant_Normal2AlphaParamEntitySeed>(17);
    Constant<ShaderConstant_DofParamEntitySeed>(18);
    // The constant blocks exist as entities only after this replay, which is why the FLVER context
    // is created afterwards.
    Replay();
    const tl_uint32 flver = CreateShaderContext_Flver(&system_, env_->GetEntityHandle());
    man_->SetContext(kShaderContextFlver, flver, true);
    Replay();
  }
  // The replay runs the commands left in the stream while the base fixture's system still exists.
  void TearDown() override {
    ShaderMan::Delete();
    DrawEnvMan::Delete();
    Replay();
    ShaderFixture::TearDown();
  }
  // Writes the creation and the slot assignment to the command stream; the entity can be looked up
  // after the next Replay().
  template <class Seed>
  void Constant(tl_uint32 slot) {
    const tl_uint32 h = M()->AllocHandle();
    W()->CreateSeed<Seed>(h);
    man_->SetConstant(slot, h, true);
  }
  // The entity behind man_'s handle, which holds the replayed state that the tests inspect.
  ShaderManEntity* Twin() { return Get<ShaderManEntity>(man_->GetEntityHandle()); }
  // The cast is unchecked and depends on SetUp having put the tone map block in slot 15.
  ShaderConstant_ToneMapEntity* ToneMap() { return static_cast<ShaderConstant_ToneMapEntity*>(Twin()->GetConstant(15)); }
  DrawEnvManEntity* Env() { return Get<DrawEnvManEntity>(env_->GetEntityHandle()); }

  DrawEnvMan* env_ = nullptr;
  ShaderMan* man_ = nullptr;
};

}  // namespace rendertest
