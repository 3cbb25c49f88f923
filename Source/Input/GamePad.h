// The game pads: light views over the published virtual input of one pad device. The
// pad manager keeps one of each over controller slot 0 with its debug page; game code
// builds short-lived ones over the active user's device (no debug page).
//
// Each pad class fills one of the four pad profiles (DefaultPad profile 0, DbgCamPad 1,
// DbgMenuPad 2, DbgMapWalkPad 3) from its tables.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class DbgMenuItemNode;
class PadConfig;
class PadDevice;
class PadProf;

class BasePad {
 public:
  explicit BasePad(PadDevice* device) : device_(device) {}
  // Removes the pad's debug page from its parent.
  virtual ~BasePad();
  BasePad(const BasePad&) = delete;
  BasePad& operator=(const BasePad&) = delete;

  virtual void SetDevice(PadDevice* device) { device_ = device; }
  virtual void Reserved() {}
  virtual void RegisterDebugMenu(DbgMenuNode*) {}

  // Bit n of the device's published virtual bits; false without a device.
  bool IsOn(tl_int32 bit) const;
  // The device's published virtual analog; 0 without a device.
  float GetAnalog(tl_int32 index) const;
  PadDevice* GetDevice() const { return device_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 public:
  // One line of a pad's debug page: the key, the text and up to four bits, analogs, or
  // the x and y analogs of a stick read with the dead zone.
  enum DebugValues : tl_uint8 { kBits, kAnalogs, kStick };
  struct DebugLine {
    tl_int32 key;
    const tl_wchar* text;
    DebugValues kind;
    tl_int16 values[4];
  };

 protected:
  // Makes the labelled node under the parent and one print entry per line; nothing
  // when the parent refuses the node.
  void AddDebugPage(DbgMenuNode* parent, const tl_wchar* title, const DebugLine* lines, tl_int32 count);
  // Prints the line of the key (nothing for another key).
  void PrintDebugLine(DbgMenuDraw& draw, tl_int32 key, const DebugLine* lines, tl_int32 count) const;
  virtual void PrintDebug(DbgMenuDraw&, tl_int32) {}

  PadDevice* device_;
  DbgMenuItemNode* debugNode_ = nullptr;

 private:
  static void DrawEntry(BasePad* pad, DbgMenuDraw& draw, tl_int32 key);
};

class DefaultPad : public BasePad {
 public:
  using BasePad::BasePad;
  // config may be null: bit 24 then has its pad sources only.
  static void BuildProfile(PadProf* profile, PadConfig* config);
  void RegisterDebugMenu(DbgMenuNode* parent) override;

 protected:
  void PrintDebug(DbgMenuDraw& draw, tl_int32 key) override;
};

}  // namespace NS_ZARN
