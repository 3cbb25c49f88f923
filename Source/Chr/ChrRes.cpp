/*
 * Steps each character's resource record through requesting, loading, holding and releasing its
 * enemy data, driven by the wanted flag that its owner sets. States change only at the start of
 * Step, from a request left by the step before, so a load passes through several frames even if
 * the data is ready at once. The manager and the model names come through a replaceable links
 * object shared by all records. The two id functions pack a slot and an index into one integer and
 * use none of that state.
 */
#include "Source/Chr/ChrRes.h"

#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/EneDatMan.h"

namespace NS_ZARN {

namespace {
ChrResLinks gBaseLinks;
// Never null, because ChrResSetLinks puts the base back for a null argument; callers use it
// without a test.
ChrResLinks* gLinks = &gBaseLinks;
}  // namespace

bool ChrResLinks::GetPartModelName(const MsbPartRef* part, tl_int32 partIndex, char* out, tl_uint32 capacity) {
  (void)partIndex;
  if (capacity) out[0] = 0;
  if (!part || !*part || capacity == 0) return false;
  const MsbView& layout = *part->layout;
  const tl_int32 modelIndex = static_cast<tl_int32>(layout.GetEntryField(part->part, 0x0C));
  const char* name = layout.GetEntryName(layout.GetEntry(kMsbModels, modelIndex));
  if (!name || !name[0]) return false;
  tl_uint32 n = 0;
  for (; name[n]; ++n) {
    const char c = name[n];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // One byte is kept for the terminator: a capacity of 8 takes names of up to 7 characters. A
    // longer name is refused, not cut, since a cut name could match another model.
    if (!plain || n + 1 >= capacity) {
      TLTrace("ChrRes: the model name of part %d is not a plain name; nothing is loaded for it", partIndex);
      out[0] = 0;
      return false;
    }
    out[n] = c;
  }
  out[n] = 0;
  return true;
}

void ChrResSetLinks(ChrResLinks* links) { gLinks = links ? links : &gBaseLinks; }
ChrResLinks& ChrResGetLinks() { return *gLinks; }

// Slot 3, index 5 gives 0xC000 | 5 | 0x10000000 = 0x1000C005. Values too big for their field lose
// their upper bits.
tl_int32 ChrFactoryHandle(tl_int32 slot, tl_int32 index) {
  tl_uint32 value = ((static_cast<tl_uint32>(slot) << 14) & 0xFC000u) | (static_cast<tl_uint32>(index) & 0x3FFFu) | (1u << 28);
  return static_cast<tl_int32>(value);
}

tl_int32 ChrFactoryNetSyncId(tl_int32 slot, tl_int32 index) {
  if (slot < 0 || index < 0) return -1;
  return ((slot & 0x1F) << 11) | (index & 0x7FF);
}

ChrRes::ChrRes(const MsbPartRef* partRef, tl_int32 partIndex, tl_uint8 resFlag)
    : partRef_(partRef), partIndex_(partIndex), resFlag_(resFlag) {}

ChrRes::~ChrRes() { ReleaseEneDat(); }

// Gives the data back to the manager it came from, even if the links have been changed since.
void ChrRes::ReleaseEneDat() {
  if (eneDat_ && eneDatMan_) eneDatMan_->Release(eneDat_);
  eneDat_ = nullptr;
  eneDatMan_ = nullptr;
}

bool ChrRes::GetModelName(char* out, tl_uint32 capacity) const {
  if (resFlag_) {
    std::snprintf(out, capacity, "c0000");
    return true;
  }
  return gLinks->GetPartModelName(partRef_, partIndex_, out, capacity) && out[0];
}

void ChrRes::Step(tl_float32 dt) {
  // A request made during one step takes effect here in the next. Only the latest request counts,
  // and asking for the current state doesn't restart its timer.
  if (requestedState_ != -1 && requestedState_ != state_) {
    state_ = requestedState_;
    timeInState_ = 0.0f;
  }
  requestedState_ = -1;
  timeInState_ += dt;
  switch (state_) {
    case kIdle:
      if (wanted) RequestState(kRequest);
      break;
    case kRequest: {
      char name[64];
      EneDatManImp* man = gLinks->GetEneDatMan();
      if (man && GetModelName(name, sizeof name)) {
        eneDat_ = man->Request(name, textureOverrideId, modelOverrideId, wholeModelOverrideId);
        eneDatMan_ = eneDat_ ? man : nullptr;
      }
      // Moves on even if nothing could be requested. The record then waits in kLoading, never
      // ready, until it is no longer wanted.
      RequestState(kLoading);
      break;
    }
    case kLoading:
      if (!wanted)
        RequestState(kRelease);
      else if (eneDat_ && eneDat_->IsReady())
        RequestState(kLoaded);
      break;
    case kLoaded:
      RequestState(wanted ? kEnter : kRelease);
      break;
    case kRelease:
      ReleaseEneDat();
      RequestState(kIdle);
      break;
    case kEnter:
      // wanted isn't checked here; if it drops now, kReady notices it and leaves through kLeave.
      RequestState(kReady);
      break;
    case kReady:
      if (!wanted) RequestState(kLeave);
      break;
    case kLeave:
      RequestState(kRelease);
      break;
    default:
      break;
  }
}

bool ChrRes::FilesReleased() const {
  if (state_ != kIdle) return false;
  char name[64];
  // Without a model name there are no binders to wait for.
  if (!GetModelName(name, sizeof name)) return true;
  char path[96];
  EneDatFiles& files = EneDatGetFiles();
  std::snprintf(path, sizeof path, "chr:/%s.chrbnd", name);
  if (files.IsRegistered(path)) return false;
  std::snprintf(path, sizeof path, "chranibnd:/%s.anibnd", name);
  return !files.IsRegistered(path);
}

}  // namespace NS_ZARN
