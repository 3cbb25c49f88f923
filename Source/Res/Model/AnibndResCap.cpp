/*
 * Loads animation binders, unpacks each animation into a buffer of its own and joins binders that
 * share animations. A binder with neither a parent nor the divided-data tag builds a package; the
 * others only hold animations, which are bound into the package of a binder that lists them. The
 * binders may load in either order: each one looks for its partners when it loads, and a link's
 * state records whether the binding is done. Destruction undoes the bindings before the buffers
 * are freed.
 */
#include "Source/Res/Model/AnibndResCap.h"

#include <cstdlib>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkPackfileReader.h"
#include "Source/Res/Model/ResBinderEntry.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(AnibndResCap, "AnibndResCap");
TL_RUNTIME_BASE_CLASS(AnibndResCap, ResCap);

// ---- AnibndBinderView

tl_int32 AnibndBinderView::Open(const void* bytes, tl_uint32 size) {
  // Both flags are reset first, so a failed open leaves nothing from an earlier binder.
  extended_ = false;
  found_ = false;
  const tl_int32 result = archive_.Attach(const_cast<void*>(bytes), size, false, nullptr, nullptr);
  if (result < 0) return result;
  const tl_uint32 count = archive_.GetEntryCount();
  TLIO::TLBinder3Entry last;
  // The id of the last entry selects the numbering scheme, and every id range below depends on it.
  extended_ = count > 0 && archive_.GetEntry(count - 1, &last) >= 0 && last.GetId() == kExtendedMark;
  return result;
}

bool AnibndBinderView::GetEntryById(tl_uint32 id) {
  // Each lookup overwrites the current entry, so GetEntryName speaks of the latest one and must be
  // called right after it.
  found_ = archive_.IsAttached() && archive_.FindEntryById(id, &entry_) >= 0;
  return found_;
}

bool AnibndBinderView::IsAnimationId(tl_uint32 id) const {
  // For example, 1500000 is an animation only in an extended binder, while 2500000 is one in both
  // schemes.
  if (extended_) return id < 4000000;
  return id < 1000000 || (id >= 2000000 && id < 3000000);
}

bool AnibndBinderView::IsAuxiliaryId(tl_uint32 id) const {
  return extended_ ? id >= 5000000 && id < 6000000 : id >= 3000000 && id < 4000000;
}

// Both 3000012 in a plain binder and 5000012 in an extended one give 12. The id must have passed
// IsAuxiliaryId, since a smaller one would wrap round.
tl_uint32 AnibndBinderView::GetAuxiliaryIndex(tl_uint32 id) const { return id - (extended_ ? 5000000 : 3000000); }

bool AnibndBinderView::GetDataFile() { return GetEntryById(extended_ ? 4000000 : 1000000); }
bool AnibndBinderView::GetTagEntry(tl_uint32 index) { return GetEntryById((extended_ ? 6000000 : 4000000) + index); }
bool AnibndBinderView::GetLink(tl_uint32 index) { return GetEntryById(kLinkBase + index); }
bool AnibndBinderView::GetSharedName() { return GetEntryById(kSharedNameId); }

std::u16string AnibndBinderView::GetEntryName() const {
  return found_ ? ResGetEntryBaseName(archive_, entry_) : std::u16string();
}

std::u16string AnibndBinderView::GetParentName() {
  if (!GetEntryById(kParentId)) return std::u16string();
  const std::u16string name = GetEntryName();
  const std::u16string prefix = u"delay_";
  // "delay_abc" gives "abc"; a name without the prefix gives an empty one.
  return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : std::u16string();
}

// The tag lookup must come first, as it sets the entry whose name is compared.
bool AnibndBinderView::IsDividedData() { return GetTagEntry(0) && GetEntryName() == u"div_data"; }

// ---- AnibndResCap

AnibndResCap::~AnibndResCap() {
  if (AnibndMan* man = AnibndMan::GetInstance()) {
    // Unlinking reads this capsule's animations and needs the parent's package, so it has to
    // happen while both still exist.
    if (!parentName_.empty()) Unlink(this, man->FindAnibnd(parentName_));
    // A listing binder that added these animations gives them back too, so that no
    // package keeps animations whose buffers are freed here.
    man->GetTable().ForEach([&](ResCap* c) {
      AnibndResCap* other = static_cast<AnibndResCap*>(c);
      if (other != this) Unlink(this, other);
    });
    // Children bound into this package are released while it still exists, because Unlink does
    // nothing once the package is gone.
    for (const AnibndLink& link : links_)
      if (link.state == 1) Unlink(man->FindAnibnd(link.name), this);
  }
  links_.clear();
  // The package goes before the buffers, since the animation roots it was loaded with lie inside
  // them.
  delete package_;
  package_ = nullptr;
  for (AnibndAnimation& a : animations_) std::free(a.buffer);
  animations_.clear();
}

const AnibndAnimation* AnibndResCap::GetAnimation(tl_int32 index) const {
  return index >= 0 && index < GetAnimationCount() ? &animations_[static_cast<std::size_t>(index)] : nullptr;
}

// This only lowers the count, and not below 0; the capsule itself is deleted by AnibndMan::Unlink.
tl_int32 AnibndResCap::ReleaseUse() {
  if (GetRefCount() > 0) DropRef();
  return GetRefCount();
}

void AnibndResCap::LoadAnimations(AnibndBinderView& view, const tl_uint8* bytes, tl_uint32 size) {
  const TLIO::TLBinder3Archive& archive = view.GetArchive();
  for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
    TLIO::TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) < 0 || !view.IsAnimationId(entry.GetId())) continue;
    const ResBinderData data = ResGetEntryData(bytes, size, entry);
    // The reader takes the size as an int, so anything larger would turn negative.
    if (!data || data.size > 0x7FFFFFFF) continue;
    const char* why = nullptr;
    const int need = hkPackfileReader::getRequiredBufferSize(data.bytes, static_cast<int>(data.size), &why);
    if (need <= 0) {
      TLTrace("AnibndResCap: %ls: animation %u refused: %s", ResCap::GetName(), entry.GetId(), why ? why : "empty");
      continue;
    }
    AnibndAnimation a;
    a.id = static_cast<tl_int32>(entry.GetId());
    // aligned_alloc wants a size that is a multiple of the alignment: a need of 100 is rounded up
    // to 112.
    a.buffer = std::aligned_alloc(16, (static_cast<std::size_t>(need) + 15) / 16 * 16);
    if (!a.buffer) continue;
    a.size = need;
    a.root = hkPackfileReader::loadInPlace(data.bytes, static_cast<int>(data.size), a.buffer, need, &why);
    if (!a.root) {
      TLTrace("AnibndResCap: %ls: animation %u refused: %s", ResCap::GetName(), entry.GetId(), why ? why : "empty");
      // The buffer is not in animations_ yet, so the destructor would not free it.
      std::free(a.buffer);
      continue;
    }
    // animations_ owns the buffer; the set only refers to the root inside it.
    animations_.push_back(a);
    set_.files.push_back(AnimFile{a.id, a.root});
  }
}

void AnibndResCap::LoadImage(const void* bytes, tl_uint32 size) {
  name_ = ResCap::GetName() ? ResCap::GetName() : u"";
  fileSize_ = size;
  AnibndBinderView view;
  if (!bytes || !size || view.Open(bytes, size) < 0) {
    TLTrace("AnibndResCap: %ls is not a readable animation binder", ResCap::GetName());
    return;
  }
  // The animations come first because both the package and the links below are built from them.
  LoadAnimations(view, static_cast<const tl_uint8*>(bytes), size);

  if (view.GetSharedName()) {
    const std::u16string shared = view.GetEntryName();
    // The first five characters are dropped; a name of five or fewer leaves sharedName_ as it was.
    if (shared.size() > 5) sharedName_ = shared.substr(5);
  }
  // The first missing index ends the list: with links 0, 1 and 3, only 0 and 1 are read. A name
  // that is too short is skipped without ending it.
  for (tl_int32 i = 0; i < AnibndBinderView::kMaxLinks && view.GetLink(static_cast<tl_uint32>(i)); ++i) {
    const std::u16string link = view.GetEntryName();
    if (link.size() > 10) links_.push_back(AnibndLink{0, link.substr(10)});
  }

  AnibndMan* man = AnibndMan::GetInstance();
  if (view.IsDividedData()) {
    // Animations only: a binder that lists this one adds them to its package.
  } else if (!view.HasParent()) {
    package_ = new HvkAnim();
    package_->Load(bytes, size, set_, name_, man);
  } else {
    parentName_ = view.GetParentName();
    // If the parent is not loaded yet, nothing is bound here; the parent finds this binder in its
    // own loop over links_ when it loads.
    if (man) Link(this, man->FindAnibnd(parentName_));
  }
  if (!man) return;
  for (AnibndLink& link : links_) {
    if (link.state != 0) continue;
    if (AnibndResCap* child = man->FindAnibnd(link.name)) Link(child, this);
  }
}

AnibndLink* AnibndResCap::FindLink(const std::u16string& name) {
  for (AnibndLink& link : links_)
    if (ResEqualNoCase(link.name, name)) return &link;
  return nullptr;
}

std::vector<SharedMotionRequest> AnibndResCap::Requests() const {
  std::vector<SharedMotionRequest> requests;
  for (const AnibndAnimation& a : animations_) {
    SharedMotionRequest r;
    r.animId = a.id;
    // Only the first binding of an animation is offered. An animation without one still gets a
    // request, with a null motion.
    r.motion = a.root && a.root->m_numBindings > 0 ? &a.root->m_bindings[0] : nullptr;
    requests.push_back(r);
  }
  return requests;
}

void AnibndResCap::Link(AnibndResCap* child, AnibndResCap* parent) {
  if (!child || !parent || !parent->package_ || child == parent) return;
  AnibndLink* link = parent->FindLink(child->name_);
  // Parent and child can both reach this point, and the state keeps the same motions from being
  // bound twice.
  if (!link || link->state != 0) return;
  const std::vector<SharedMotionRequest> requests = child->Requests();
  parent->package_->BindSharedMotions(requests.data(), static_cast<tl_int32>(requests.size()));
  link->state = 1;
}

void AnibndResCap::Unlink(AnibndResCap* child, AnibndResCap* parent) {
  if (!child || !parent || !parent->package_ || child == parent) return;
  AnibndLink* link = parent->FindLink(child->name_);
  if (!link || link->state != 1) return;
  // The requests are rebuilt from the child's animations and so match those of Link, provided the
  // animations are unchanged.
  const std::vector<SharedMotionRequest> requests = child->Requests();
  parent->package_->ReleaseSharedMotions(requests.data(), static_cast<tl_int32>(requests.size()));
  link->state = 0;
}

// ---- AnibndMan

bool AnibndMan::Create() {
  if (!CreateInstance(127)) return false;
  SetAnimPackageDirectory(GetInstance());
  return true;
}

void AnibndMan::Destroy() {
  // The directory is cleared before the manager is destroyed, and only if it is still this
  // manager, so another one that was set stays in place.
  if (GetInstance() && GetAnimPackageDirectory() == GetInstance()) SetAnimPackageDirectory(nullptr);
  DestroyInstance();
}

AnibndResCap* AnibndMan::LoadAnibnd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](AnibndResCap* c) { c->LoadImage(bytes, size); });
}

void AnibndMan::Unlink(AnimPackageCapsule* capsule) {
  AnibndResCap* c = static_cast<AnibndResCap*>(capsule);
  // Only a capsule that was in the table is deleted, so one already removed or foreign to the
  // table is left alone.
  if (c && table_.Remove(c)) TLDelete(c);
}

const AnimSet* AnibndMan::FindLoadedSet(const std::u16string& name) const {
  const AnibndResCap* c = FindAnibnd(name);
  // The set is part of the capsule, so the pointer is good only as long as the capsule lives.
  return c ? &c->GetAnimSet() : nullptr;
}

}  // namespace NS_ZARN
