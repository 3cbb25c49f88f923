// The sound manager's tests over the sound kit: a manager made from settings with its
// tables sized and Initialize run, headless; projects written by soundwrite; cues of a
// small project of looping, one-shot and virtualising events at point emitters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Sound/SoundKit.h"
#include "Platform/Window/Win32Window.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace fmodtest {

using namespace TLVC;

inline std::vector<uint8_t> Project(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(soundwrite::WriteEventProjectFromText(text, &image, &error)) << error;
  return image;
}

class FmodManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = VCRuntime::GetInstance();
    rt->GetSettings().Clear();
    rt->SetKitHeap(TLGetDefaultHeap());
    rt->SetObjectHeap(TLGetDefaultHeap());
    WindowLocalSetHeadless(true);
    VCFmodSoundManager::InstallFactory();
  }
  void TearDown() override {
    if (VCFmodSoundManager* m = VCFmodSoundManager::FindInstance()) {
      m->GetCueManager().ReleaseAll();
      Pump(*m);  // emitter deletions the released cues posted
      m->GetBankManager().ReleaseAll();
      m->Finalize();
    }
    VCFmodSoundManager::DestroyInstanceIfAny();
    FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0);
    rt->ReleasePools();
    rt->SetObjectHeap(nullptr);
    VCSetSoundManagerFactory(nullptr);
    rt->GetSettings().Clear();
  }
  // The manager made from the settings, its tables sized, Initialize run.
  VCFmodSoundManager& Start(const std::string& settings = "", bool expected = true) {
    if (!settings.empty())
      rt->GetSettings().LoadFromMemory(settings.data(), settings.size(), kTLTextEncodingNative, true);
    VCFmodSoundManager* m = VCFmodSoundManager::GetInstance();
    m->ApplySettings();
    EXPECT_EQ(expected, m->Initialize());
    return *m;
  }
  // Runs the sound thread's message handling once.
  static void Pump(VCFmodSoundManager& m) {
    m.LockManager();
    m.ProcessMessages();
    m.UnlockManager();
  }
  bool Load(VCFmodSoundManager& m, const std::string& text) {
    images.push_back(Project(text));
    std::vector<uint8_t>& image = images.back();
    return m.LoadEventProject(false, "tag", image.data(), static_cast<tl_uint32>(image.size()), nullptr, 0);
  }

  VCRuntime* rt = nullptr;
  std::vector<std::vector<uint8_t>> images;
};

class FmodCueTest : public FmodManagerTest {
 protected:
  // A loaded project of a looping, a one-shot and a virtualising looping event, all with a
  // StopDistance of 100.
  VCFmodSoundManager& StartWithEvents(const std::string& settings = "") {
    VCFmodSoundManager& m = Start(settings);
    EXPECT_TRUE(Load(m,
                     "project proj\ngroup g\n"
                     "event g/loop\nproperty StopDistance float 100\n"
                     "event g/shot oneshot=1\nproperty StopDistance float 100\n"
                     "event g/virt\nproperty StopDistance float 100\nproperty returnType int 1\n"));
    Pump(m);
    return m;
  }
  // A cue of the event at a point emitter, bound on the sound thread.
  VCFmodCue* CueAt(VCFmodSoundManager& m, const char* id, Point3 at, VCFmodPointEmitter** emitter = nullptr) {
    const VCSoundHandle handle = m.CreateCueWithEmitter(VCSoundID(id), at, 0, 0);
    if (handle.GetCue().IsInvalid()) return nullptr;
    if (emitter) *emitter = dynamic_cast<VCFmodPointEmitter*>(m.GetEmitterTable().Resolve(handle.GetEmitter()));
    Pump(m);
    return dynamic_cast<VCFmodCue*>(m.GetCueManager().Resolve(handle.GetCue()));
  }
  static bool Paused(VCFmodCue* cue) {
    bool paused = false;
    return cue->GetEvent() && cue->GetEvent()->getPaused(&paused) == FMOD_OK && paused;
  }
};

}  // namespace fmodtest
