// The AI tests' fixture: the scripted file pipeline with the Lua repository, a world of
// two blocks (m10_00_00_00 and m10_01_00_00) and its world AI manager; binders written
// with the sample data's AI binder writer; a think with a recording event inbox.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Script/TLScriptEngine.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Field/WorldFiles.h"
#include "Source/Field/WorldRes.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Script/LuaResCap.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/sampledata/AiBinderWriter.h"

namespace aitest {

using namespace NS_ZARN;

// The world's file source, forwarding to the file manager's, with what it was asked.
class RecordingSource : public WorldFileSource {
 public:
  FileCap* Request(Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) override {
    paths.emplace_back(path);
    return FileManWorldFileSource::Default().Request(kind, path, queue, dcx);
  }
  void Release(FileCap* capsule) override {
    ++releases;
    FileManWorldFileSource::Default().Release(capsule);
  }
  std::vector<std::u16string> paths;
  int releases = 0;
};

class AiFixture : public filetest::FileManFixture {
 protected:
  static constexpr tl_uint32 kBlockA = 0x0A000000;  // m10_00_00_00
  static constexpr tl_uint32 kBlockB = 0x0A010000;  // m10_01_00_00

  void SetUp() override {
    FileManFixture::SetUp();
    ASSERT_TRUE(LuaMan::Create());
    const tl_uint32 ids[] = {kBlockA, kBlockB};
    ASSERT_TRUE(world.BuildFromMapIds(ids, 2));
    ASSERT_NE(nullptr, WorldAiManImpl::Create(&world, &source));
    man = WorldAiManImpl::GetInstance();
    ASSERT_NE(nullptr, man->GetAiLuaMan());
    lua = man->GetAiLuaMan()->GetLua();
    ASSERT_NE(nullptr, lua);
  }
  void TearDown() override {
    WorldAiManImpl::Destroy();
    WorldAiManImpl::SetThinkMaker(nullptr);
    FileManFixture::TearDown();
    LuaMan::Destroy();
  }

  // A binder through the pipeline, loaded.
  LuabndFileCap* LoadBinder(const tl_wchar* path, const std::vector<gwtools::AiBinderChunk>& chunks,
                            const std::vector<gwtools::AiGoalRecord>& goals = {},
                            const std::vector<std::string>& globals = {}) {
    std::string bytes, error;
    EXPECT_TRUE(gwtools::WriteAiBinder(chunks, goals, globals, bytes, &error)) << error;
    return Deliver(path, bytes);
  }
  LuabndFileCap* Deliver(const tl_wchar* path, const std::string& bytes) {
    auto* capsule = static_cast<LuabndFileCap*>(man_->RegisterFileCap(path, new (ResGetHeap()) LuabndFileCap()));
    man_->Update();
    port_.Deliver(capsule, bytes);
    man_->Update();
    EXPECT_TRUE(capsule->IsComplete());
    return capsule;
  }
  void Drop(FileCap* capsule) {
    man_->ReleaseFileCap(capsule);
    man_->Update();
  }
  // A chunk run in the AI state with the context block set around it.
  bool Run(tl_int32 block, const std::string& text) {
    man->SetContextBlock(block);
    const bool ok = man->GetAiLuaMan()->LoadChunk("test", text.data(), static_cast<tl_uint32>(text.size()));
    man->SetContextBlock(-1);
    return ok;
  }
  GoalImpl* Find(tl_int32 block, tl_int32 id) {
    man->SetContextBlock(block);
    GoalImpl* goal = man->FindGoal(id);
    man->SetContextBlock(-1);
    return goal;
  }
  std::string Global(const char* name) {
    TLSC::TLScriptObjectHolder value;
    lua->GetGlobal(value, name);
    if (!value.Get()) return "(none)";
    const char* text = value.Get()->GetString();
    return text ? text : "(nil)";
  }
  // The error text of a chunk that must fail, without its position prefix.
  std::string Failure(const std::string& text) {
    Run(-1, "ok, err = pcall(function() " + text + " end) err = tostring(err) ok = tostring(ok)");
    if (Global("ok") == "true") return "(ran)";
    std::string err = Global("err");
    const size_t colon = err.find(": ");
    return colon == std::string::npos ? err : err.substr(colon + 2);
  }
  template <class T>
  void SetObject(const char* name, T* object) {
    TLSC::TLScriptObjectHolder holder(lua->GetHeap(), lua->CreateObjectProxy(T::GetRuntimeClassStatic(), object));
    lua->SetGlobal(name, holder);
  }

  WorldInfoOwner world;
  RecordingSource source;
  WorldAiManImpl* man = nullptr;
  TLLU::TLLua* lua = nullptr;
};

}  // namespace aitest
