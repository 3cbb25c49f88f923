// One frame of 100 characters of 60 bones, each with three playing slots: the animation
// controllers' Update and the pose sampling, beside a plain loop that blends the same
// keys into an array (the target: within 3x of the plain loop).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"
#include "Source/Anim/AnimCtrl.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace {

using namespace NS_ZARN;

// Both benchmarks share these counts: 100 characters times 60 bones gives 6000 bone blends per
// frame, and with three clips 18000 key pairs. kBones also sizes the skeleton that the clips are
// written for, so the plain loop may index a clip's tracks by bone.
constexpr int kCharacters = 100;
constexpr int kBones = 60;
constexpr float kStep = 1.0f / 30.0f;

class KitMemory : public hkMemoryAllocator {
 public:
  // std::aligned_alloc takes a size that is a multiple of the alignment, so the request is rounded
  // up to the next 16: n = 20 gives 35 / 16 = 2 blocks, 32 bytes, and n = 32 stays 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// Owns one loaded animation file. The byte strings passed in are temporaries that die right after
// construction, so the container may rest only on the buffer and must not be used once this object
// is gone. A copy would free the same buffer twice, hence the unique_ptr in Scene.
struct Packfile {
  explicit Packfile(const std::string& bytes) {
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
    container = hkPackfileReader::loadInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
  }
  ~Packfile() { std::free(buffer); }
  void* buffer;
  hkaAnimationContainer* container;
};

// Plays two parts at once: the package that holds the animations and the directory that looks
// packages up by name. The directory knows a single package, itself, and answers null for other
// names.
class Capsule : public AnimPackageCapsule, public AnimPackageDirectory {
 public:
  const std::u16string& GetName() const override { return name_; }
  HvkAnim* GetAnim() const override { return anim_.get(); }
  tl_int32 GetUseCount() const override { return uses_; }
  void AddUse() override { ++uses_; }
  // The count stops at zero, so a release without a matching use returns 0 and never goes
  // negative.
  tl_int32 ReleaseUse() override { return uses_ > 0 ? --uses_ : 0; }
  tl_int32 GetPendingLoads() const override { return 0; }
  AnimPackageCapsule* FindLoaded(const std::u16string& name) override { return name == name_ ? this : nullptr; }
  void Unlink(AnimPackageCapsule*) override {}

  std::unique_ptr<HvkAnim> anim_ = std::make_unique<HvkAnim>();
  std::u16string name_ = u"c5000";
  tl_int32 uses_ = 0;
};

// Builds what both benchmarks run on. The order matters: the memory system comes first, then the
// clips and the binder, then the loaded capsule, and the controllers last because they play from
// it.
struct Scene {
  Scene() {
    router = hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router, nullptr, nullptr);
    const gwtools::HkxSkeleton skeleton = gwtools::ChainSkeleton(kBones);
    clips.push_back(std::make_unique<Packfile>(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton)))));
    clips.push_back(std::make_unique<Packfile>(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton)))));
    clips.push_back(std::make_unique<Packfile>(gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::TurnBoneClip(skeleton, 3, 0, 1, 0, 90, 1, 31)))));
    AnimSet set;
    // Clip i gets the id 100 + i, the ids that Play asks for below. The set takes plain pointers,
    // so clips stays the owner and must outlive the loaded animation.
    for (int i = 0; i < 3; ++i) set.files.push_back({100 + i, clips[static_cast<std::size_t>(i)]->container});
    gwtools::Bnd3Entry skel;
    skel.id = 1000000;
    skel.name = u"skeleton.hkx";
    skel.data = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
    std::string data;
    // The binder bytes go into a member and not a local, so they are still there for as long as
    // the capsule that was loaded from them.
    gwtools::WriteBnd3({skel}, gwtools::Bnd3Options(), binder, data, nullptr);
    capsule.anim_->Load(binder.data(), static_cast<tl_uint32>(binder.size()), set, capsule.name_);
    SetAnimPackageDirectory(&capsule);
    for (int c = 0; c < kCharacters; ++c) {
      AnimCtrl* ctrl = AnimCtrl::Create(&capsule, nullptr, 4, 1, true);
      const AnimPlayHandle a = ctrl->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
      ctrl->Play(101, 0.0f, 1, kInvalidAnimPlayHandle, 1, false);
      const AnimPlayHandle b = ctrl->Play(102, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
      ctrl->SetSlotMasterWeight(a, 0.5f);
      ctrl->SetSlotMasterWeight(b, 0.5f);
      // Spreads the first slot's start over the characters, from 0 for the first to 0.99 for the
      // last, so that they do not all sample the same keys.
      ctrl->SetSlotLocalTime(a, 0.01f * static_cast<float>(c));
      ctrls.push_back(ctrl);
    }
  }
  // Tears down against the order of construction. The animation and the clips are released by hand
  // because members are destroyed only after this body, when the memory system they were allocated
  // under would already have quit.
  ~Scene() {
    for (AnimCtrl* c : ctrls) AnimCtrl::Destroy(c);
    SetAnimPackageDirectory(nullptr);
    capsule.anim_.reset();
    clips.clear();
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  KitMemory memory;
  hkMemoryRouter* router = nullptr;
  std::vector<std::unique_ptr<Packfile>> clips;
  std::string binder;
  Capsule capsule;
  std::vector<AnimCtrl*> ctrls;
};

void BM_AnimCtrlFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (AnimCtrl* c : scene.ctrls) {
      hkQsTransform motion;
      c->Update(kStep, &motion, nullptr, nullptr);
      // SamplePose follows Update, so the pose is taken at the time the slots have just been moved
      // to.
      c->SamplePose();
      benchmark::DoNotOptimize(c->GetPose()->getSyncedPoseLocalSpace());
    }
  }
  // Counts characters, not frames, so the items per second of the two benchmarks can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AnimCtrlFrame)->Unit(benchmark::kMicrosecond);

// The same keys, blended by hand: three clips sampled between two frames and summed
// with normalised weights per bone.
void BM_PlainBlendFrame(benchmark::State& state) {
  Scene scene;
  const hkaAnimation* anims[3] = {&scene.clips[0]->container->m_animations[0], &scene.clips[1]->container->m_animations[0],
                                  &scene.clips[2]->container->m_animations[0]};
  std::vector<hkQsTransform> out(kBones);
  float time = 0.0f;
  for (auto _ : state) {
    for (int c = 0; c < kCharacters; ++c) {
      // The clock moves once per character, not once per frame, so neighbouring characters read
      // different keys. fmod keeps it below 1.
      time = std::fmod(time + kStep, 1.0f);
      for (int b = 0; b < kBones; ++b) {
        float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 0}, s[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          const hkaAnimation& a = *anims[k];
          // Turns the time into a fractional frame: with 31 frames over a duration of 1, time 0.55
          // gives 16.5, so frame 16 and u = 0.5. Frame f + 1 exists only while time stays below
          // the duration, so a clip must last at least 1.
          const float at = time / a.m_duration * static_cast<float>(a.m_numFrames - 1);
          const int f = static_cast<int>(at);
          const float u = at - static_cast<float>(f);
          // Keys lie frame after frame, with all tracks of a frame together: with 60 tracks, bone
          // 5 of frame 2 is element 125.
          const hkQsTransform& x = a.m_transforms[f * a.m_numberOfTransformTracks + b];
          const hkQsTransform& y = a.m_transforms[(f + 1) * a.m_numberOfTransformTracks + b];
          // The weights 0.4, 0.2 and 0.4 add up to 1, so the sums need no division afterwards.
          const float w = k == 1 ? 0.2f : 0.4f;
          t[0] += w * (x.m_translation.x + (y.m_translation.x - x.m_translation.x) * u);
          t[1] += w * (x.m_translation.y + (y.m_translation.y - x.m_translation.y) * u);
          t[2] += w * (x.m_translation.z + (y.m_translation.z - x.m_translation.z) * u);
          q[0] += w * (x.m_rotation.m_vec.x + (y.m_rotation.m_vec.x - x.m_rotation.m_vec.x) * u);
          q[1] += w * (x.m_rotation.m_vec.y + (y.m_rotation.m_vec.y - x.m_rotation.m_vec.y) * u);
          q[2] += w * (x.m_rotation.m_vec.z + (y.m_rotation.m_vec.z - x.m_rotation.m_vec.z) * u);
          q[3] += w * (x.m_rotation.m_vec.w + (y.m_rotation.m_vec.w - x.m_rotation.m_vec.w) * u);
          // Scale is taken from the earlier key alone, without interpolation.
          s[0] += w * x.m_scale.x, s[1] += w * x.m_scale.y, s[2] += w * x.m_scale.z;
        }
        // A weighted sum of unit quaternions is shorter than 1 unless they agree, so it is divided
        // by its length to be a rotation again.
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        out[static_cast<std::size_t>(b)].m_translation.set(t[0], t[1], t[2]);
        out[static_cast<std::size_t>(b)].m_rotation.m_vec.set(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
        out[static_cast<std::size_t>(b)].m_scale.set(s[0], s[1], s[2]);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainBlendFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
