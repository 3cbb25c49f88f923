// Fixtures of the face-generation tests: data sets written with the project's face
// writers, a manager installed as the singleton for a scope, and face bytes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Source/FaceGen/FaceGenManImp.h"
#include "tools/facegen/FaceGenWriter.h"

namespace facegentest {

// A manager made for the test, installed as the singleton and deleted at the end.
class ManagerScope {
 public:
  ManagerScope() : man(new NS_ZARN::FaceGenManImp()) { NS_ZARN::FaceGenManImp::SetInstance(man); }
  ~ManagerScope() {
    delete man;
    NS_ZARN::FaceGenManImp::SetInstance(nullptr);
  }
  void Load(const std::map<std::uint32_t, std::string>& entries) {
    std::string error;
    binder = GWTools::WriteFaceGenBinder(entries, &error);
    ASSERT_FALSE(binder.empty()) << error;
    man->LoadDataSet(reinterpret_cast<const tl_uint8*>(binder.data()), static_cast<tl_uint32>(binder.size()));
  }
  NS_ZARN::FaceGenManImp* man;
  std::string binder;
};

inline std::map<std::uint32_t, std::string> SampleEntries() {
  std::string error;
  auto entries = GWTools::SampleFaceGenEntries(&error);
  EXPECT_FALSE(entries.empty()) << error;
  return entries;
}

}  // namespace facegentest

#include <atomic>
#include <cstdlib>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"

namespace facegentest {

// One headless graphics system for the program; a scope puts the draw environment over
// it (so face objects record their entities) and runs what was recorded at its end.
inline TLHG::HGSystem* HeadlessSystem() {
  static TLHG::HGSystem* system = [] {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    TLGR::TLSDObjectFactory* factory = TLGR::TLSDObjectFactory::Make(nullptr);
    TLGR::TLDrawDevice* device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    TLHG::HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    auto* s = new TLHG::HGSystem();
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 256;
    if (!device || !device->Create(p) || !s->CreateCore(config)) std::abort();
    s->SetDevice(factory, device);
    return s;
  }();
  return system;
}

class DrawScope {
 public:
  DrawScope() : system(HeadlessSystem()) { NS_ZARN::DrawEnvMan::Create(system); }
  ~DrawScope() {
    Replay();
    NS_ZARN::DrawEnvMan::Delete();
    Replay();
  }
  void Replay() {
    TLHG::HGCommandWriter* w = system->GetWriter();
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    TLHG::HGExecuteCommandStream(system, system->GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
  }
  TLHG::HGSystem* system;
};

// Counts the worker's finished passes by message id and lets a test wait for them.
class PassCounter {
 public:
  explicit PassCounter(NS_ZARN::FaceGenManImp* man) { man->SetPassDoneHook(&PassCounter::Hook, this); }
  static void Hook(void* self, tl_int32 id) { static_cast<PassCounter*>(self)->passes_[id].fetch_add(1); }
  // True when that many passes of the id have finished within ten seconds.
  bool WaitFor(tl_int32 id, int count) {
    for (int i = 0; i < 10000 && passes_[id].load() < count; ++i) TLSleepMicroseconds(1000);
    return passes_[id].load() >= count;
  }
  int Count(tl_int32 id) { return passes_[id].load(); }

 private:
  std::atomic<int> passes_[2] = {0, 0};
};

}  // namespace facegentest
