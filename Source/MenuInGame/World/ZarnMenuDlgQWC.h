// The tendency screen: the world's and the character's tendencies (the game data's
// tendency block) drawn as seven lines, six key stones and one stone pillar, each in up
// to three layers: layer 0 always, layer 1 for a positive and layer 2 for a negative
// white-black value, whose size sets the layer's opacity. The controller reads the
// values every frame while the screen is active, sends them to the three picture
// dialogs, pages (menu state 22: 5 open asked, 3 opening, 1 and 2 the pages, 6 close
// asked, 4 closing, 0 closed) and plays the screen's open and close. Registered by name
// as "ZarnMenuDlgQWC", "ZarnMenuDlgQWCLine", "ZarnMenuDlgQWCKeyStone",
// "ZarnMenuDlgQWCStonepillar" and "ZarnMenuDlgObjQWCItemAlpha".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct QwcData;

struct TendencyPair {
  tl_float32 whiteBlack = 0.0f;
  tl_float32 leftRight = 0.0f;
};

// The opacity byte of a magnitude: magnitude / 200 x 255, the magnitude taken at most
// 200 (so that larger ones stay opaque).
tl_uint32 TendencyOpacity(tl_float32 magnitude);
// The seven pairs of the tendency block in screen order (lines 0..6; pair 6 is the
// character's, drawn by the pillar).
void ReadTendencyPairs(const QwcData& data, TendencyPair (&pairs)[7]);
// A number of a property or event value: integers and floats as floats, anything else 0.
tl_float32 TendencyValue(const VaRerez::VaRerezValue& value);

class ZarnMenuDlgObjQWCItemAlpha : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgObjQWCItemAlpha() {}
  ~ZarnMenuDlgObjQWCItemAlpha() override {}
  // The top byte of the colour is the opacity of the magnitude.
  void AdjustColour(tl_uint32& colour) override;
  // 7140: the magnitude, the absolute value of the number.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_float32 magnitude = 1000.0f;
};

class ZarnMenuDlgQWCLine : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kLines = 7;
  static tl_int32 SegmentCount(tl_int32 line) { return line == 2 || line == 3 ? 2 : line == 6 ? 4 : 1; }

  ZarnMenuDlgQWCLine() {}
  ~ZarnMenuDlgQWCLine() override {}
  void Update(float dt) override;
  // 8090 (index, value) the white-black value of a pair, 8091 its left-right value.
  void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) override;
  void OnOpen() override;

  TendencyPair pairs[kLines];
};

class ZarnMenuDlgQWCKeyStone : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStones = 6;

  ZarnMenuDlgQWCKeyStone() {}
  ~ZarnMenuDlgQWCKeyStone() override {}
  void Update(float dt) override;
  void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) override;
  void OnOpen() override;

  TendencyPair pairs[kStones];
};

class ZarnMenuDlgQWCStonepillar : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgQWCStonepillar() {}
  void Update(float dt) override;
  // The base's, then 8090 the white-black value, 8091 the left-right value.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override;

  TendencyPair pair;
};

class ZarnMenuDlgQWC : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 22;
  static constexpr const tl_wchar* kLineDialog = u"DIALOG_QWC\u30E9\u30A4\u30F3\u30C0\u30A4\u30A2\u30ED\u30B0";
  static constexpr const tl_wchar* kKeyStoneDialog = u"DIALOG_QWC\u8981\u77F3\u30C0\u30A4\u30A2\u30ED\u30B0";
  static constexpr const tl_wchar* kPillarDialog = u"DIALOG_QWC\u77F3\u67F1\u30C0\u30A4\u30A2\u30ED\u30B0";
  static constexpr const tl_wchar* kPlacementDialog = u"DIALOG_I04\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

  // The debug page is built under the menu manager's debug node when there is one.
  ZarnMenuDlgQWC();
  ~ZarnMenuDlgQWC() override;
  void Update(float dt) override;
  void OnOpen() override {}
  // "QWC Menu" under the node: one page per pair with its white-black and left-right
  // values (-200 to 200 in steps of 0.1). Nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }

  void ReadTendencies();
  void SendTendencies();
  void HandleInput();

  tl_uint8 active = 0;
  tl_int32 page = 1;
  TendencyPair pairs[7];
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
