/*
 * Turns the bytes of one animation binder into a skeleton, time-act data and a list of entries
 * sorted by animation id. Load joins the files of the loaded sets with the time-act records.
 * ResolveCopies then gives copying entries the binding and values of the entry they end at, and
 * links them to it when it is a reference. BindSharedMotions and ReleaseSharedMotions follow those
 * links, so a motion bound later reaches the copies too. Bindings are borrowed and must still be
 * alive when Clear flushes their cached chunks.
 */
#include "Source/Anim/HvkAnim.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkPackfileReader.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {

std::atomic<hkaChunkCache*> g_chunkCache{nullptr};

bool EqualsNoCase(const std::u16string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// The entry's name as UTF-16 (narrow names are taken byte for byte), or empty.
std::u16string EntryName(const TLIO::TLBinder3Archive& archive, const TLIO::TLBinder3Entry& entry) {
  std::u16string out;
  if (!entry.HasNames() || !entry.GetNameOffset()) return out;
  if (archive.GetNameEncoding() == 1) {
    for (const tl_wchar* p = entry.GetWideName(); *p; ++p) out.push_back(*p);
  } else {
    for (const char* p = entry.GetName(); *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  }
  return out;
}

// The resource name of a path: without folder and extension.
std::u16string ResourceName(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string base = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // The first dot of the base name counts, so several extensions go at once: dir\c0000.anibnd.tmp
  // gives c0000.
  const std::size_t dot = base.find(u'.');
  if (dot != std::u16string::npos) base.resize(dot);
  return base;
}

bool StartsWith(const std::u16string& s, const char16_t* prefix) { return s.rfind(prefix, 0) == 0; }

const hkaAnimationBinding* FirstBinding(const hkaAnimationContainer* c) {
  return c && c->m_numBindings > 0 ? &c->m_bindings[0] : nullptr;
}

}  // namespace

void SetAnimChunkCache(hkaChunkCache* cache) { g_chunkCache.store(cache); }
hkaChunkCache* GetAnimChunkCache() { return g_chunkCache.load(); }

// ---- AnimEntry

void AnimEntry::ReadTaeValues() {
  interpolateTime = 0.0f;
  skipTime = 0.0f;
  skipByte = 0;
  if (!tae) return;
  const TaeImage& image = *tae.GetImage();
  for (tl_uint32 e = 0; e < tae.GetEventCount(); ++e) {
    const tl_uint32 event = tae.GetEvent(e);
    const tl_int32 type = image.GetEventType(event);
    const tl_float32 end = image.GetEventEnd(event);
    // Later events overwrite earlier ones: type-16 ends of 0.2, 0.5 and 0.0 leave 0.5.
    if (type == 16 && end != 0.0f) interpolateTime = end;
    const tl_uint32 params = image.GetEventParams(event);
    if (type == 301 && end != 0.0f && params && params < image.GetSize()) {
      skipTime = end;
      skipByte = image.U8(params);
    }
  }
}

// ---- HvkAnim

HvkAnim::~HvkAnim() {
  DbgMenuRemoveOwned(debugNode_);
  Clear();
}

void FlushAnimChunks(const hkaAnimation* a) {
  hkaChunkCache* cache = GetAnimChunkCache();
  if (!cache || !a || (a->m_type != 2 && a->m_type != 3)) return;
  for (int block = 0; block < a->m_numBlocks; ++block) cache->flushKey(a->getChunkKey(block));
}

void SetSkeletonTranslationLocks(const hkaSkeleton* skeleton) {
  if (!skeleton || !skeleton->m_bones || !skeleton->m_parentIndices) return;
  // The bones lie in the caller's load buffer, which is writable.
  hkaBone* bones = const_cast<hkaBone*>(skeleton->m_bones);
  for (int i = 0; i < skeleton->m_numBones; ++i)
    if (skeleton->m_parentIndices[i] > 0) bones[i].m_lockTranslation = true;
  if (skeleton->m_numBones > 0) bones[0].m_lockTranslation = false;
}

void HvkAnim::FlushEntry(const AnimEntry& entry) const { FlushAnimChunks(entry.binding ? entry.binding->m_animation : nullptr); }

// The order matters: the flush reads chunk keys through the entry's binding, so it comes before
// the entry is deleted, and the time-act data goes after the entries whose records refer to it.
// Load also starts here, so a reload does not mix two binders.
void HvkAnim::Clear() {
  for (AnimEntry* e : entries_) {
    FlushEntry(*e);
    delete e;
  }
  entries_.clear();
  skeleton_ = nullptr;
  std::free(skeletonBuffer_);
  skeletonBuffer_ = nullptr;
  skeletonBufferSize_ = 0;
  delete tae_;
  tae_ = nullptr;
}

// Only an unreadable binder makes this fail. When the skeleton is absent or refused, GetSkeleton
// answers null and the entries are still built, so callers must test for it.
bool HvkAnim::Load(const void* binder, tl_uint32 size, const AnimSet& ownSet, const std::u16string& name,
                   const AnimSetLookup* lookup) {
  Clear();
  name_ = name;
  TLIO::TLBinder3Archive archive;
  if (!binder || archive.Attach(const_cast<void*>(binder), size, false, nullptr, nullptr) < 0) {
    TLTrace("[HvkAnim] the animation binder is not readable");
    return false;
  }
  const tl_uint32 count = archive.GetEntryCount();
  TLIO::TLBinder3Entry last;
  const bool extended = count > 0 && archive.GetEntry(count - 1, &last) >= 0 && last.GetId() == kExtendedMark;

  // Time-act data.
  tae_ = new TaeDat(binder, size);
  // The patches write into the copies held by tae_, not into the binder, and must come before
  // ReadTaeValues takes values from those events.
  if (EqualsNoCase(name, "c0000")) tae_->ApplyPlayerPatches();

  // Skeleton.
  TLIO::TLBinder3Entry entry;
  const tl_uint8* bytes = static_cast<const tl_uint8*>(binder);
  if (archive.FindEntryById(extended ? 4000000u : 1000000u, &entry) >= 0) {
    const tl_uint64 offset = entry.GetDataOffset64(), stored = entry.GetStoredSize();
    // Checking offset first keeps size - offset from wrapping: with size 1000, offset 900 and
    // stored 200, 200 exceeds the 100 left and the entry is refused. The last limit makes the size
    // fit the reader's int.
    if (!entry.IsCompressed() && offset <= size && stored <= size - offset && stored <= 0x7FFFFFFF) {
      const char* why = nullptr;
      const int need = hkPackfileReader::getRequiredBufferSize(bytes + offset, static_cast<int>(stored), &why);
      if (need > 0) {
        skeletonBuffer_ = std::aligned_alloc(16, static_cast<std::size_t>(need));
        const hkaAnimationContainer* c =
            skeletonBuffer_ ? hkPackfileReader::loadInPlace(bytes + offset, static_cast<int>(stored), skeletonBuffer_, need)
                            : nullptr;
        if (c) {
          skeletonBufferSize_ = need;
          // The skeleton lies inside skeletonBuffer_, which therefore stays allocated until Clear.
          skeleton_ = c->m_numSkeletons > 0 ? &c->m_skeletons[0] : nullptr;
        } else {
          std::free(skeletonBuffer_);
          skeletonBuffer_ = nullptr;
        }
      } else {
        TLTrace("[HvkAnim] skeleton file refused: %s", why ? why : "empty");
      }
    } else {
      TLTrace("[HvkAnim] skeleton entry outside the binder");
    }
  }

  // Animation sets: our own, then those of the shared packages that are loaded.
  std::vector<const AnimSet*> sets = {&ownSet};
  const tl_uint32 base = extended ? 6000000u : 4000000u;
  for (tl_uint32 id = base; lookup && id < base + 100; ++id) {
    if (archive.FindEntryById(id, &entry) < 0) continue;
    const std::u16string shared = ResourceName(EntryName(archive, entry));
    if (shared.empty()) continue;
    if (id == base && (StartsWith(shared, u"div_data") || StartsWith(shared, u"delay_"))) continue;
    // Shared sets come after our own, which keeps index 0 and so is asked first when several hold
    // the same id. A set that is not loaded is passed over.
    if (const AnimSet* set = lookup->FindLoadedSet(shared)) sets.push_back(set);
  }

  // Ids of every set and of the time-act data, ascending. The sets' files by id, in set
  // order within an id, so that the first of a lookup is the first file a walk of the sets
  // would meet.
  std::vector<tl_int32> ids;
  struct FileById {
    tl_int32 id;
    std::size_t set;
    const AnimFile* file;
  };
  std::vector<FileById> files;
  for (std::size_t n = 0; n < sets.size(); ++n) {
    for (const AnimFile& file : sets[n]->files) {
      // Repeats are kept: an id held by two sets yields two entries, both bound through the same
      // lookup, and FindEntry returns the first.
      ids.push_back(file.id);
      files.push_back(FileById{file.id, n, &file});
    }
  }
  std::stable_sort(files.begin(), files.end(), [](const FileById& a, const FileById& b) { return a.id < b.id; });
  std::vector<tl_int32> listed;
  tae_->CollectAnimationIds(listed);  // sorted, without repeats
  std::vector<tl_int32> fromSets = ids;
  std::sort(fromSets.begin(), fromSets.end());
  for (tl_int32 id : listed)
    if (!std::binary_search(fromSets.begin(), fromSets.end(), id)) ids.push_back(id);
  std::stable_sort(ids.begin(), ids.end());

  entries_.reserve(ids.size());
  for (tl_int32 id : ids) {
    AnimEntry* e = new AnimEntry;
    e->id = id;
    // Id 120345 is animation 345 of slot 12; if that is missing, slot 0 is asked for the whole id.
    e->tae = tae_->GetAnimation(static_cast<tl_uint32>(id / 10000), id % 10000);
    if (!e->tae) e->tae = tae_->GetAnimation(0, id);
    tl_int32 source = id;
    if (e->tae) {
      // A source id of 0 or more redirects only the file lookup: entry 3000 with source 3100 keeps
      // its id and record but binds file 3100.
      if (e->tae.GetSourceId() >= 0) source = e->tae.GetSourceId();
      if (e->tae.GetReferenceFlag()) e->flags |= AnimEntry::kReference;
    }
    // The first file of the source id in each set, set by set, until one has a binding.
    auto file = std::lower_bound(files.begin(), files.end(), source,
                                 [](const FileById& f, tl_int32 id) { return f.id < id; });
    for (std::size_t lastSet = sets.size(); file != files.end() && file->id == source && !e->binding; ++file) {
      // A second file of the same id in one set is ignored even when the first had no binding; the
      // search moves on to the next set.
      if (file->set == lastSet) continue;
      lastSet = file->set;
      e->binding = FirstBinding(file->file->container);
    }
    e->ReadTaeValues();
    entries_.push_back(e);
  }
  return true;
}

AnimEntry* HvkAnim::FindEntry(tl_int32 id) const {
  for (AnimEntry* e : entries_)
    if (e->id == id) return e;
  return nullptr;
}

tl_int32 HvkAnim::IndexOfAnim(tl_int32 id) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->id == id) return static_cast<tl_int32>(i);
  return -1;
}

tl_int32 HvkAnim::AnimIdAt(tl_int32 index) const {
  const AnimEntry* e = GetEntry(index);
  return e ? e->id : -1;
}

AnimEntry* HvkAnim::GetEntry(tl_int32 index) const {
  return index >= 0 && static_cast<std::size_t>(index) < entries_.size() ? entries_[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

void HvkAnim::ResolveCopies() {
  for (AnimEntry* e : entries_) {
    if (e->tae.GetInfoKind() != 1) continue;
    tl_int32 id = e->tae.GetCopiedId();
    // If A copies B and B copies C, the first step moves id from B to C and the second stops
    // there. The limit ends the walk when copies form a ring.
    for (tl_uint32 step = 0; step < kMaxCopySteps; ++step) {
      const AnimEntry* at = FindEntry(id);
      if (!at || at->tae.GetInfoKind() != 1) break;
      id = at->tae.GetCopiedId();
    }
    AnimEntry* final = FindEntry(id);
    if (!final || final == e) continue;
    e->binding = final->binding;
    if (final->IsReference()) {
      e->flags |= AnimEntry::kCopy;
      bool linked = false;
      // Linking an entry twice would make its next pointer lead back into the same chain, and
      // later walks would not end. A repeated ResolveCopies must therefore find it already linked.
      for (AnimEntry* c = final->chain; c; c = c->next) linked = linked || c == e;
      if (!linked) {
        e->next = final->chain;
        final->chain = e;
      }
    }
    // The copy keeps values of its own and takes the rest from the copied entry.
    if (e->interpolateTime == 0.0f) e->interpolateTime = final->interpolateTime;
    // Time and byte come from one event, so they are taken over together.
    if (e->skipTime == 0.0f) {
      e->skipTime = final->skipTime;
      e->skipByte = final->skipByte;
    }
    e->copiedId = id;
  }
}

void HvkAnim::ReleaseSharedMotions(const SharedMotionRequest* requests, tl_int32 count) {
  for (tl_int32 i = 0; requests && i < count; ++i) {
    AnimEntry* e = FindEntry(requests[i].animId);
    if (!e || !e->IsReference()) continue;
    // Only the pointers are cleared; the motion itself is not freed and its cached chunks are not
    // flushed here.
    e->binding = nullptr;
    for (AnimEntry* c = e->chain; c; c = c->next) c->binding = nullptr;
  }
}

void HvkAnim::BindSharedMotions(const SharedMotionRequest* requests, tl_int32 count) {
  for (tl_int32 i = 0; requests && i < count; ++i) {
    AnimEntry* e = FindEntry(requests[i].animId);
    // The first motion stays: a bound entry ignores further requests until ReleaseSharedMotions
    // clears it.
    if (!e || !e->IsReference() || e->binding) continue;
    e->binding = requests[i].motion;
    for (AnimEntry* c = e->chain; c; c = c->next) c->binding = requests[i].motion;
  }
}

void HvkAnim::ClearInterpolateTimes() {
  for (AnimEntry* e : entries_) e->interpolateTime = 0.0f;
}

void HvkAnim::ReloadTaeValues() {
  // A copy falls back to its own record's values here; those it inherited return when
  // ResolveCopies runs again.
  for (AnimEntry* e : entries_) e->ReadTaeValues();
}

void HvkAnim::FlushChunkCache() {
  for (const AnimEntry* e : entries_) FlushEntry(*e);
}

}  // namespace NS_ZARN
