// The packages' test fixture: the kit's memory, binders with skeletons, time-act files
// and packfiles from the project's writers, the loaded packfiles of an anibnd resource's
// own set, and a stand-in for the anibnd resources (capsules and their directory).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/Anim/tests/AnimTestSupport.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace animtest {

class KitMemory : public hkMemoryAllocator {
 public:
  // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up
  // to the next 16: 20 bytes become (20 + 15) / 16 * 16 = 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// A packfile loaded in place.
struct LoadedHkx {
  // Asks the reader for the size it needs before allocating. A size of zero or less leaves both
  // pointers null, so a caller sees a refused file as a null container.
  explicit LoadedHkx(const std::string& bytes) {
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    if (need <= 0) return;
    buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
    container = hkPackfileReader::loadInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
  }
  // The container was loaded into this buffer, so it must not be used once the object is gone.
  ~LoadedHkx() { std::free(buffer); }
  void* buffer = nullptr;
  hkaAnimationContainer* container = nullptr;
};

class FakeCapsule : public NS_ZARN::AnimPackageCapsule {
 public:
  explicit FakeCapsule(std::u16string name) : name_(std::move(name)) {}
  const std::u16string& GetName() const override { return name_; }
  NS_ZARN::HvkAnim* GetAnim() const override { return anim.get(); }
  tl_int32 GetUseCount() const override { return uses; }
  void AddUse() override { ++uses; }
  // Stops at zero: from one use the first call gives 0, and a further call gives 0 again instead
  // of -1.
  tl_int32 ReleaseUse() override { return uses > 0 ? --uses : 0; }
  tl_int32 GetPendingLoads() const override { return pending; }
  std::unique_ptr<NS_ZARN::HvkAnim> anim = std::make_unique<NS_ZARN::HvkAnim>();
  tl_int32 uses = 0;
  tl_int32 pending = 0;

 private:
  std::u16string name_;
};

// One object serves both lookups, so a test can pass it to Load for shared sets and register it as
// the directory of capsules.
class FakeDirectory : public NS_ZARN::AnimPackageDirectory, public NS_ZARN::AnimSetLookup {
 public:
  NS_ZARN::AnimPackageCapsule* FindLoaded(const std::u16string& name) override {
    auto it = capsules.find(name);
    return it == capsules.end() ? nullptr : it->second.get();
  }
  // Searches by pointer because the map is keyed by name. Erasing destroys the capsule, so the
  // caller's pointer is dead afterwards; a pointer that isn't in the map changes nothing.
  void Unlink(NS_ZARN::AnimPackageCapsule* capsule) override {
    for (auto it = capsules.begin(); it != capsules.end(); ++it) {
      if (it->second.get() == capsule) {
        // The name is copied out before the erase destroys the key.
        unlinked.push_back(it->first);
        capsules.erase(it);
        return;
      }
    }
  }
  const NS_ZARN::AnimSet* FindLoadedSet(const std::u16string& name) const override {
    // Recorded before the search, so names without a set show up too, in the order they were asked
    // for.
    asked.push_back(name);
    auto it = sets.find(name);
    return it == sets.end() ? nullptr : &it->second;
  }
  std::map<std::u16string, std::unique_ptr<FakeCapsule>> capsules;
  std::map<std::u16string, NS_ZARN::AnimSet> sets;
  std::vector<std::u16string> unlinked;
  // Mutable because FindLoadedSet is const and still has to log its calls.
  mutable std::vector<std::u16string> asked;
};

class AnimPackageTest : public ::testing::Test {
 protected:
  AnimPackageTest() {
    router_ = hkMemoryInitUtil::initFreeList(&memory_, hkMemorySystem::FrameInfo(0));
    // The base system runs on the router made just above, so the memory comes up first.
    hkBaseSystem::init(router_, nullptr, nullptr);
    NS_ZARN::SetAnimPackageDirectory(&directory_);
  }
  ~AnimPackageTest() override {
    NS_ZARN::SetAnimPackageDirectory(nullptr);
    // The capsules must go while the base system and its memory still run. Left to the member's
    // own destructor, they would be destroyed after both quit calls.
    directory_.capsules.clear();
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }

  // A clip packfile loaded for the set, kept for the test's life.
  const hkaAnimationContainer* Clip(const gwtools::HkxSkeleton& skeleton, const gwtools::HkxAnimation& clip) {
    // Held by pointer, so a growing vector moves the pointers only and containers handed out
    // earlier stay valid.
    files_.push_back(std::make_unique<LoadedHkx>(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, clip))));
    return files_.back()->container;
  }
  std::string SkeletonBytes(const gwtools::HkxSkeleton& skeleton) {
    return gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
  }

  // A capsule named `name` loaded from a binder and a set, registered in the directory.
  FakeCapsule* Capsule(const std::u16string& name, const std::string& binder, const NS_ZARN::AnimSet& set) {
    auto capsule = std::make_unique<FakeCapsule>(name);
    binders_.push_back(binder);
    capsule->anim->Load(binders_.back().data(), static_cast<tl_uint32>(binders_.back().size()), set, name, &directory_);
    FakeCapsule* raw = capsule.get();
    // Registering a name twice destroys the earlier capsule, and with it the pointer returned for
    // it.
    directory_.capsules[name] = std::move(capsule);
    return raw;
  }

  KitMemory memory_;
  hkMemoryRouter* router_ = nullptr;
  FakeDirectory directory_;
  std::vector<std::unique_ptr<LoadedHkx>> files_;
  // A list never moves its elements, so the data pointers given to Load stay valid as more binders
  // are added.
  std::list<std::string> binders_;
};

}  // namespace animtest
