/*
 * Builds a set of mixers from one binary image and wires them into the FMOD DSP graph. Load checks
 * the whole image, clears the old set, makes a mixer for each entry whose id has a route group,
 * indexes them by id and only then connects them, since a route may lead to any other mixer. Each
 * route carries an 8 by 8 level matrix whose cells come from fixed values or RPC curves, and
 * Refresh sends the matrices again when a curve value changes. Mixers keep reading the image in
 * place, so the manager owns it and frees it after them.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCImageRead.h"
#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRpc.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLVC {

namespace {

// The first route group of each id: (id, group) pairs sorted by id, then file order.
class VCRouteGroupIndex {
 public:
  // Reads ids straight from the image, so the group table must already be known to lie inside it;
  // both users build the index after that check.
  VCRouteGroupIndex(const tl_uint8* image, tl_uint32 groups, tl_uint32 count) {
    pairs_.reserve(count);
    for (tl_uint32 g = 0; g < count; ++g)
      pairs_.emplace_back(VCImageU16(image, groups + g * kVCMixerRecordSize), g);
    // Stability keeps equal ids in file order, so the first group wins. Ids 7, 3, 7 sort to (3,
    // 1), (7, 0), (7, 2), and Find(7) answers 0.
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The group's index, or -1.
  tl_int64 Find(tl_uint16 id) const {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), id,
                               [](const std::pair<tl_uint16, tl_uint32>& pair, tl_uint16 key) { return pair.first < key; });
    // The search stops at the first id not below the key, which may be a larger one, hence the
    // equality test. The 64-bit result keeps -1 apart from any 32-bit index.
    return it != pairs_.end() && it->first == id ? static_cast<tl_int64>(it->second) : -1;
  }

 private:
  std::vector<std::pair<tl_uint16, tl_uint32>> pairs_;
};

// The parameter an item gives: a fixed level, or a curve of the item's group applied to
// the RPC variable of the group's first curve; null when the group or variable is missing.
VCParameter* MakeParameter(TLKR::TLAllocator* heap, const tl_uint8* item, VCFmodSoundManager* manager,
                           tl_uint8* hasRpc) {
  // Byte 2 chooses the kind: zero means the float at offset 4 is the level itself, otherwise byte
  // 3 names a curve group.
  if (item[2] == 0) return new (4, heap) VCFixedParameter(VCImageF32(item, 4));
  *hasRpc = 1;
  if (!manager) return nullptr;
  const VCRPCManager::CurveGroup* group = manager->GetRPCManager().GetCurveGroup(item[3]);
  if (!group || group->empty()) return nullptr;
  const VCRPCCurve& curve = group->front();
  VCRPCVariable* variable = manager->GetGlobalSetting()->GetVariable(curve.GetVariableId());
  if (!variable) return nullptr;
  return new (4, heap) VCRPCParameter(&curve, variable);
}

}  // namespace

// Answers null for a good image, else a text for the first check that failed, so any non-null
// result is a refusal. The checks go from the header through the tables to the items, and each
// offset is followed only after the record holding it is known to be inside the image.
const char* VCCheckMixerImage(const void* image, tl_uint32 size, tl_uint32 curveGroups) {
  if (!image) return "no image";
  const tl_uint8* p = static_cast<const tl_uint8*>(image);
  if (size < kVCMixerHeaderSize) return "shorter than its header";
  if (VCImageU32(p, 0) != kVCMixerMagic) return "wrong magic";
  if (VCImageU32(p, 4) != kVCMixerVersion) return "wrong version";
  const tl_uint32 mixerCount = VCImageU32(p, 8);
  const tl_uint32 groupCount = VCImageU32(p, 16);
  const tl_uint32 mixers = VCImageU32(p, 20);
  const tl_uint32 groups = VCImageU32(p, 24);
  if (!VCImageHolds(size, mixers, mixerCount, kVCMixerRecordSize)) return "mixer entries outside the image";
  if (!VCImageHolds(size, groups, groupCount, kVCMixerRecordSize)) return "route groups outside the image";
  // A name is terminated inside the image when a zero byte follows it somewhere.
  tl_uint32 lastZero = size;
  // Searches backwards for the last zero byte; lastZero stays equal to size when there is none.
  for (tl_uint32 i = size; i-- > 0;)
    if (p[i] == 0) {
      lastZero = i;
      break;
    }
  for (tl_uint32 m = 0; m < mixerCount; ++m) {
    const tl_uint8* entry = p + mixers + m * kVCMixerRecordSize;
    // With the last zero at 90, a name offset of 90 passes as an empty name and 91 is refused.
    // Entries with byte 2 zero have no name to check.
    if (entry[2] != 0 && (lastZero == size || VCImageU32(entry, 4) > lastZero))
      return "mixer name not terminated inside the image";
  }
  // Tables may share records, so the items every group reaches are counted as read, and
  // so are the levels the mixers would make from them.
  std::vector<tl_uint32> groupItems(groupCount, 0);
  tl_uint64 read = 0;
  for (tl_uint32 g = 0; g < groupCount; ++g) {
    const tl_uint8* group = p + groups + g * kVCMixerRecordSize;
    const tl_uint32 routes = VCImageU32(group, 4);
    if (!VCImageHolds(size, routes, group[2], kVCMixerRecordSize)) return "routes outside the image";
    for (tl_uint32 r = 0; r < group[2]; ++r) {
      const tl_uint8* route = p + routes + r * kVCMixerRecordSize;
      const tl_uint32 items = VCImageU32(route, 4);
      if (!VCImageHolds(size, items, route[2], kVCMixerRecordSize)) return "route items outside the image";
      // The extra one counts the route itself, so routes without items also use up the limit and
      // shared tables cannot make this loop run on.
      read += route[2] + 1u;
      if (read > kVCMixerMaxLevels) return "more route items than a mixer file holds";
      groupItems[g] += route[2] + 1u;
      for (tl_uint32 i = 0; i < route[2]; ++i) {
        const tl_uint8* item = p + items + i * kVCMixerRecordSize;
        // BuildMatrix uses these two bytes as an index into 64 floats without checking again; 7
        // and 7 give 7 * 8 + 7 = 63, the last cell.
        if (item[0] > 7 || item[1] > 7) return "channel or speaker above 7";
        // Without a manager Load passes a curve group count of 0, so an image with any curve item
        // is refused here.
        if (item[2] != 0 && item[3] >= curveGroups) return "curve group outside the RPC data";
      }
    }
  }
  const VCRouteGroupIndex first(p, groups, groupCount);
  tl_uint64 levels = 0;
  for (tl_uint32 m = 0; m < mixerCount; ++m) {
    const tl_int64 g = first.Find(VCImageU16(p, mixers + m * kVCMixerRecordSize));
    if (g < 0) continue;
    // Counted per mixer, because mixers sharing an id each build their own copy of the group's
    // levels: three mixers on a group counted as 10 add 33.
    levels += groupItems[static_cast<size_t>(g)] + 1u;
    if (levels > kVCMixerMaxLevels) return "more levels than a mixer file holds";
  }
  return nullptr;
}

// ---- mixer ----

VCFmodMixer::VCFmodMixer(TLKR::TLAllocator* heap, const tl_uint8* image, tl_uint32 entry)
    : heap_(heap), image_(image), entry_(entry), routes_(TLKR::TLStdAllocator<Route*>(heap)) {}

VCFmodMixer::~VCFmodMixer() {
  DestroyRoutes();
  // The bus event goes back to the kit with its connections.
  FMOD::EventGroup* parent = nullptr;
  // The event pointer is null when the mixer never bound or DetachKit has run; the kit is then
  // left alone.
  if (event_ && event_->getParentGroup(&parent) == FMOD_OK && parent) parent->freeEventData(event_, true);
  event_ = nullptr;
}

tl_uint16 VCFmodMixer::GetId() const { return VCImageU16(image_, entry_); }

void VCFmodMixer::DestroyRoutes() {
  for (Route* route : routes_) {
    for (VCParameter* parameter : route->parameters)
      if (parameter) TLDelete(parameter);
    TLDelete(route);
  }
  routes_.clear();
}

// A byte offset into the image, not a pointer. It depends on routeGroup_, so it is valid only once
// Setup has stored that.
tl_uint32 VCFmodMixer::RouteAt(tl_uint32 route) const {
  return VCImageU32(image_, routeGroup_ + 4) + route * kVCMixerRecordSize;
}

// Finds the mixer's bus event by name and takes its channel group and DSP head. Setup does not
// look at the result: an unbound mixer still gets its routes and parameters, but Connect has no
// head to link from.
bool VCFmodMixer::Bind(VCFmodSoundManager* manager) {
  if (image_[entry_ + 2] == 0 || !manager || !manager->GetEventSystem()) return false;
  const char* name = reinterpret_cast<const char*>(image_ + VCImageU32(image_, entry_ + 4));
  FMOD::Event* event = nullptr;
  const FMOD_RESULT r = manager->GetEventSystem()->getEvent(name, FMOD_EVENT_USERDSP, &event);
  if (r != FMOD_OK || !event) {
    FMOD_ErrorString(r);  // the kit's text is formed and dropped
    return false;
  }
  // Stored before the checks that can still fail, so the destructor hands the event back even
  // after a partial bind.
  event_ = event;
  event->start();
  if (event->getChannelGroup(&channelGroup_) != FMOD_OK || !channelGroup_) return false;
  int groups = 0;
  channelGroup_->getNumGroups(&groups);
  if (groups > 1) return false;
  FMOD::DSP* head = nullptr;
  if (channelGroup_->getDSPHead(&head) != FMOD_OK || !head) return false;
  head_ = head;
  head->disconnectAll(true, false);
  if (groups == 0) {
    // With no sub-group, the head is both the unit that cues feed and the one that Connect links
    // onward.
    inputUnit_ = head;
    return true;
  }
  // One sub-group: the unit cues feed is the first "ChannelGroup" on the first inputs.
  for (FMOD::DSP* unit = head; unit;) {
    char unitName[32] = {};
    if (unit->getInfo(unitName, nullptr, nullptr, nullptr, nullptr) == FMOD_OK &&
        std::strcmp(unitName, "ChannelGroup") == 0) {
      inputUnit_ = unit;
      break;
    }
    FMOD::DSP* next = nullptr;
    if (unit->getInput(0, &next, nullptr) != FMOD_OK) break;
    unit = next;
  }
  return true;
}

bool VCFmodMixer::Setup(tl_uint32 routeGroup, VCFmodSoundManager* manager) {
  DestroyRoutes();
  Bind(manager);
  // Must be set before MakeParameters, which finds its route records through it.
  routeGroup_ = routeGroup;
  const tl_uint32 routeCount = image_[routeGroup + 2];
  routes_.reserve(routeCount);
  for (tl_uint32 r = 0; r < routeCount; ++r) {
    Route* route = new (4, heap_) Route(heap_);
    // A failed allocation leaves fewer routes than the image lists; later loops go by
    // routes_.size(), so they stay in range.
    if (!route) break;
    routes_.push_back(route);
  }
  MakeParameters(manager);
  return true;
}

void VCFmodMixer::MakeParameters(VCFmodSoundManager* manager) {
  for (tl_uint32 r = 0; r < routes_.size(); ++r) {
    Route& route = *routes_[r];
    for (VCParameter* parameter : route.parameters)
      if (parameter) TLDelete(parameter);
    route.parameters.clear();
    const tl_uint32 at = RouteAt(r);
    const tl_uint32 items = VCImageU32(image_, at + 4);
    const tl_uint32 itemCount = image_[at + 2];
    route.parameters.reserve(itemCount);
    // A null parameter is pushed too, so that parameter i always belongs to item i; BuildMatrix
    // relies on that pairing.
    for (tl_uint32 i = 0; i < itemCount; ++i)
      route.parameters.push_back(MakeParameter(heap_, image_ + items + i * kVCMixerRecordSize, manager, &hasRpc_));
  }
}

// Makes the parameters again from the image but keeps the kit connections, so the new levels only
// have to be sent.
void VCFmodMixer::RebuildParameters(VCFmodSoundManager* manager) {
  MakeParameters(manager);
  for (tl_uint32 r = 0; r < routes_.size(); ++r) SendLevels(r);
}

void VCFmodMixer::BuildMatrix(tl_uint32 route, tl_float32* matrix) const {
  // Cleared first, so cells without an item stay at zero and a route out of range yields a silent
  // matrix.
  std::memset(matrix, 0, 64 * sizeof(tl_float32));
  if (route >= routes_.size()) return;
  const tl_uint32 at = RouteAt(route);
  const tl_uint32 items = VCImageU32(image_, at + 4);
  const Route& r = *routes_[route];
  // Rows are speakers and columns are channels: channel 2 to speaker 1 lands in cell 1 * 8 + 2 =
  // 10. When two items name the same cell, the later one wins.
  for (tl_uint32 i = 0; i < r.parameters.size(); ++i) {
    const tl_uint8* item = image_ + items + i * kVCMixerRecordSize;
    // An item without a parameter (RPC data missing) contributes nothing.
    matrix[item[1] * 8 + item[0]] = r.parameters[i] ? r.parameters[i]->GetValue() : 0.0f;
  }
}

FMOD::DSPConnection* VCFmodMixer::GetRouteConnection(tl_uint32 route) const {
  return route < routes_.size() ? routes_[route]->connection : nullptr;
}

void VCFmodMixer::SendLevels(tl_uint32 route) {
  FMOD::DSPConnection* connection = routes_[route]->connection;
  // A route that was never linked, or was detached from the kit, has nowhere to send its levels.
  if (!connection) return;
  tl_float32 matrix[64];
  BuildMatrix(route, matrix);
  // One call per speaker with its eight channel levels: speaker 2 takes cells 16 to 23.
  for (int s = 0; s < 8; ++s) connection->setLevels(s, matrix + s * 8, 8);
}

// Needs all mixers made and the index rebuilt, since a route may name a mixer that comes later in
// the file.
void VCFmodMixer::Connect(VCFmodMixerManger& owner, FMOD::System* system) {
  for (tl_uint32 r = 0; r < routes_.size(); ++r) {
    const tl_uint16 targetId = VCImageU16(image_, RouteAt(r));
    FMOD::DSP* target = nullptr;
    // Target id 0 stands for the kit's master channel group, so a route can never reach a mixer by
    // that id.
    if (targetId == 0) {
      FMOD::ChannelGroup* master = nullptr;
      if (system && system->getMasterChannelGroup(&master) == FMOD_OK && master) master->getDSPHead(&target);
    } else if (VCFmodMixer* mixer = owner.FindMixer(targetId)) {
      target = mixer->GetInputUnit();
    }
    // Cleared first, so a missing target or failed link leaves null and SendLevels below does
    // nothing.
    routes_[r]->connection = nullptr;
    if (target && head_) target->addInput(head_, &routes_[r]->connection);
    SendLevels(r);
  }
}

// Drops the kit pointers without releasing anything. Afterwards the destructor makes no kit call
// for the event and SendLevels returns early, so the mixer can outlive the kit objects.
void VCFmodMixer::DetachKit() {
  event_ = nullptr;
  head_ = nullptr;
  inputUnit_ = nullptr;
  channelGroup_ = nullptr;
  for (Route* route : routes_) route->connection = nullptr;
}

void VCFmodMixer::Refresh() {
  // Mixers with only fixed levels have nothing that can change and stop here.
  if (!hasRpc_) return;
  bool changed = false;
  // The loop does not stop at the first change, so every parameter is brought up to date before
  // any level is sent.
  for (Route* route : routes_)
    for (VCParameter* parameter : route->parameters)
      if (parameter && parameter->Update(0)) changed = true;
  if (!changed) return;
  for (tl_uint32 r = 0; r < routes_.size(); ++r) SendLevels(r);
}

// ---- manager ----

VCFmodMixerManger::VCFmodMixerManger(TLKR::TLAllocator* heap, VCFmodSoundManager* manager)
    : heap_(heap),
      manager_(manager),
      mixers_(TLKR::TLStdAllocator<VCFmodMixer*>(heap)),
      index_(TLKR::TLStdAllocator<VCFmodMixer*>(heap)) {}

VCFmodMixerManger::~VCFmodMixerManger() {
  // Mixers go before the image because they hold a pointer into it. Unlike Clear, this does not
  // ask whether a mixer is still referenced.
  while (!mixers_.empty()) {
    TLDelete(mixers_.back());
    mixers_.pop_back();
  }
  if (image_) TLDeallocate(image_);
}

void VCFmodMixerManger::RebuildIndex() {
  index_.assign(mixers_.begin(), mixers_.end());
  std::stable_sort(index_.begin(), index_.end(),
                   [](const VCFmodMixer* a, const VCFmodMixer* b) { return a->GetId() < b->GetId(); });
}

// Deletes from the back and stops at the first mixer still referenced, so a false answer can leave
// a shorter set: with A, B, C and B in use, C is gone while A and B stay. The image is kept then,
// because they still read it.
bool VCFmodMixerManger::Clear() {
  while (!mixers_.empty()) {
    VCFmodMixer* last = mixers_.back();
    if (last->GetReferences() != 0) {
      // Drops the mixers already deleted from the index, so FindMixer cannot return one of them.
      RebuildIndex();
      return false;
    }
    TLDelete(last);
    mixers_.pop_back();
  }
  index_.clear();
  mixers_.clear();
  if (image_) TLDeallocate(image_);
  image_ = nullptr;
  imageSize_ = 0;
  return true;
}

// Takes over any non-null image: it is freed when refused, travels on in a message when the load
// has to wait, or is kept as image_.
bool VCFmodMixerManger::Load(void* image, tl_uint32 size) {
  if (!image) return false;
  const tl_uint32 curveGroups = manager_ ? manager_->GetRPCManager().GetGroupCount() : 0;
  // Checked before Clear, so a bad image leaves the current mixers untouched.
  if (VCCheckMixerImage(image, size, curveGroups)) {
    TLDeallocate(image);
    return false;
  }
  if (!Clear()) {
    // A cue still feeds a mixer: the load waits for a later update.
    if (!manager_ || !manager_->GetMessageBuffer().PostMessage(VCBuildImageMessage(VCMsg::kMixerImage, image, size)))
      TLDeallocate(image);
    return true;
  }
  image_ = static_cast<tl_uint8*>(image);
  imageSize_ = size;
  const tl_uint32 mixerCount = VCImageU32(image_, 8);
  const tl_uint32 groupCount = VCImageU32(image_, 16);
  const tl_uint32 entries = VCImageU32(image_, 20);
  const tl_uint32 groups = VCImageU32(image_, 24);
  const VCRouteGroupIndex first(image_, groups, groupCount);
  for (tl_uint32 m = 0; m < mixerCount; ++m) {
    const tl_uint32 entry = entries + m * kVCMixerRecordSize;
    const tl_int64 g = first.Find(VCImageU16(image_, entry));
    if (g < 0) continue;  // no routes: no mixer
    VCFmodMixer* mixer = new (4, heap_) VCFmodMixer(heap_, image_, entry);
    if (!mixer) break;
    mixers_.push_back(mixer);
    mixer->Setup(groups + static_cast<tl_uint32>(g) * kVCMixerRecordSize, manager_);
  }
  // Connect looks up its targets through this index, so it has to be rebuilt between making the
  // mixers and linking them.
  RebuildIndex();
  FMOD::System* system = manager_ ? manager_->GetKitSystem() : nullptr;
  for (VCFmodMixer* mixer : mixers_) mixer->Connect(*this, system);
  return true;
}

void VCFmodMixerManger::Refresh(tl_float32) {
  for (VCFmodMixer* mixer : mixers_) mixer->Refresh();
}

bool VCFmodMixerManger::SetEventParameter(const char* name, tl_float32 value) {
  if (!name) return false;
  bool taken = false;
  // Offers the value to every mixer's event and does not stop at the first taker; the answer is
  // true when at least one accepted it.
  for (VCFmodMixer* mixer : mixers_) {
    FMOD::EventParameter* parameter = nullptr;
    if (mixer->GetEvent() && mixer->GetEvent()->getParameter(name, &parameter) == FMOD_OK && parameter &&
        parameter->setValue(value) == FMOD_OK)
      taken = true;
  }
  return taken;
}

void VCFmodMixerManger::RebuildParameters() {
  for (VCFmodMixer* mixer : mixers_) mixer->RebuildParameters(manager_);
}

void VCFmodMixerManger::DetachKit() {
  for (VCFmodMixer* mixer : mixers_) mixer->DetachKit();
}

// Searches index_ and not mixers_, so every change to the mixer list must be followed by
// RebuildIndex or by clearing the index. An unknown id gives null.
VCFmodMixer* VCFmodMixerManger::FindMixer(tl_uint16 id) {
  // The first mixer of the id in file order: the index is sorted by id, then by position.
  auto it = std::lower_bound(index_.begin(), index_.end(), id,
                             [](const VCFmodMixer* mixer, tl_uint16 key) { return mixer->GetId() < key; });
  return it != index_.end() && (*it)->GetId() == id ? *it : nullptr;
}

}  // namespace TLVC
