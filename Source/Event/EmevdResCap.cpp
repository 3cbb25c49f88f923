/*
 * Fills the event capsules from loaded bytes and shows each script in the debug menu. A manager's
 * load call runs SetUp on a script capsule, which parses the data, links scripts already loaded,
 * attaches definitions and names, and builds the menu page last from all of these. Lookups happen
 * only there, so linked scripts, definitions and names have to be loaded before the script that
 * uses them. The menu's capture item later writes the loaded bytes back out through
 * EventFileLinks.
 */
#include "Source/Event/EmevdResCap.h"

#include <cstdio>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EmevdMan.h"
#include "Source/Event/EventFileLinks.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(EmevdResCap, "EmevdResCap");
TL_RUNTIME_BASE_CLASS(EmevdResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(EmedfResCap, "EmedfResCap");
TL_RUNTIME_BASE_CLASS(EmedfResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(EmeldResCap, "EmeldResCap");
TL_RUNTIME_BASE_CLASS(EmeldResCap, ResCap);

DbgMenuItemNode* EventFileDebugNodes::emevd = nullptr;
DbgMenuItemNode* EventFileDebugNodes::emeld = nullptr;
DbgMenuItemNode* EventFileDebugNodes::emedf = nullptr;

namespace {

// The capture item: decided with both input flags 0x400 and 0x1000.
class EmevdCaptureLabel : public DbgMenuLabel {
 public:
  // The capsule is borrowed and Update uses it unchecked, so the item must not outlive it.
  explicit EmevdCaptureLabel(const EmevdResCap* capsule) : DbgMenuLabel(u"CAPTURE EMEVD"), capsule_(capsule) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (input.IsHeldDecide()) capsule_->Capture();
  }

 private:
  const EmevdResCap* capsule_;
};

// Supplies an event node's text, since the node itself is created with an empty label. It appends,
// so text already in the record stays.
tl_int32 OwnedText(std::u16string* text, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind == 2 && record.text && text) record.text->append(text->c_str());
  return 0;
}

}  // namespace

// data_ is still null if SetData never ran, so Release has to accept null.
EmedfResCap::~EmedfResCap() { data_ = EmedfData::Release(data_); }

void EmedfResCap::SetData(EmedfData* data) {
  EmedfData::Release(data_);
  data_ = data;
}

EmeldResCap::~EmeldResCap() { data_ = EmeldData::Release(data_); }

void EmeldResCap::SetData(EmeldData* data) {
  EmeldData::Release(data_);
  data_ = data;
}

EmevdResCap::~EmevdResCap() {
  // The data goes first because SetUp gave it pointers to the linked capsules' data, which may go
  // away with those capsules.
  data_ = EmevdData::Release(data_);
  EmevdMan* man = EmevdMan::GetInstance();
  for (EmevdResCap* link : links_) {
    if (link && man) man->ReleaseEmevd(link);
  }
  links_.clear();
}

void EmevdResCap::SetUp(const void* bytes, tl_uint32 size) {
  // A second pass would overwrite links_ and lose the references already taken.
  if (data_) return;
  data_ = EmevdData::Parse(bytes, size, GetName());
  EmevdMan* man = EmevdMan::GetInstance();
  // One slot per link in the file, so an index here matches the file's link index even when a link
  // stays null.
  links_.assign(static_cast<size_t>(data_->GetLinkCount()), nullptr);
  for (tl_int32 i = 0; i < data_->GetLinkCount(); ++i) {
    std::u16string name;
    if (!man || !data_->GetView().GetLinkedFileName(i, &name)) continue;
    EmevdResCap* link = man->FindEmevd(name.c_str());
    // A reference to itself would keep the capsule's count from ever reaching zero.
    if (!link || link == this) continue;
    // Balanced by ReleaseEmevd in the destructor.
    link->AddRef();
    links_[static_cast<size_t>(i)] = link;
    data_->SetLink(i, link->GetData());
  }
  EmedfMan* definitions = EmedfMan::GetInstance();
  EmeldMan* names = EmeldMan::GetInstance();
  definitions_ = definitions ? definitions->FindEmedf(u"common") : nullptr;
  names_ = names && GetName() ? names->FindEmeld(GetName()) : nullptr;
  if (definitions_ && definitions_->GetData()) data_->SetDefinitions(definitions_->GetData());
  if (names_ && names_->GetData()) data_->SetNames(names_->GetData());
  BuildDebugPage(EventFileDebugNodes::emevd);
}

// Id 50 with restart 1 and the name "Door" gives "50(1):Door"; without a name the text ends at the
// colon.
std::u16string EmevdResCap::EventLabel(const EmevdData& data, const EmevdEvent& event) {
  std::u16string name;
  if (data.GetNames()) data.GetNames()->GetView().GetEventName(event.id, &name);
  tl_wchar head[48];
  TLFormatW(head, 47, u"%d(%d):", static_cast<tl_int32>(event.id), event.restart);
  return head + name;
}

std::u16string EmevdResCap::InstructionLabel(const EmevdData& data, const EmevdInstruction& instruction) {
  static const std::u16string kUnknown = u"?謎?";
  std::u16string layer1, layer2, category, name;
  const EmeldData* names = data.GetNames();
  const EmedfData* defs = data.GetDefinitions();
  tl_int32 first = 0, second = 0;
  // Each layer text comes from the names, then the definitions, then kUnknown. Without names or
  // layer keys both stay empty, and the label starts with ":|".
  if (names && data.GetView().GetLayerKeys(instruction, &first, &second)) {
    if (!names->GetView().GetLayerName(first, &layer1) && !(defs && defs->GetView().GetLayerGroupName(first, &layer1))) {
      layer1 = kUnknown;
    }
    if (!names->GetView().GetLayerSubName(first, second, &layer2) &&
        !(defs && defs->GetView().GetLayerEntryName(first, second, &layer2))) {
      layer2 = kUnknown;
    }
  }
  if (!defs) {
    category = name = kUnknown;
  } else if (!defs->GetView().GetCategoryName(instruction.bank, &category)) {
    tl_wchar text[64];
    TLFormatW(text, 63, u"不明なアクションカテゴリ カテゴリID[%d]", instruction.bank);
    category = text;
    name.clear();
  } else if (!defs->GetView().GetInstructionName(instruction.bank, instruction.index, &name)) {
    tl_wchar text[80];
    TLFormatW(text, 79, u"不明なアクション カテゴリID[%d]　アクションID[%d]", instruction.bank, instruction.index);
    name = text;
  }
  return layer1 + u":" + layer2 + u"|" + category + u":" + name;
}

void EmevdResCap::BuildDebugPage(DbgMenuItemNode* parent) {
  // An existing debug entry means the page is already built, so a repeated call adds nothing.
  if (!parent || GetDebugEntry() || !GetName()) return;
  DbgMenuStaticLabelNode* node = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(GetName()));
  if (!node) return;
  SetDebugEntry(node);
  if (DbgMenuStaticLabelNode* option = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"OPTION"))) {
    DbgMenuAddOwned(option, new EmevdCaptureLabel(this));
  }
  // The capture item above needs none of these, so it is present even when the event list is not.
  if (!definitions_ || !names_ || !data_) return;
  typedef DbgMenuEzCbExStaticLabelNode<std::u16string, tl_int32> EventNode;
  const EmevdView& view = data_->GetView();
  EmevdEvent event;
  for (tl_int32 e = 0; view.GetEvent(e, &event); ++e) {
    // The node keeps a pointer to this string. A deque's push_back leaves earlier elements in
    // place, whereas a growing vector would move them.
    labels_.push_back(EventLabel(*data_, event));
    EventNode* eventNode = DbgMenuAddOwned(node, new EventNode(u"", &labels_.back(), &OwnedText, 0));
    if (!eventNode) continue;
    EmevdInstruction instruction;
    for (tl_int32 n = 0; view.GetInstruction(event, n, &instruction); ++n) {
      DbgMenuAddOwned(eventNode, new DbgMenuLabel(InstructionLabel(*data_, instruction).c_str()));
    }
  }
}

// {2024, 3, 5, 14, 7, 9} with the name "m10" gives "cap_event:/m10_240305_140709.emevd". The stamp
// is plain ASCII, so widening it char by char is exact.
std::u16string EmevdResCap::CaptureName(const tl_int32 (&t)[6]) const {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d_%02d%02d%02d.emevd", t[0] % 100, t[1], t[2], t[3], t[4], t[5]);
  std::u16string path = u"cap_event:/";
  if (GetName()) path += GetName();
  for (const char* c = stamp; *c; ++c) path.push_back(static_cast<char16_t>(*c));
  return path;
}

bool EmevdResCap::Capture() const {
  if (!data_) return false;
  EventFileLinks& links = EventFileLinks::Get();
  tl_int32 t[6] = {};
  links.GetLocalDateTime(t);
  return links.WriteWholeFile(CaptureName(t).c_str(), data_->GetBytes(), data_->GetByteSize());
}

EmevdResCap* EmevdMan::LoadEmevd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmevdResCap* c) { c->SetUp(bytes, size); });
}

// The parsed object's reference passes to the capsule through SetData, so nothing is released
// here.
EmeldResCap* EmeldMan::LoadEmeld(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmeldResCap* c) { c->SetData(EmeldData::Parse(bytes, size)); });
}

EmedfResCap* EmedfMan::LoadEmedf(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](EmedfResCap* c) { c->SetData(EmedfData::Parse(bytes, size)); });
}

}  // namespace NS_ZARN
