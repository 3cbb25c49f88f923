// The world tests' set-up: the file manager over the scripted pipeline, a file source
// that records what the world asks for and gives back, one recorder in every hook slot
// (queries answer what the test says, true by default), and a frame step that runs one
// residency update and then lets every started load arrive.
//
// Load lists are written here as plain text lines until the project has a load-list
// writer in tools/.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Field/WorldRes.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace worldtest {

using namespace NS_ZARN;

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

struct FileRequest {
  std::string path;
  tl_int32 queue;
  bool dcx;
  FileCap* capsule;
};

// Every request and release, in order, into the shared log ("file <path>",
// "release <path>"), and which capsules the world still holds.
class RecordingSource : public FileManWorldFileSource {
 public:
  explicit RecordingSource(std::vector<std::string>* log) : log_(log) {}
  FileCap* Request(Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) override {
    FileCap* cap = FileManWorldFileSource::Request(kind, path, queue, dcx);
    const std::string p = Narrow(path);
    requests.push_back({p, queue, dcx, cap});
    if (log_) log_->push_back("file " + p);
    if (cap) {
      ++held[cap];
      paths[cap] = p;
    }
    return cap;
  }
  void Release(FileCap* capsule) override {
    if (log_) log_->push_back("release " + paths[capsule]);
    if (--held[capsule] == 0) held.erase(capsule);
    FileManWorldFileSource::Release(capsule);
  }
  const FileRequest* Find(const std::string& path) const {
    for (const FileRequest& r : requests) {
      if (r.path == path) return &r;
    }
    return nullptr;
  }

  std::vector<FileRequest> requests;
  std::map<FileCap*, int> held;
  std::map<FileCap*, std::string> paths;

 private:
  std::vector<std::string>* log_;
};

inline bool IsQuery(WorldHook h) {
  return h == kHookBlockChrQueueEmpty || h == kHookBlockEventsLoaded || h == kHookBlockChrPrepareDone ||
         h == kHookBlockNvmPrepareDone || h == kHookAreaEventsLoaded || h == kHookCommonEventsLoaded;
}

class WorldFixture : public filetest::FileManFixture {
 protected:
  void SetUp() override {
    FileManFixture::SetUp();
    ASSERT_TRUE(MsbMan::Create());
    ASSERT_TRUE(AnibndMan::Create());
    for (bool& a : answers) a = true;
    for (tl_int32 i = 0; i < kWorldHookCount; ++i) hooks_.fn[i] = &Record;
    hooks_.user = this;
  }
  void TearDown() override {
    if (world_) world_->Clear();
    delete world_;
    world_ = nullptr;
    man_->Update();
    FileManFixture::TearDown();
    AnibndMan::Destroy();
    MsbMan::Destroy();
  }

  static bool Record(void* user, const WorldHookCall& call) {
    WorldFixture* self = static_cast<WorldFixture*>(user);
    if (IsQuery(call.hook)) {
      ++self->queries[call.hook];
      return self->answers[call.hook];
    }
    if (call.hook != kHookEventResUnbind) self->log.push_back(GetWorldHookName(call.hook));
    return true;
  }

  // A world over the ids, with the runner of event scripts made.
  WorldInfoOwner& MakeWorld(std::vector<tl_uint32> ids, bool runner = true) {
    world_ = new WorldInfoOwner();
    EXPECT_TRUE(world_->BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size())));
    world_->SetHooks(hooks_);
    world_->SetFileSource(&source);
    if (runner) world_->CreateEventScriptRunner();
    log.clear();
    return *world_;
  }

  // One frame; answers what the frame logged.
  std::vector<std::string> Step(tl_float32 dt = 1.0f / 30.0f) {
    log.clear();
    world_->Update(dt);
    std::vector<std::string> frame = log;
    CompleteLoads();
    return frame;
  }

  // Runs frames until the predicate holds (at most n); true when it did.
  template <class P>
  bool StepUntil(P p, int n = 60) {
    for (int i = 0; i < n; ++i) {
      if (p()) return true;
      Step();
    }
    return p();
  }

  // Delivers every started request of a capsule the world still holds.
  void CompleteLoads() {
    for (int round = 0; round < 20; ++round) {
      man_->Update();
      bool any = false;
      done_.resize(port_.requests.size(), false);
      for (size_t i = delivered_; i < port_.requests.size(); ++i) {
        FileCap* cap = static_cast<FileCap*>(port_.requests[i].owner);
        if (done_[i] || !source.held.count(cap) || stalled.count(source.paths[cap])) continue;
        done_[i] = true;
        port_.Deliver(cap, BytesFor(source.paths[cap]));
        any = true;
      }
      man_->Update();
      if (!any) break;
    }
  }

  std::string BytesFor(const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".msb") == 0) {
      auto it = layouts.find(path);
      return it != layouts.end() ? it->second : reswrite::WriteMsb(reswrite::MsbDesc());
    }
    return "x";
  }

 public:
  std::vector<std::string> log;
  std::map<WorldHook, int> queries;
  bool answers[kWorldHookCount];
  std::map<std::string, std::string> layouts;  // by request path
  std::set<std::string> stalled;               // paths whose loads never arrive
  RecordingSource source{&log};
  WorldHooks hooks_;
  WorldInfoOwner* world_ = nullptr;
  size_t delivered_ = 0;  // requests before this one are not the world's
  std::vector<bool> done_;
};

}  // namespace worldtest
