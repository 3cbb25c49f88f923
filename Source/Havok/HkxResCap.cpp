/*
 * Turns a packfile into a named resource whose objects the animation and physics code can point
 * at, and keeps a debug list of what is loaded. File bytes arrive through two routes, the
 * file-kind receiver and the model binders' collision entries, and both end in the manager's
 * LoadHkx, which has a new capsule load itself. Loading builds the packfile's objects in one block
 * that the capsule owns; nearly everything else it stores is a borrowed pointer or count from that
 * block. The manager has to exist before either route delivers a file, and its debug nodes before
 * a capsule loads, because the capsule looks for its node only then.
 */
#include "Source/Havok/HkxResCap.h"

#include "Source/Res/Model/MdlbndResCap.h"

#include <cstdint>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Res/File/FileKindReceiver.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(HkxResCap, "HkxResCap");
TL_RUNTIME_BASE_CLASS(HkxResCap, ResCap);

namespace {

constexpr const char* kSource = "Source/Havok/HkxResCap.cpp";

// Indexed by group number, so the order has to agree with the values GetGroup returns; entry 0
// titles the parent node.
const tl_wchar* const kGroupLabels[HkxMan::kGroups] = {u"HKX MAN", u"ロウヒット系", u"ハイヒット系", u"キャラ系",
                                                       u"オブジェ系", u"パーツ系", u"その他"};

// The buffer of a packfile without the deferred deletes: its objects go, then the block.
void ReleaseBufferNow(void* buffer) {
  hkPackfileReader::unload(buffer);
  TLDeallocate(buffer);
}

bool IsDigit(tl_wchar c) { return c >= u'0' && c <= u'9'; }
tl_wchar Lower(tl_wchar c) { return c >= u'A' && c <= u'Z' ? static_cast<tl_wchar>(c + 32) : c; }

// The first five characters against a pattern whose '0' stands for any digit.
bool MatchesGroup(const tl_wchar* name, const char* pattern) {
  for (int i = 0; i < 5; ++i) {
    const tl_wchar c = name[i];
    // Ends the match at the terminator, so a name shorter than five characters is never read past
    // its end.
    if (c == 0) return false;
    // Only the name is lowered, so pattern letters must be lower case. "C4100_a" matches "c0000":
    // C becomes c, 4, 1, 0 and 0 are digits, and the rest of the name is not looked at.
    if (pattern[i] == '0' ? !IsDigit(c) : Lower(c) != static_cast<tl_wchar>(pattern[i])) return false;
  }
  return true;
}

// "name[NkB]" (or "unknown" when the item is drawn for its alternate text).
void DrawCapsuleItem(HkxResCap* capsule, DbgMenuDraw& draw, tl_int32 alternate) {
  if (alternate || !capsule->GetName()) {
    draw.PrintLine(u"unknown");
    return;
  }
  // Whole kilobytes, rounded down: a file of 2047 bytes shows as 1kB.
  draw.PrintLineF(u"%ls[%dkB]", capsule->GetName(), static_cast<tl_int32>(capsule->GetFileSize() / 1024));
}

// A group's title: its label, then "][count個][size MB" of its capsules (group 0: all).
tl_int32 GroupTitle(HkxMan* man, DbgMenuCbRecord& record, tl_int32 group) {
  // Only a record of kind 2 that brings a text gets the totals; others are left untouched.
  if (record.kind != 2 || !record.text || !man) return 0;
  TLUT::TLVector<HkxResCap*> capsules;
  const tl_int32 count = man->CountGroup(group, capsules);
  double bytes = 0;
  for (HkxResCap* c : capsules) bytes += c->GetFileSize();
  tl_wchar line[64];
  // Three capsules of together 1572864 bytes append "][3個][1.5MB".
  TLFormatW(line, 63, u"][%d個][%0.1fMB", count, bytes / 1024.0 / 1024.0);
  record.text->append(line);
  return 0;
}

}  // namespace

// ---- capsule

HkxResCap::~HkxResCap() {
  TLDeallocate(unmappedBodyFlags_);
  unmappedBodyFlags_ = nullptr;
  if (buffer_) {
    if (DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance()) {
      // The block's size travels in the pair's second pointer slot as a plain number; it is
      // widened to pointer width first and must not be dereferenced.
      deletes->PushPair(buffer_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(bufferSize_)));
    } else {
      ReleaseBufferNow(buffer_);
    }
    buffer_ = nullptr;
  }
  // The debug item holds a raw pointer to this capsule, so it has to leave the menu before the
  // capsule is gone.
  RemoveDebugItem();
}

void HkxResCap::Load(const void* bytes, tl_uint32 size) {
  // Set before any check, so a file that is refused still counts with its full size in the group
  // totals.
  fileSize_ = size;
  // The reader takes a signed int, hence the upper limit. Input that fails this test skips the
  // parsing but still reaches the debug registration at the end, unlike a refused file, which
  // returns early.
  if (bytes && size > 0 && size <= 0x7FFFFFFF) {
    // The header check only tells; the reader's own checks decide below.
    (void)hkPackfileReader::isHeaderValid(bytes, static_cast<int>(size));
    const char* why = nullptr;
    const int need = hkPackfileReader::getRequiredBufferSize(bytes, static_cast<int>(size), &why);
    if (need <= 0) {
      TLTrace("HkxResCap: %ls is not a packfile the kit can load (%s)", GetName() ? GetName() : u"", why ? why : "");
      return;
    }
    buffer_ = TLAllocate(static_cast<tl_size>(need), 16, ResGetHeap());
    if (!buffer_) {
      TLTrace("HkxResCap: %ls: no memory for a packfile buffer of %d bytes", GetName() ? GetName() : u"", need);
      return;
    }
    bufferSize_ = need;
    hkRootLevelContainer* root =
        hkPackfileReader::loadRootInPlace(bytes, static_cast<int>(size), buffer_, bufferSize_, &why);
    if (!root) {
      TLTrace("HkxResCap: %ls is not a packfile the kit can load (%s)", GetName() ? GetName() : u"", why ? why : "");
      return;
    }
    // Objects are found by class name and come back untyped, so the string and the cast must name
    // the same type. A missing container just leaves the related fields null and the counts 0.
    if (const auto* animation =
            static_cast<const hkaAnimationContainer*>(root->findObjectByType("hkaAnimationContainer"))) {
      if (animation->m_numSkeletons > 0) {
        skeletons_ = animation->m_skeletons;
        skeletonCount_ = animation->m_numSkeletons;
        // The first skeleton's bones below the root keep their translations; the root not.
        hkaSkeleton& first = const_cast<hkaSkeleton&>(skeletons_[0]);
        hkaBone* bones = const_cast<hkaBone*>(first.m_bones);
        for (int i = 0; bones && i < first.m_numBones; ++i) {
          // The test is on the parent's index, so bones directly under bone 0 are not locked here:
          // with parents -1, 0, 1 only bone 2 is.
          if (first.m_parentIndices[i] > 0) bones[i].m_lockTranslation = true;
        }
        if (bones && first.m_numBones > 0) bones[0].m_lockTranslation = false;
        // Stays 0 when the file has a single skeleton.
        if (skeletonCount_ >= 2) secondSkeletonBoneCount_ = skeletons_[1].m_numBones;
      }
      if (animation->m_numAnimations > 0) {
        animations_ = animation->m_animations;
        animationCount_ = animation->m_numAnimations;
      }
      if (animation->m_numBindings > 0) {
        bindings_ = animation->m_bindings;
        bindingCount_ = animation->m_numBindings;
      }
    }
    physicsData_ = static_cast<hkpPhysicsData*>(root->findObjectByType("hkpPhysicsData"));
    ragdoll_ = static_cast<const hkaRagdollInstance*>(root->findObjectByType("hkaRagdollInstance"));
    if (ragdoll_) {
      // Walks all mappers by passing the last one found back in. A mapper's direction can only be
      // told by comparing its A side with the ragdoll's skeleton, so without a ragdoll none are
      // kept. If several share a direction, the last one wins.
      for (const void* m = root->findObjectByType("hkaSkeletonMapper"); m;
           m = root->findObjectByType("hkaSkeletonMapper", m)) {
        const auto* mapper = static_cast<const hkaSkeletonMapper*>(m);
        if (mapper->m_mapping.m_skeletonA == ragdoll_->m_skeleton) {
          ragdollToAnim_ = mapper;
        } else {
          animToRagdoll_ = mapper;
        }
      }
      FlagUnmappedBodies();
    }
    scene_ = static_cast<const hkxScene*>(root->findObjectByType("hkxScene"));
    if (scene_) ReportScene(*scene_);
  }
  HkxMan* man = HkxMan::GetInstance();
  // The node is null without a manager or without a debug root, and the capsule then simply has no
  // item.
  if (DbgMenuItemNode* node = man ? man->GetGroupNode(GetName()) : nullptr) {
    SetDebugEntry(
        DbgMenuAddOwned(node, new DbgMenuEzCbItem<HkxResCap, tl_int32>(this, nullptr, &DrawCapsuleItem, 0)));
  }
}

// Tests every ragdoll bone against the ragdoll-to-animation mapper, whose A side is the ragdoll's
// skeleton. A bone counts as mapped if a simple mapping names it or a chain runs through it; the
// body of any other bone is flagged.
void HkxResCap::FlagUnmappedBodies() {
  if (!ragdollToAnim_ || !ragdoll_->m_skeleton) return;
  const hkaSkeletonMapperData& map = ragdollToAnim_->m_mapping;
  const hkaSkeleton* skeleton = map.m_skeletonA;
  const hkaSkeleton* ragdollSkeleton = ragdoll_->m_skeleton;
  for (int i = 0; skeleton && i < skeleton->m_numBones; ++i) {
    bool mapped = false;
    for (int s = 0; !mapped && s < map.m_numSimpleMappings; ++s) mapped = map.m_simpleMappings[s].m_boneA == i;
    for (int c = 0; !mapped && c < map.m_numChainMappings; ++c) {
      const hkaSkeletonMapperData::ChainMapping& chain = map.m_chainMappings[c];
      // From the chain's end toward the root, through the start bone or bone 0.
      for (int j = chain.m_endBoneA; j >= 0 && j < ragdollSkeleton->m_numBones;) {
        if (j == i) {
          mapped = true;
          break;
        }
        if (j == chain.m_startBoneA || j == 0) break;
        j = ragdollSkeleton->m_parentIndices[j];
      }
    }
    if (mapped) continue;
    const int body = ragdoll_->getRigidBodyIndexOfBone(i);
    // Not every bone needs a body; those without a valid index have nothing to flag.
    if (body < 0 || body >= ragdoll_->m_numRigidBodies) continue;
    // Allocated at the first unmapped body, so a null array normally means that there are none. It
    // is indexed by body, not by bone, and cleared because only the unmapped entries are written.
    if (!unmappedBodyFlags_) {
      unmappedBodyFlags_ = static_cast<tl_uint8*>(
          TLAllocate(static_cast<tl_size>(ragdoll_->m_numRigidBodies), 1, ResGetHeap()));
      if (!unmappedBodyFlags_) return;
      for (int b = 0; b < ragdoll_->m_numRigidBodies; ++b) unmappedBodyFlags_[b] = 0;
    }
    unmappedBodyFlags_[body] = 1;
  }
}

void HkxResCap::ReportScene(const hkxScene& scene) const {
  // Reported as errors; the file still loads.
  const struct {
    int count;
    const char* text;
  } findings[] = {
      {scene.m_numCameras, "<#REPORT[user=gd]>HKXファイルに不要なカメラデータが含まれます"},
      {scene.m_numLights, "<#REPORT[user=gd]>HKXファイルに不要なライトデータが含まれます"},
      {scene.m_numMeshes, "<#REPORT[user=gd]>HKXファイルに不要なメッシュデータが含まれます"},
      {scene.m_numMaterials, "<#REPORT[user=gd]>HKXファイルに不要なマテリアルデータが含まれます"},
      {scene.m_numSkinBindings, "<#REPORT[user=gd]>HKXファイルに不要なスキンデータが含まれます"},
      {scene.m_numInplaceTextures, "<#REPORT[user=gd]>HKXファイルに不要なテクスチャデータが含まれます"},
      {scene.m_numExternalTextures, "<#REPORT[user=gd]>HKXファイルに不要なテクスチャデータが含まれます"},
  };
  for (const auto& f : findings) {
    // Both texture counts share one text, so a file with both kinds reports it twice.
    if (f.count > 0) TLTrace("%s(%d): %s (%ls)", kSource, __LINE__, f.text, GetName() ? GetName() : u"");
  }
}

tl_int32 HkxResCap::GetRigidBodyCount() const {
  // Further physics systems in the file are not counted.
  if (!physicsData_ || physicsData_->getPhysicsSystems().isEmpty()) return 0;
  return physicsData_->getPhysicsSystems()[0]->getRigidBodies().getSize();
}

void HkxResCap::RemoveDebugItem() {
  // Clearing the entry makes a second call do nothing.
  if (DbgMenuItem* item = GetDebugEntry()) {
    if (DbgMenuNode* parent = item->GetParent()) parent->RemoveChild(item);
    SetDebugEntry(nullptr);
  }
}

// ---- manager

namespace {

HkxResCap* ReceiveHkx(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  HkxMan* man = HkxMan::GetInstance();
  return man ? man->LoadHkx(name, bytes, size) : nullptr;
}

void ReleaseReceivedHkx(HkxResCap* capsule) {
  if (HkxMan* man = HkxMan::GetInstance()) man->ReleaseHkx(capsule);
}

// The model binders' collision entries.
const MdlbndCollisions g_binderCollisions{
    [](const tl_wchar* name, const void* bytes, tl_uint32 size) -> ResCap* {
      HkxMan* man = HkxMan::GetInstance();
      return man ? man->LoadHkx(name, bytes, size) : nullptr;
    },
    [](ResCap* capsule) { ReleaseReceivedHkx(static_cast<HkxResCap*>(capsule)); }};

}  // namespace

// A repeated call changes nothing: a debug root passed once the manager exists gets no nodes.
bool HkxMan::Create(DbgMenuNode* debugRoot) {
  if (GetInstance()) return true;
  if (!CreateInstance(kBuckets)) return false;
  GetInstance()->BuildDebugNodes(debugRoot);
  FileKindReceiver<HkxResCap>::Install(&ReceiveHkx, &ReleaseReceivedHkx);
  SetMdlbndCollisions(&g_binderCollisions);
  return true;
}

void HkxMan::Destroy() {
  if (!GetInstance()) return;
  // Both routes are closed before the instance goes, so no new file is directed to a manager being
  // deleted.
  SetMdlbndCollisions(nullptr);
  FileKindReceiver<HkxResCap>::Remove();
  DestroyInstance();
}

HkxMan::~HkxMan() {
  // The other group nodes hang under node 0, so only that one is deleted here and the remaining
  // pointers are just cleared.
  if (nodes_[0]) DbgMenuDeleteEntry(nodes_[0]);
  for (DbgMenuItemNode*& node : nodes_) node = nullptr;
}

void HkxMan::BuildDebugNodes(DbgMenuNode* root) {
  if (!root) return;
  typedef DbgMenuEzCbExStaticLabelNode<HkxMan, tl_int32> GroupNode;
  nodes_[0] = DbgMenuAddOwned(root, new GroupNode(kGroupLabels[0], this, &GroupTitle, 0));
  if (!nodes_[0]) return;
  // The group number is handed to GroupTitle as its argument, so each node totals its own group.
  for (tl_int32 g = 1; g < kGroups; ++g) nodes_[g] = DbgMenuAddOwned(nodes_[0], new GroupNode(kGroupLabels[g], this, &GroupTitle, g));
}

HkxResCap* HkxMan::LoadHkx(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](HkxResCap* c) { c->Load(bytes, size); });
}

void HkxMan::ReleaseHkx(HkxResCap* capsule) {
  if (capsule) ReleaseCap(capsule);
}

// The first letters differ, so at most one pattern fits: "h1234" gives 2, "m1234" and "l12" give
// 6.
tl_int32 HkxMan::GetGroup(const tl_wchar* name) {
  if (!name) return 6;
  if (MatchesGroup(name, "l0000")) return 1;
  if (MatchesGroup(name, "h0000")) return 2;
  if (MatchesGroup(name, "c0000")) return 3;
  if (MatchesGroup(name, "o0000")) return 4;
  return 6;
}

// Needs no range check, as GetGroup only returns 1 to 4 or 6.
DbgMenuItemNode* HkxMan::GetGroupNode(const tl_wchar* name) const { return nodes_[GetGroup(name)]; }

// The list is not cleared first, so the answer counts only what this call appended. Capsules
// without a name fall in group 6.
tl_int32 HkxMan::CountGroup(tl_int32 group, TLUT::TLVector<HkxResCap*>& out) const {
  tl_int32 added = 0;
  table_.ForEach([&](ResCap* c) {
    auto* capsule = static_cast<HkxResCap*>(c);
    if (group != 0 && GetGroup(capsule->GetName()) != group) return;
    out.push_back(capsule);
    ++added;
  });
  return added;
}

}  // namespace NS_ZARN

namespace NS_ZARN {
namespace {

bool HkxManExistsNow() { return HkxMan::GetInstance() != nullptr; }

// Linking the physics data resources puts their manager into the resource start-up.
[[maybe_unused]] const bool g_hkxManHooked =
    (FileKindReceiver<HkxResCap>::InstallManager(&HkxMan::Create, &HkxMan::Destroy, &HkxManExistsNow), true);

}  // namespace
}  // namespace NS_ZARN
