/*
 * Turns a bundle into a tree of read-only records: the scene owns its time-act data and an array
 * of cuts, and each cut owns a camera track and an array of packfile records. Parse first sorts
 * the members into groups by folder, then loads the scene level, and last builds the cuts, since
 * each cut looks up its animation in the time-act data. The arrays are raw allocations filled by
 * placement new, so the counts must equal the number of constructed elements for the destructors
 * to work.
 */
#include "Source/Cutscene/RemoScnDat.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkPackfileReader.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/Anim/TaeDat.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Res/Model/ResBinderEntry.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

namespace {

// Cut numbers run from 0 to 9999, so -1 cannot collide with one as a key in the group map.
constexpr tl_int32 kSceneLevel = -1;

// The cut number of a member's directory part, or -1 for the scene level: "\cut", four
// decimal digits and "\" at its start ("cut" case-sensitive).
tl_int32 CutNumberOf(const std::u16string& dir) {
  // The size test comes first because index 8 is read: the shortest folder that passes,
  // "\cut0120\", has nine characters.
  if (dir.size() <= 8 || dir[0] != u'\\' || dir[1] != u'c' || dir[2] != u'u' || dir[3] != u't' || dir[8] != u'\\')
    return kSceneLevel;
  // For "\cut0120\" n goes 0, 1, 12, 120. A non-digit sends the member to the scene level, not to
  // an error.
  tl_int32 n = 0;
  for (int i = 4; i < 8; ++i) {
    if (dir[i] < u'0' || dir[i] > u'9') return kSceneLevel;
    n = n * 10 + (dir[i] - u'0');
  }
  return n;
}

// A-Z folded, "\" read as "/".
std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c == u'\\') c = u'/';
  }
  return text;
}

// The member still points into the caller's bundle, so a group is usable only while those bytes
// exist.
struct GroupMember {
  RemoMember member;
  std::u16string extension;  // folded
};

}  // namespace

// ---- RemohkxDat

RemohkxDat::~RemohkxDat() {
  // This has to run before the buffer is freed, because the binding and its animation live in that
  // buffer.
  if (binding_) FlushAnimChunks(binding_->m_animation);
  skeleton_ = nullptr;
  binding_ = nullptr;
  if (buffer_) TLDeallocate(buffer_);
  buffer_ = nullptr;
}

void RemohkxDat::Load(const RemoMember& member) {
  // The reader takes the size as an int, so anything above 0x7FFFFFFF is turned away before the
  // casts below.
  if (!member.bytes || !member.size || member.size > 0x7FFFFFFF) return;
  const char* why = nullptr;
  // Loading takes two passes: the first asks how large the buffer must be, the second builds the
  // container in it. The fields are set only after both succeed, so a refused file leaves the
  // record empty.
  const int need = hkPackfileReader::getRequiredBufferSize(member.bytes, static_cast<int>(member.size), &why);
  if (need <= 0) {
    TLTrace("RemohkxDat: the packfile is refused: %s", why ? why : "empty");
    return;
  }
  void* buffer = TLAllocate(static_cast<tl_size>(need), 16, TLGetDefaultHeap());
  if (!buffer) return;
  const hkaAnimationContainer* container =
      hkPackfileReader::loadInPlace(member.bytes, static_cast<int>(member.size), buffer, need, &why);
  if (!container) {
    TLTrace("RemohkxDat: the packfile is refused: %s", why ? why : "unreadable");
    TLDeallocate(buffer);
    return;
  }
  buffer_ = buffer;
  bufferSize_ = static_cast<tl_uint32>(need);
  if (container->m_numSkeletons > 0 && container->m_skeletons) {
    skeleton_ = &container->m_skeletons[0];
    SetSkeletonTranslationLocks(skeleton_);
  }
  if (container->m_numBindings > 0 && container->m_bindings) binding_ = &container->m_bindings[0];
}

// ---- RemoCutDat

RemoCutDat::~RemoCutDat() {
  // The records were built by placement new in one block, so each destructor is called by hand
  // before the block is freed.
  for (tl_int32 i = 0; i < hkxCount_; ++i) hkx_[i].~RemohkxDat();
  if (hkx_) TLDeallocate(hkx_);
  hkx_ = nullptr;
  hkxCount_ = 0;
  TLDelete(camera_);
  camera_ = nullptr;
}

void RemoCutDat::Load(tl_int32 cutNo, TaeAnimation animation, const RemoMember* cameras, tl_int32 cameraCount,
                      const RemoMember* skeletons, tl_int32 skeletonCount) {
  cutNo_ = cutNo;
  animation_ = animation;
  if (cameraCount > 0) {
    camera_ = new (16, TLGetDefaultHeap()) SibcamDat();
    if (camera_) camera_->Load(cameras[0].bytes, cameras[0].size);
  }
  if (skeletonCount > 0) {
    hkx_ = static_cast<RemohkxDat*>(
        TLAllocate(sizeof(RemohkxDat) * static_cast<tl_size>(skeletonCount), alignof(RemohkxDat), TLGetDefaultHeap()));
    if (!hkx_) return;
    for (tl_int32 i = 0; i < skeletonCount; ++i) {
      new (&hkx_[i]) RemohkxDat();
      // Counted before loading, so the destructor reaches this record whatever Load does. A
      // packfile that fails to load keeps its place as an empty record, and the indices still
      // follow the member order.
      ++hkxCount_;
      hkx_[i].Load(skeletons[i]);
    }
  }
}

const RemohkxDat* RemoCutDat::GetHkx(tl_int32 index) const {
  return index >= 0 && index < hkxCount_ ? &hkx_[index] : nullptr;
}

// ---- RemoScnDat

RemoScnDat::RemoScnDat(const void* bytes, tl_uint32 size, const tl_wchar* name) : name_(name) {
  if (!bytes || !size) return;
  Parse(bytes, size);
}

RemoScnDat::~RemoScnDat() {
  // The cuts hold animations found in the time-act data, so they are destroyed before it is freed.
  for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i].~RemoCutDat();
  if (cuts_) TLDeallocate(cuts_);
  cuts_ = nullptr;
  cutCount_ = 0;
  FreeTimeAct();
}

// The TimeActDat was built on the buffer, so it goes first.
void RemoScnDat::FreeTimeAct() {
  TLDelete(timeAct_);
  timeAct_ = nullptr;
  if (timeActBuffer_) TLDeallocate(timeActBuffer_);
  timeActBuffer_ = nullptr;
}

// Freeing the previous data first is what makes the last "tae" member win. The bytes are copied
// into a 16-byte aligned buffer owned by the scene; a size of 0 still allocates one byte, so null
// means only a failed allocation.
void RemoScnDat::SetTimeAct(const RemoMember& member) {
  FreeTimeAct();
  timeActBuffer_ = static_cast<tl_uint8*>(TLAllocate(member.size ? member.size : 1, 16, TLGetDefaultHeap()));
  if (!timeActBuffer_) return;
  if (member.size) std::memcpy(timeActBuffer_, member.bytes, member.size);
  timeAct_ = new (TLGetDefaultHeap()) TimeActDat(timeActBuffer_, member.size);
}

const RemoCutDat* RemoScnDat::GetCut(tl_int32 index) const {
  return index >= 0 && index < cutCount_ ? &cuts_[index] : nullptr;
}

void RemoScnDat::Parse(const void* bytes, tl_uint32 size) {
  TLIO::TLBinder3Archive archive;
  if (!ResOpenBinder(archive, bytes, size, name_)) return;
  std::map<tl_int32, std::vector<GroupMember>> groups;
  for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
    TLIO::TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) < 0) continue;
    const ResBinderData data = ResGetEntryData(bytes, size, entry);
    // A member without usable bytes is dropped before grouping, so a cut folder holding nothing
    // else yields no cut at all.
    if (!data) {
      TLTrace("RemoScnDat: %ls: member %u is skipped", name_ ? name_ : u"", i);
      continue;
    }
    const std::u16string path = ResGetEntryPath(archive, entry);
    const ZarnPathSplit split = ZarnSplitPath(path.c_str());
    const std::u16string dir = path.substr(0, split.componentStart);
    // The extension is all the text after split.firstDot. Without a dot it is empty, and the
    // member matches none of the kinds below, though it still brings its group into being.
    const std::u16string extension =
        split.firstDot < split.length ? path.substr(split.firstDot + 1) : std::u16string();
    groups[CutNumberOf(dir)].push_back(GroupMember{RemoMember{data.bytes, data.size}, Folded(extension)});
  }
  // The scene level: its time-act data, the last "tae" read winning.
  if (auto scene = groups.find(kSceneLevel); scene != groups.end()) {
    for (const GroupMember& m : scene->second)
      if (m.extension == u"tae") SetTimeAct(m.member);
    // With the scene level gone, groups.size() is exactly the number of cuts to allocate.
    groups.erase(scene);
  }
  if (groups.empty()) return;
  cuts_ = static_cast<RemoCutDat*>(
      TLAllocate(sizeof(RemoCutDat) * groups.size(), alignof(RemoCutDat), TLGetDefaultHeap()));
  if (!cuts_) return;
  // The map is ordered by key, which gives the ascending cut numbers GetCut promises. With folders
  // 0030 and 0010, index 0 is cut 10 and index 1 is cut 30.
  for (const auto& [cutNo, members] : groups) {
    std::vector<RemoMember> cameras, skeletons;
    for (const GroupMember& m : members) {
      if (m.extension == u"sibcam" && cameras.empty()) cameras.push_back(m.member);
      if (m.extension == u"hkx") skeletons.push_back(m.member);
    }
    // Without loaded time-act data the cut gets a default animation and is still created.
    const TaeAnimation animation =
        timeAct_ && timeAct_->IsLoaded() ? timeAct_->FindAnimation(cutNo) : TaeAnimation();
    RemoCutDat* cut = new (&cuts_[cutCount_++]) RemoCutDat();
    cut->Load(cutNo, animation, cameras.data(), static_cast<tl_int32>(cameras.size()), skeletons.data(),
              static_cast<tl_int32>(skeletons.size()));
  }
}

}  // namespace NS_ZARN
