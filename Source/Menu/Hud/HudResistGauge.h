// The HUD's status-ailment resistance gauges: the manager that copies the local player's
// four resistances into at most four gauge nodes each frame (in order of appearance) and
// flags them to open and close; the player gauge root's bars, which put the nodes on the
// four bar slots "F20_state_abnormal_bar_0" .. "_3", send each its values and play the
// open and close animations one at a time; and the bar's own dialog, which drives its
// gauge widgets. Main thread only.
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

struct ResistGaugeNode {
  enum : tl_uint8 {
    kUpdated = 0x01,
    kNew = 0x02,
    kFull = 0x04,
    kWasFull = 0x08,
    kOpenRequested = 0x10,
    kCloseRequested = 0x20,
    kAnimationDone = 0x40,
    kClosing = 0x80,
  };
  ResistGaugeNode* next = nullptr;
  tl_int32 kind = 0;
  tl_int32 iconId = -1;
  tl_float32 value = 0.0f;
  tl_float32 max = 0.0f;
  tl_float32 effectTime = 0.0f;
  tl_float32 effectTotal = 0.0f;
  tl_uint8 flags = 0;
  tl_uint8 flags2 = 0;  // bit 0: the closing animation was turned back

  bool InEffect() const { return effectTime > 0.0f; }
  // The part of the bar filled: the effect time left while in effect, else how much of
  // the resistance is used up.
  tl_float32 Fill() const;
};

// The gauge length for a maximum resistance, piecewise linear over the length table.
tl_float32 ResistGaugeLength(tl_float32 max);
// The table: five (threshold, length) pairs, a threshold of -1 ends it; editable.
struct ResistGaugeLengthPair {
  tl_float32 threshold;
  tl_float32 length;
};
ResistGaugeLengthPair (&ResistGaugeLengthTable())[5];

class ResistGaugeMenuManImpl {
 public:
  static constexpr tl_int32 kNodes = 4;
  static constexpr tl_int32 kIcons[4] = {6002, 6001, 6000, 6003};

  static ResistGaugeMenuManImpl* GetInstance();
  static ResistGaugeMenuManImpl* Find();
  static void Destroy();

  ResistGaugeMenuManImpl();
  virtual ~ResistGaugeMenuManImpl();
  ResistGaugeMenuManImpl(const ResistGaugeMenuManImpl&) = delete;
  ResistGaugeMenuManImpl& operator=(const ResistGaugeMenuManImpl&) = delete;

  // Once a frame from the menu manager's update, with the local player's game data.
  void Sync();
  void SetNode(tl_int32 kind, tl_int32 iconId, tl_float32 value, tl_float32 max, tl_float32 effectTime,
               tl_float32 effectTotal, bool forceFull);
  void RequestClose(tl_int32 kind);
  void ReleaseAll();

  ResistGaugeNode* GetActive() const { return active_; }
  ResistGaugeNode* FindActive(tl_int32 kind) const;
  DbgMenuStaticLabelNode* GetDialogDebugNode() const { return dialogDebugNode_; }

 private:
  ResistGaugeNode* active_ = nullptr;
  ResistGaugeNode* free_ = nullptr;
  ResistGaugeNode* storage_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  DbgMenuStaticLabelNode* dialogDebugNode_ = nullptr;
  tl_float32 testInput_ = 0.0f;
};

// The bars of the player gauge root.
class ResistGaugeBars {
 public:
  struct Request {
    Request* next = nullptr;
    tl_int32 slot = -1;
    tl_int32 slotArg = -1;
    ResistGaugeNode* node = nullptr;
    tl_uint8 flags = 0;  // bits 0-1: 1 open, 2 close; bit 2 started
  };

  void Init(EzMenu::EzMenuDialog* owner);
  // The four bar objects of the owner; true when all four exist.
  bool FindBars();
  void Update(tl_float32 dt);
  void QueueRequest(bool open, tl_int32 slot, ResistGaugeNode* node, tl_int32 slotArg);

  EzMenu::EzMenuDlgObj* bars[4] = {};
  EzMenu::EzMenuDialog* owner = nullptr;
  Request requests[4];
  Request* queue = nullptr;
  tl_float32 timers[4] = {};

 private:
  void ServeQueue();
};

class ZarnMenuDlgResistGauge : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgResistGauge() {}
  ~ZarnMenuDlgResistGauge() override;
  // 8120 fill, 8121 length, 8122 icon id, 8123 in effect, 1004 the widgets set up,
  // 1007 refreshed.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void SetupWidgets();
  void Refresh(bool changed);

  tl_int32 m_iconId = -1;
  tl_float32 m_fill = 0.0f;
  tl_float32 m_length = 0.0f;
  bool m_inEffect = false;
  EzMenu::EzMenuDlgObj* m_icon = nullptr;
  EzMenu::EzMenuDlgObj* m_bar0 = nullptr;
  EzMenu::EzMenuDlgObj* m_bar1 = nullptr;
  EzMenu::EzMenuDlgObj* m_scale = nullptr;
  EzMenu::EzMenuDlgObj* m_plate = nullptr;
  EzMenu::EzMenuDlgObj* m_endCap = nullptr;
  bool m_iconChanged = true;
  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

}  // namespace NS_ZARN
