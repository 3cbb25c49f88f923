/*
 * Checks a multichannel image, turns its records into sets of level parameters and writes the
 * resulting speaker matrix onto an event's channels. The manager owns both image and sets, and the
 * sets read the image through offsets, so it must outlive them. An update refreshes the driven
 * parameters and leaves a changed flag, which a later apply reads to decide whether to send the
 * levels. Use counts keep a set alive while a cue holds it and delay a replacement image until
 * then.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"

#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCImageRead.h"
#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRpc.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLVC {


const char* VCCheckMultiChannelImage(const void* image, tl_uint32 size, tl_uint32 curveGroups) {
  if (!image) return "no image";
  const tl_uint8* p = static_cast<const tl_uint8*>(image);
  if (size < kVCMultiChannelHeaderSize) return "shorter than its header";
  if (VCImageU32(p, 0) != kVCMultiChannelMagic) return "wrong magic";
  if (VCImageU32(p, 4) != kVCMultiChannelVersion) return "wrong version";
  const tl_uint32 setCount = VCImageU32(p, 8);
  const tl_uint32 sets = VCImageU32(p, 12);
  if (!VCImageHolds(size, sets, setCount, kVCMultiChannelRecordSize)) return "sets outside the image";
  // Tables may share records, so every record a set reaches is counted.
  tl_uint64 levels = 0;
  for (tl_uint32 s = 0; s < setCount; ++s) {
    const tl_uint8* set = p + sets + s * kVCMultiChannelRecordSize;
    const tl_uint32 rows = VCImageU32(set, 4);
    if (!VCImageHolds(size, rows, set[2], kVCMultiChannelRecordSize)) return "rows outside the image";
    // The set itself counts as one, so sets without rows are limited too. A set with 2 rows of 8
    // items adds 1 + 9 + 9 = 19.
    if (++levels > kVCMultiChannelMaxLevels) return "more levels than a multichannel file holds";
    for (tl_uint32 r = 0; r < set[2]; ++r) {
      const tl_uint8* row = p + rows + r * kVCMultiChannelRecordSize;
      const tl_uint32 items = VCImageU32(row, 4);
      if (!VCImageHolds(size, items, row[2], kVCMultiChannelRecordSize)) return "items outside the image";
      levels += row[2] + 1u;
      if (levels > kVCMultiChannelMaxLevels) return "more levels than a multichannel file holds";
      for (tl_uint32 i = 0; i < row[2]; ++i) {
        const tl_uint8* item = p + items + i * kVCMultiChannelRecordSize;
        // BuildMatrix indexes an 8x8 array with these two bytes and does not test them again, so
        // this bound keeps its writes inside.
        if (item[0] > 7 || item[1] > 7) return "channel or speaker above 7";
        // A fixed item may hold anything in byte 3. With curveGroups 0 a single driven item
        // refuses the image.
        if (item[2] != 0 && item[3] >= curveGroups) return "curve id outside the RPC data";
      }
    }
  }
  return nullptr;
}

// ---- set ----

VCFmodMultiChannel::VCFmodMultiChannel(TLKR::TLAllocator* heap, const tl_uint8* image, VCFmodSoundManager* manager)
    : heap_(heap), image_(image), manager_(manager), parameters_(TLKR::TLStdAllocator<VCParameter*>(heap)) {}

VCFmodMultiChannel::~VCFmodMultiChannel() {
  for (VCParameter* parameter : parameters_)
    if (parameter) TLDelete(parameter);
}

tl_uint16 VCFmodMultiChannel::GetId() const { return VCImageU16(image_, entry_); }

// May run again on a live set: the old parameters are deleted first, while the use count is left
// alone. Parameters are stored in file order, row after row, which BuildMatrix relies on to pair
// them with row 0's items.
bool VCFmodMultiChannel::Setup(tl_uint32 entry) {
  for (VCParameter* parameter : parameters_)
    if (parameter) TLDelete(parameter);
  parameters_.clear();
  driven_ = 0;
  changed_ = 0;
  entry_ = entry;
  const tl_uint32 rows = VCImageU32(image_, entry + 4);
  for (tl_uint32 r = 0; r < image_[entry + 2]; ++r) {
    const tl_uint32 row = rows + r * kVCMultiChannelRecordSize;
    const tl_uint32 items = VCImageU32(image_, row + 4);
    for (tl_uint32 i = 0; i < image_[row + 2]; ++i) {
      const tl_uint8* item = image_ + items + i * kVCMultiChannelRecordSize;
      VCParameter* parameter = nullptr;
      if (item[2] == 0) {
        parameter = new (4, heap_) VCFixedParameter(VCImageF32(item, 4));
      } else if (manager_) {
        // A missing curve or variable gives no parameter.
        const VCRPCManager::CurveGroup* group = manager_->GetRPCManager().GetCurveGroup(item[3]);
        // Only the first curve of the group is used, and it names the variable that drives the
        // level.
        VCRPCVariable* variable =
            group && !group->empty() ? manager_->GetGlobalSetting()->GetVariable(group->front().GetVariableId())
                                     : nullptr;
        if (variable) {
          parameter = new (4, heap_) VCRPCParameter(&group->front(), variable);
          if (parameter) driven_ = 1;
        }
      }
      // A skipped item leaves the list shorter than the record count. One row of 4 items with one
      // variable missing gives 3 parameters, so BuildMatrix answers false and no levels are
      // written.
      if (parameter) parameters_.push_back(parameter);
    }
  }
  return true;
}

// A set with fixed levels only returns at once with changed_ still 0 from Setup, so its levels go
// out only when Apply is forced.
void VCFmodMultiChannel::Update(tl_float32) {
  if (!driven_) return;
  bool changed = false;
  // No early exit on the first change: every parameter must be updated on each pass.
  for (VCParameter* parameter : parameters_)
    if (parameter->Update(0)) changed = true;
  // The flag covers the latest update alone, so Apply has to run before the next one overwrites
  // it.
  changed_ = changed ? 1 : 0;
}

bool VCFmodMultiChannel::BuildMatrix(tl_float32 (*levels)[8]) const {
  // The argument is a pointer to rows, so the size is spelled out. Pairs that no item names stay
  // at 0.
  std::memset(levels, 0, 64 * sizeof(tl_float32));
  if (image_[entry_ + 2] == 0) return false;
  const tl_uint32 row = VCImageU32(image_, entry_ + 4);
  // The list spans all rows, so rows of 6 and 2 items give 8 parameters against a count of 6, and
  // the answer is false.
  const tl_uint32 count = image_[row + 2];
  // Only row 0 is used, and only when it holds every parameter of the set.
  if (parameters_.size() != count) return false;
  const tl_uint32 items = VCImageU32(image_, row + 4);
  for (tl_uint32 k = 0; k < count; ++k) {
    const tl_uint8* item = image_ + items + k * kVCMultiChannelRecordSize;
    // Speaker first, then channel: an item with channel 1 and speaker 2 fills levels[2][1]. If two
    // items name the same pair, the later one wins.
    levels[item[1]][item[0]] = parameters_[k]->GetValue();
  }
  return true;
}

void VCFmodMultiChannel::Apply(FMOD::DSPConnection* connection, FMOD::ChannelGroup* group, bool force) {
  if (!connection || (!force && !changed_) || !group) return;
  tl_float32 levels[8][8];
  if (!BuildMatrix(levels)) return;
  int outputs = 8;
  if (manager_ && manager_->GetKitSystem())
    manager_->GetKitSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr, nullptr);
  // Each row passed below holds 8 floats, so a larger count would make the kit read past it.
  if (outputs > 8) outputs = 8;
  int channels = 0;
  if (group->getNumChannels(&channels) != FMOD_OK) return;
  for (int c = 0; c < channels; ++c) {
    FMOD::Channel* channel = nullptr;
    // A channel that cannot be fetched is skipped, and the others still get their levels.
    if (group->getChannel(c, &channel) != FMOD_OK || !channel) continue;
    for (int s = 0; s < 8; ++s) channel->setSpeakerLevels(s, levels[s], outputs);
  }
}

// ---- manager ----

VCFmodMultiChannelManager::VCFmodMultiChannelManager(TLKR::TLAllocator* heap, VCFmodSoundManager* manager)
    : heap_(heap), manager_(manager), sets_(TLKR::TLStdAllocator<VCFmodMultiChannel*>(heap)) {}

// Unlike Unload, this ignores the use counts, so no cue may still hold a set here.
VCFmodMultiChannelManager::~VCFmodMultiChannelManager() {
  while (!sets_.empty()) {
    TLDelete(sets_.back());
    sets_.pop_back();
  }
  if (image_) TLDeallocate(image_);
}

bool VCFmodMultiChannelManager::Unload() {
  if (sets_.empty() && !image_) return true;
  while (!sets_.empty()) {
    // The image stays because the remaining sets read it. With uses 0, 1, 0 the third set is
    // deleted, the second stops the loop and the first two remain.
    if (sets_.back()->GetUses() != 0) return false;
    TLDelete(sets_.back());
    sets_.pop_back();
  }
  if (image_) TLDeallocate(image_);
  image_ = nullptr;
  return true;
}

// Ownership of a non-null image passes here on every path: it is kept, posted on or freed.
bool VCFmodMultiChannelManager::Load(void* image, tl_uint32 size) {
  if (!image) return false;
  const tl_uint32 curveGroups = manager_ ? manager_->GetRPCManager().GetGroupCount() : 0;
  // Checked before Unload, so a damaged image does not cost the sets already loaded.
  if (VCCheckMultiChannelImage(image, size, curveGroups)) {
    TLDeallocate(image);
    return false;
  }
  if (!Unload()) {
    // A cue still uses a set: the load waits for a later update.
    if (!manager_ ||
        !manager_->GetMessageBuffer().PostMessage(VCBuildImageMessage(VCMsg::kMultichannelImage, image, size)))
      TLDeallocate(image);
    return true;
  }
  image_ = static_cast<tl_uint8*>(image);
  const tl_uint32 count = VCImageU32(image_, 8);
  const tl_uint32 table = VCImageU32(image_, 12);
  sets_.reserve(count < 4096 ? count : 4096);
  for (tl_uint32 s = 0; s < count; ++s) {
    VCFmodMultiChannel* set = new (4, heap_) VCFmodMultiChannel(heap_, image_, manager_);
    if (!set) break;
    // Setup comes before the set is listed, because Find reads the id through the entry it stores.
    set->Setup(table + s * kVCMultiChannelRecordSize);
    sets_.push_back(set);
  }
  return true;
}

// The set objects stay, so pointers and use counts held by cues remain valid. Setup also clears
// the changed flag.
void VCFmodMultiChannelManager::RebuildParameters() {
  for (VCFmodMultiChannel* set : sets_) set->Setup(set->GetEntry());
}

// With duplicate ids the first in file order is found; an unknown id gives null.
VCFmodMultiChannel* VCFmodMultiChannelManager::Find(tl_uint16 id) {
  for (VCFmodMultiChannel* set : sets_)
    if (set->GetId() == id) return set;
  return nullptr;
}

void VCFmodMultiChannelManager::Update(tl_float32 value) {
  for (VCFmodMultiChannel* set : sets_) set->Update(value);
}

}  // namespace TLVC
