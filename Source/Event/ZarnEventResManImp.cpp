/*
 * Requests, tracks and releases the event files: one common set, and a name file with a script
 * file for each area and block of the bound world. Create starts the three file managers before
 * the instance, and Destroy takes them down after it. BindWorld supplies the map names that the
 * request methods put into paths; the handles that come back are kept in fixed slots. A caller
 * binds, requests, polls the loaded tests and finally releases. A request empties its slot first,
 * so it can be repeated.
 */
#include "Source/Event/ZarnEventResManImp.h"

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EmevdMan.h"
#include "Source/Event/EventFileLinks.h"

namespace NS_ZARN {

namespace {

// Owned here: set by Create, deleted by Destroy, and null outside that span.
ZarnEventResManImp* g_instance = nullptr;


void* RequestEventFile(EventFileLinks::FileKind kind, const char16_t* format, const std::u16string& name) {
  std::u16string path;
  for (const char16_t* c = format; *c; ++c) {
    // Looking one character ahead stays within the string, since c[0] is not the terminator.
    // Example: event:/%s.emevd with the name m10_02_00_00 becomes event:/m10_02_00_00.emevd.
    if (c[0] == u'%' && c[1] == u's') {
      path += name;
      ++c;
    } else {
      path.push_back(*c);
    }
  }
  // The path is a local string, so the pointer handed over is valid just for the length of this
  // call.
  return EventFileLinks::Get().RequestFile(kind, path.c_str());
}

}  // namespace

bool ZarnEventResManImp::Create(DbgMenuNode* debugRoot) {
  // A repeated call succeeds without building anything, and its debugRoot is ignored.
  if (g_instance) return true;
  // The chain stops at the first failure, and all three Destroy calls then run, whichever manager
  // failed, so no partly built set remains.
  if (!EmevdMan::Create() || !EmedfMan::Create() || !EmeldMan::Create()) {
    EmeldMan::Destroy();
    EmedfMan::Destroy();
    EmevdMan::Destroy();
    return false;
  }
  g_instance = new ZarnEventResManImp();
  if (debugRoot) {
    DbgMenuItemNode* node = DbgMenuAddOwned(debugRoot, new DbgMenuStaticLabelNode(u"ZarnEventResMan"));
    g_instance->debugNode_ = node;
    // The three manager pages hang under this node, so without it they are not made.
    if (node) {
      EventFileDebugNodes::emevd = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"EMEVD MAN"));
      EventFileDebugNodes::emedf = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"EMEDF MAN"));
      EventFileDebugNodes::emeld = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"EMELD MAN"));
    }
  }
  return true;
}

void ZarnEventResManImp::Destroy() {
  ZarnEventResManImp* man = g_instance;
  // Cleared before the delete, so GetInstance answers null while the destructor runs. The managers
  // go last because the destructor still walks the EMEVD table.
  g_instance = nullptr;
  delete man;
  EmeldMan::Destroy();
  EmedfMan::Destroy();
  EmevdMan::Destroy();
}

ZarnEventResManImp* ZarnEventResManImp::GetInstance() { return g_instance; }

ZarnEventResManImp::~ZarnEventResManImp() {
  ReleaseCommonFiles();
  for (Slot& s : areas_) ReleaseSlot(s);
  for (Slot& s : blocks_) ReleaseSlot(s);
  // Capsules that outlive the page lose their entries first.
  if (EmevdMan* man = EmevdMan::GetInstance()) {
    man->GetTable().ForEach([](ResCap* c) {
      DbgMenuItem* entry = c->GetDebugEntry();
      // The capsule lets go of its entry before the entry is deleted, so it is not left with a
      // dangling pointer.
      c->SetDebugEntry(nullptr);
      DbgMenuDeleteEntry(entry);
    });
  }
  // The shared parent pointers are cleared before the node above them is deleted, so none is left
  // pointing into the removed page.
  EventFileDebugNodes::emevd = EventFileDebugNodes::emeld = EventFileDebugNodes::emedf = nullptr;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

// Takes the pointer by reference and nulls the slot itself, which makes a second release harmless.
void ZarnEventResManImp::ReleaseFile(void*& file) {
  if (file) EventFileLinks::Get().ReleaseFile(file);
  file = nullptr;
}

// A null handle counts as loaded, so a slot that was never requested or is already released does
// not hold up a wait. True is therefore no proof that a file is there.
bool ZarnEventResManImp::Loaded(void* file) { return !file || EventFileLinks::Get().IsFileLoaded(file); }

void ZarnEventResManImp::ReleaseSlot(Slot& slot) {
  ReleaseFile(slot.names);
  ReleaseFile(slot.script);
}

void ZarnEventResManImp::BindWorld(const EventWorldDesc& world) {
  world_ = world;
  // The lists are cut to the number of slots. The request and loaded methods check an index
  // against the list's size, and this cut makes that check cover the slot arrays too.
  if (world_.areas.size() > static_cast<size_t>(kMaxAreas)) world_.areas.resize(kMaxAreas);
  if (world_.blocks.size() > static_cast<size_t>(kMaxBlocks)) world_.blocks.resize(kMaxBlocks);
  bound_ = true;
}

// The slots are not released here. Their handles stay until the release methods or the destructor
// run, while the loaded tests already answer true for any index.
void ZarnEventResManImp::UnbindWorld() {
  world_ = EventWorldDesc();
  bound_ = false;
}

void ZarnEventResManImp::RequestCommonFiles() {
  ReleaseCommonFiles();
  common_[0] = RequestEventFile(EventFileLinks::kEmedfFile, u"eventpatch:/common.emedf", u"");
  common_[1] = RequestEventFile(EventFileLinks::kEmeldFile, u"eventpatch:/common.emeld", u"");
  common_[2] = RequestEventFile(EventFileLinks::kEmevdFile, u"eventpatch:/common.emevd", u"");
}

bool ZarnEventResManImp::AreCommonFilesLoaded() const {
  return Loaded(common_[0]) && Loaded(common_[1]) && Loaded(common_[2]);
}

void ZarnEventResManImp::ReleaseCommonFiles() {
  for (void*& file : common_) ReleaseFile(file);
}

void ZarnEventResManImp::RequestAreaFiles(tl_int32 index) {
  // Comes before the range check, so an index the world no longer has still gets its old slot
  // emptied.
  ReleaseAreaSlot(index);
  if (index < 0 || index >= static_cast<tl_int32>(world_.areas.size())) return;
  const std::u16string& name = world_.areas[static_cast<size_t>(index)].mapName;
  areas_[index].names = RequestEventFile(EventFileLinks::kEmeldFile, u"event:/%s.emeld", name);
  areas_[index].script = RequestEventFile(EventFileLinks::kEmevdFile, u"event:/%s.emevd", name);
}

void ZarnEventResManImp::ReleaseAreaSlot(tl_int32 index) {
  // Checked against the slot count and not the world's list, so slots can still be released after
  // UnbindWorld.
  if (index >= 0 && index < kMaxAreas) ReleaseSlot(areas_[index]);
}

bool ZarnEventResManImp::IsAreaSlotLoaded(tl_int32 index) const {
  // An index outside the world has nothing to wait for and counts as loaded.
  if (index < 0 || index >= static_cast<tl_int32>(world_.areas.size())) return true;
  return Loaded(areas_[index].names) && Loaded(areas_[index].script);
}

void ZarnEventResManImp::RequestBlockFiles(tl_int32 index) {
  ReleaseBlockSlot(index);
  if (index < 0 || index >= static_cast<tl_int32>(world_.blocks.size())) return;
  const std::u16string& name = world_.blocks[static_cast<size_t>(index)].mapName;
  // Block files are requested from eventpatch:, where the common files are too, while area files
  // come from event:.
  blocks_[index].names = RequestEventFile(EventFileLinks::kEmeldFile, u"eventpatch:/%s.emeld", name);
  blocks_[index].script = RequestEventFile(EventFileLinks::kEmevdFile, u"eventpatch:/%s.emevd", name);
}

void ZarnEventResManImp::ReleaseBlockSlot(tl_int32 index) {
  if (index >= 0 && index < kMaxBlocks) ReleaseSlot(blocks_[index]);
}

bool ZarnEventResManImp::IsBlockSlotLoaded(tl_int32 index) const {
  if (index < 0 || index >= static_cast<tl_int32>(world_.blocks.size())) return true;
  return Loaded(blocks_[index].names) && Loaded(blocks_[index].script);
}

EmevdResCap* ZarnEventResManImp::FindEmevd(const tl_wchar* name) {
  EmevdMan* man = EmevdMan::GetInstance();
  // A missing manager, a null name and an unknown script can all end in null, so callers have to
  // test the result.
  return man && name ? man->FindEmevd(name) : nullptr;
}

}  // namespace NS_ZARN
