// The game sound tests: the file manager over its scripted pipeline, a sound manager
// made without its thread (the tests run its message handling), links the test sets,
// and the messages the game side posted, read back from the ring.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Sound/SoundKit.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Sound/VcBankMan.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace soundtest {

using namespace NS_ZARN;

// A text that fails to parse marks the test failed with the writer's message but does not stop it,
// so the caller still gets whatever the image holds.
inline std::vector<uint8_t> Project(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(soundwrite::WriteEventProjectFromText(text, &image, &error)) << error;
  return image;
}

inline std::string Bytes(const std::vector<uint8_t>& image) { return std::string(image.begin(), image.end()); }

class TestLinks : public ZarnSoundLinks {
 public:
  bool IsSystemSoundActive() override { return active; }
  const tl_uint8* GetOptionBlock() override { return hasOptions ? options : nullptr; }
  bool IsDlcCharacterId(tl_int32 id) override { return id == 4500; }
  bool GetFocusRoomAndArea(tl_uint8* room, tl_uint8* area) override {
    // With no focus the outputs are left untouched, so a caller must look at the result before
    // reading them.
    if (!hasFocus) return false;
    *room = focusRoom;
    *area = focusArea;
    return true;
  }
  // Settings go in before Initialize, and the projects are loaded only once it has succeeded. A
  // false start makes the library fail without touching the manager.
  bool StartLibrary(TLIO::TLInputStream*) override {
    if (!start) return false;
    TLVC::VCFmodSoundManager* m = TLVC::VCFmodSoundManager::GetInstance();
    m->ApplySettings();
    if (!m->Initialize()) return false;
    for (const std::string& text : projects) {
      // The bytes are kept in a member so that they outlive this call. When the outer vector
      // grows, the inner vectors are moved and the data pointers already handed over stay valid.
      images.push_back(Project(text));
      m->LoadEventProject(false, "tag", images.back().data(), static_cast<tl_uint32>(images.back().size()), nullptr,
                          0);
    }
    // The packs finish loading on the sound thread.
    m->LockManager();
    // No thread runs here, so the queued loads are handled by hand, under the lock that Pump takes
    // too.
    m->ProcessMessages();
    m->UnlockManager();
    return true;
  }
  void ShutdownLibrary() override {}

  bool start = true;
  bool active = true;
  bool hasOptions = false;
  bool hasFocus = false;
  tl_uint8 focusRoom = 0;
  tl_uint8 focusArea = 255;
  tl_uint8 options[16] = {};
  std::vector<std::string> projects;
  std::vector<std::vector<uint8_t>> images;
};

// One message copied out of the ring. The bytes include the header, so offsets given to the
// readers count from the start of the message, not from its payload.
struct Posted {
  tl_uint8 category;
  tl_uint8 command;
  std::vector<tl_uint8> bytes;
  // Copied bytewise because the offset need not be aligned for a float; four bytes must exist from
  // there on.
  tl_float32 FloatAt(tl_uint32 at) const {
    tl_float32 v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  // Low byte first: 0x34 followed by 0x12 gives 0x1234.
  tl_uint16 U16At(tl_uint32 at) const { return static_cast<tl_uint16>(bytes[at] | bytes[at + 1] << 8); }
  // The message holds the pointer and not the characters, so the string must still be alive when
  // the test reads it.
  const char* NameAt(tl_uint32 at) const {
    const char* name;
    std::memcpy(&name, bytes.data() + at, sizeof name);
    return name;
  }
};

class SoundFixture : public filetest::FileManFixture {
 protected:
  void SetUp() override {
    FileManFixture::SetUp();
    rt = TLVC::VCRuntime::GetInstance();
    rt->GetSettings().Clear();
    rt->SetKitHeap(TLGetDefaultHeap());
    rt->SetObjectHeap(TLGetDefaultHeap());
    WindowLocalSetHeadless(true);
    TLVC::VCFmodSoundManager::InstallFactory();
  }
  void TearDown() override {
    // The sound system and the bank manager go first, while the sound manager they work with still
    // exists.
    ZarnSoundSystem::Destroy();
    VcBankMan::Destroy();
    if (TLVC::VCFmodSoundManager* m = TLVC::VCFmodSoundManager::FindInstance()) {
      m->GetCueManager().ReleaseAll();
      // Messages still queued after the cues are released are handled before the banks go and the
      // manager is finalized.
      Pump();
      m->GetBankManager().ReleaseAll();
      m->Finalize();
    }
    TLVC::VCFmodSoundManager::DestroyInstanceIfAny();
    // Null arguments put FMOD back on its default allocator before the runtime's pools are
    // released.
    FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0);
    rt->ReleasePools();
    rt->SetObjectHeap(nullptr);
    TLVC::VCSetSoundManagerFactory(nullptr);
    rt->GetSettings().Clear();
    FileManFixture::TearDown();
  }
  TLVC::VCFmodSoundManager* Manager() { return TLVC::VCFmodSoundManager::FindInstance(); }
  // The sound thread's message handling, once.
  void Pump() {
    if (TLVC::VCFmodSoundManager* m = Manager()) {
      m->LockManager();
      m->ProcessMessages();
      m->UnlockManager();
    }
  }
  // Takes every message out of the ring.
  std::vector<Posted> Drain() {
    std::vector<Posted> out;
    TLVC::VCFmodSoundManager* m = Manager();
    if (!m) return out;
    TLVC::VCMessageRingBuffer& ring = m->GetMessageBuffer();
    // A size of zero means the ring is empty. A failed read ends the loop too, since the same
    // message could otherwise be peeked forever.
    while (tl_uint32 size = ring.PeekMessageSize()) {
      std::vector<tl_uint8> bytes(size);
      if (!ring.ReadMessage(bytes.data(), size)) break;
      // Category and command sit at bytes 6 and 7, so a message must be at least eight bytes long.
      out.push_back({bytes[6], bytes[7], bytes});
    }
    return out;
  }
  ZarnSoundSystem* Create() {
    // The links are a fixture member and so outlive the system, which TearDown destroys.
    ZarnSoundSystem::Create(&links);
    return ZarnSoundSystem::GetInstance();
  }
  // The request the pipeline got for a path, or null.
  const filetest::Request* Requested(const std::u16string& path) const {
    for (const filetest::Request& r : port_.requests)
      if (r.path == path) return &r;
    return nullptr;
  }

  TLVC::VCRuntime* rt = nullptr;
  TestLinks links;
};

}  // namespace soundtest
