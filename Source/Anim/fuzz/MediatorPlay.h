// What the animation harnesses share: the kit, a fixed skeleton with fixed clips, and one
// play of a character's animation binder (a skeleton file and a time-act file) through the
// animation mediator: its animations are requested into mediator slots, and every frame
// the queues follow the links and the viewer's handler receives the events (links and
// sounds) of the playing animations.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Anim/AnimAssert.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Anim/ViewerTaeAnimEvent.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "Platform/Physics/hkPackfileReader.h"

namespace {

using namespace NS_ZARN;

void Quiet(const char*, tl_int32, const char*) {}

class KitMemory : public hkMemoryAllocator {
 public:
  // std::aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 20
  // bytes become 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// Loads a packfile in place: container points into buffer, so buffer must outlive every use of it.
// There is no destructor; whoever makes a Loaded frees the buffer or keeps it for good.
struct Loaded {
  explicit Loaded(const std::string& bytes) {
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    // A required size of zero or less still asks for 16 bytes, while loadInPlace is told the size
    // as it was reported.
    buffer = std::aligned_alloc(16, static_cast<std::size_t>(need > 0 ? (need + 15) / 16 * 16 : 16));
    container = hkPackfileReader::loadInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
  }
  void* buffer = nullptr;
  hkaAnimationContainer* container = nullptr;
};

// What every input shares: the kit, the skeleton file and the clips of ids 1..6.
struct Fixed {
  // The memory system has to be up before a clip is built or loaded, so the Havok init comes
  // first. The router works on the memory member, so a Fixed must not go away while Havok is in
  // use; the harnesses hold one in a static pointer.
  Fixed() {
    hkMemoryRouter* router = hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router, nullptr, nullptr);
    const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
    skeletonBytes = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
    idle = new Loaded(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton, 1.0f))));
    walk = new Loaded(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 0.5f))));
    // Odd ids play the idle and even ids the walk. The set only points at the two containers.
    for (tl_int32 id = 1; id <= 6; ++id) set.files.push_back({id, id % 2 ? idle->container : walk->container});
  }
  KitMemory memory;
  std::string skeletonBytes;
  Loaded* idle = nullptr;
  Loaded* walk = nullptr;
  AnimSet set;
};

class Capsule : public AnimPackageCapsule {
 public:
  const std::u16string& GetName() const override { return name; }
  HvkAnim* GetAnim() const override { return const_cast<HvkAnim*>(&anim); }
  tl_int32 GetUseCount() const override { return uses; }
  void AddUse() override { ++uses; }
  // The count stops at zero, so a surplus release answers 0 and does not go negative.
  tl_int32 ReleaseUse() override { return uses > 0 ? --uses : 0; }
  tl_int32 GetPendingLoads() const override { return 0; }
  std::u16string name = u"c9000";
  HvkAnim anim;
  tl_int32 uses = 0;
};

class Directory : public AnimPackageDirectory {
 public:
  AnimPackageCapsule* FindLoaded(const std::u16string& name) override {
    return capsule && capsule->GetName() == name ? capsule : nullptr;
  }
  void Unlink(AnimPackageCapsule*) override {}
  AnimPackageCapsule* capsule = nullptr;
};

// Of the two indexes it reacts to, the play below uses 2: not silent, but shifted and rule-marked.
// Sound events therefore run through the id and kind rewriting of the viewer before they end here:
// a type-130 event of kind 1 and id 50 arrives as kind 10 and id 100050.
class SilentSound : public TaeSoundLink {
 public:
  void PlayTaeSound(tl_int32, tl_int32, const Vec4&) override {}
  bool IsSoundTableSilent(tl_int32 index) const override { return index == 3; }
  bool IsSoundTableShifted(tl_int32 index) const override { return index == 2; }
  bool IsSoundKindRuleMarked(tl_int32 index) const override { return index == 2; }
};

// Plays the binder of the skeleton file and the time-act bytes with the clips of the set.
inline void PlayThroughMediator(const std::string& skeletonBytes, const char* tae, std::size_t taeSize,
                                const AnimSet& set) {
  // Set before the binder is parsed, so that asserts raised by malformed input go to the empty
  // hook from the start.
  SetAnimAssertHook(&Quiet);
  std::vector<gwtools::Bnd3Entry> entries(2);
  entries[0].id = 1000000;
  entries[0].name = u"skeleton";
  entries[0].data = skeletonBytes;
  entries[1].id = 3000000;
  entries[1].name = u"tae";
  entries[1].data.assign(tae, taeSize);
  std::string binder, unused;
  if (!gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), binder, unused, nullptr)) return;

  Capsule capsule;
  // Load gets a raw pointer into binder, which therefore stays in scope until after the controller
  // is destroyed.
  capsule.anim.Load(binder.data(), static_cast<tl_uint32>(binder.size()), set, capsule.name);
  Directory directory;
  directory.capsule = &capsule;
  SetAnimPackageDirectory(&directory);
  SilentSound sound;
  SetTaeSoundLink(&sound);
  AnimCtrl* ctrl = AnimCtrl::Create(&capsule, nullptr, 8, 1, true);
  // Without a controller there is no mediator either, and the play is skipped, but the cleanup at
  // the end still runs.
  AnimMediator* mediator = ctrl ? AnimMediator::Create(ctrl) : nullptr;
  if (mediator) {
    ViewerTaeAnimEvent viewer(ctrl, mediator->GetQueueCtrl());
    viewer.soundTableFlag = 1;
    viewer.soundTableIndex = 2;
    static const tl_int32 kSlots[] = {14, 24, 6, 26, 27, 10, 19, 20};
    const tl_int32 count = capsule.anim.GetEntryCount();
    for (tl_int32 round = 0; round < 8; ++round) {
      // The modulo repeats a short list: with 3 entries, round 4 plays entry 1. With no entries
      // the round number itself is the id, and the modulo by zero is avoided.
      const tl_int32 id = count > 0 ? capsule.anim.AnimIdAt(round % count) : round;
      const tl_int32 slot = kSlots[round];
      // The arguments change with the round, so the slots see different mixes: the third is 0.1 in
      // rounds 0, 3 and 6 and -1 in the others.
      mediator->Request(slot, id, round % 3 ? -1.0f : 0.1f, 1.0f, static_cast<tl_int8>(round % 2), round % 4);
      if (round == 5) mediator->SetSubAnim(0, slot, id, 1, 0.5f, true);
      if (round == 6) mediator->RequestSynced(20, id, 1);
      for (int frame = 0; frame < 12; ++frame) {
        // Events are fired after both updates, so the viewer gets those of the step just taken. A
        // link it adds then is met by an Update in the next frame at the earliest.
        mediator->Update(1.0f / 30.0f);
        ctrl->Update(1.0f / 30.0f, nullptr, nullptr, nullptr);
        mediator->FireTimeActEvents(&viewer);
      }
    }
    mediator->GetQueueCtrl()->StopAll();
  }
  // The mediator was made on top of the controller, so it goes first.
  AnimMediator::Destroy(mediator);
  AnimCtrl::Destroy(ctrl);
  // Both globals point at locals of this function and must be cleared before it returns.
  SetTaeSoundLink(nullptr);
  SetAnimPackageDirectory(nullptr);
}

}  // namespace
