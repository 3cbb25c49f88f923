// The resource capsules of the event files, kept by name in their managers (EmevdMan.h):
// the script capsule with its linked files' capsules and the definitions and names
// capsules it found at set-up, and the names and definitions capsules.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Source/Event/EmevdData.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

class DbgMenuItemNode;

class EmedfResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~EmedfResCap() override;
  EmedfData* GetData() const { return data_; }
  // Takes over one reference of the object (releasing an earlier one).
  void SetData(EmedfData* data);

 private:
  EmedfData* data_ = nullptr;
};

class EmeldResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~EmeldResCap() override;
  EmeldData* GetData() const { return data_; }
  void SetData(EmeldData* data);

 private:
  EmeldData* data_ = nullptr;
};

class EmevdResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Releases the data, then one reference of every linked capsule.
  ~EmevdResCap() override;

  // The set-up from loaded bytes (once, when the capsule is new): the data with its
  // index; the linked files found by name in the script manager (a name not loaded yet
  // stays null for the capsule's life; a file naming itself is not linked); the common
  // definitions and the names of the same name, when loaded.
  void SetUp(const void* bytes, tl_uint32 size);

  EmevdData* GetData() const { return data_; }
  tl_int32 GetLinkCount() const { return static_cast<tl_int32>(links_.size()); }
  EmevdResCap* GetLink(tl_int32 i) const { return i >= 0 && i < GetLinkCount() ? links_[i] : nullptr; }
  EmedfResCap* GetDefinitionsCap() const { return definitions_; }
  EmeldResCap* GetNamesCap() const { return names_; }

  // The debug page under the script manager's node: a node of the capsule's name with an
  // "OPTION" node holding the capture item (decided with flags 0x400 and 0x1000) and,
  // when both the definitions and the names were found, one node per event in file order
  // labelled "%d(%d):%s" (id, restart field, name) holding one label per instruction
  // "%s:%s|%s:%s" (the two layer texts, the category and the instruction name).
  void BuildDebugPage(DbgMenuItemNode* parent);
  static std::u16string EventLabel(const EmevdData& data, const EmevdEvent& event);
  static std::u16string InstructionLabel(const EmevdData& data, const EmevdInstruction& instruction);

  // The debug capture's path for that local time ("cap_event:/<name>_YYMMDD_hhmmss.emevd").
  std::u16string CaptureName(const tl_int32 (&dateTime)[6]) const;
  // Writes the file as loaded to the capture path of the current local time (through the
  // event-file links); nothing without data. True when a file was written.
  bool Capture() const;

 private:
  EmevdData* data_ = nullptr;
  std::vector<EmevdResCap*> links_;
  EmedfResCap* definitions_ = nullptr;  // no reference held
  EmeldResCap* names_ = nullptr;        // no reference held
  std::deque<std::u16string> labels_;   // the texts of the event nodes
};

}  // namespace NS_ZARN
