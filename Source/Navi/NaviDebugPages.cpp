// The navigation debug pages of parts and agents.
#include <string>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"

namespace NS_ZARN {

namespace {

// ---- the pages' rows

// A byte switch: "%s" with ON or OFF.
class NaviByteSwitch : public DbgMenuItem {
 public:
  // The row edits the byte in place through a borrowed pointer, so the object holding the byte
  // must outlive the row.
  NaviByteSwitch(const tl_wchar* format, tl_uint8* value) : format_(format), value_(value) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    // Increase, decrease and decide all toggle, so there is no direction: a second increase undoes
    // the first. A byte of 5 reads as ON and goes to 0, then to 1.
    if (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) {
      *value_ = *value_ ? 0 : 1;
    }
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override { draw.PrintLineF(format_, DbgMenuBoolText(3, *value_ != 0)); }

 private:
  const tl_wchar* format_;
  tl_uint8* value_;
};

// A row whose text the part gives each draw.
class NaviPartText : public DbgMenuItem {
 public:
  typedef std::u16string (*TextFn)(const NaviMeshParts& part);
  // The part is dereferenced at each draw without a check, so it must be non-null and outlive the
  // row; the page builder turns a null part away.
  NaviPartText(const NaviMeshParts* part, TextFn text) : part_(part), text_(text) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override { draw.PrintLine(text_(*part_).c_str()); }

 private:
  const NaviMeshParts* part_;
  TextFn text_;
};

// Shows where the part's world matrix puts the local point (1, 1, 1). Under a pure translation by
// (5, 0, 0) the row reads 6, 1, 1 and a last value of 1.
std::u16string NaviOffsetText(const NaviMeshParts& part) {
  const Vec4 p = NaviTransformPoint(part.GetWorldMatrix(), Vec4{1.0f, 1.0f, 1.0f, 1.0f});
  tl_wchar text[96];
  TLFormatW(text, 95, u"Offset:1.0,1.0,1.0 -> %f, %f, %f, %f", static_cast<double>(p.x), static_cast<double>(p.y),
            static_cast<double>(p.z), static_cast<double>(p.w));
  return text;
}

std::u16string NaviTypeIndexText(const NaviMeshParts& part) {
  tl_wchar text[32];
  TLFormatW(text, 31, u"PartsTypeIndex:%d", part.GetPartIndex());
  return text;
}

std::u16string NaviRelatedGatesText(const NaviMeshParts& part) {
  std::u16string text = u"関連ゲートノード[WorldBlockIdx/GateNodeIdx]:";
  // Each pair is block index, then gate index, in the order AddRelatedGate stored them.
  for (const auto& gate : part.GetRelatedGates()) {
    tl_wchar pair[32];
    TLFormatW(pair, 31, u"[%d/%d]", gate.first, gate.second);
    text += pair;
  }
  return text;
}

std::u16string NaviBanksText(const NaviMeshParts& part) {
  std::u16string text = u"ノードバンク一覧\n";
  const NvmView& mesh = part.GetMesh();
  for (tl_uint32 i = 0; i < mesh.GetBankCount(); ++i) {
    NvmBank bank;
    // An unreadable bank is skipped but keeps its number, so the listed indices may have gaps and
    // still match the mesh's bank indices.
    if (!mesh.ReadBank(i, &bank)) continue;
    tl_wchar line[80];
    TLFormatW(line, 79, u"　BankIdx:%d>[EntityID:%d][NumNode:%d]\n", static_cast<tl_int32>(i), bank.entityId,
              bank.numNode);
    text += line;
  }
  return text;
}

// The agent's page: opening it asks the agent to report its failed searches.
class NaviAgentPage : public DbgMenuStaticLabelNode {
 public:
  explicit NaviAgentPage(NvmAgentPath* agent) : DbgMenuStaticLabelNode(u"NvmAgentPath"), agent_(agent) {}
  // The flag is set before the base class opens the page, and this class does not reset it
  // afterwards.
  void OpenInViews(tl_uint32 mask) override {
    agent_->reportFailures = 1;
    DbgMenuStaticLabelNode::OpenInViews(mask);
  }

 private:
  NvmAgentPath* agent_;
};

// "Over write nvm mtx[push]": the block's parts take the page's offsets as their matrix.
class NaviOverwriteAction : public DbgMenuItem {
 public:
  // Keeps a pointer to the caller's three floats, the same ones the tweakers edit, so a push uses
  // the values as they stand at that moment.
  NaviOverwriteAction(NaviBlockRecord* block, tl_float32* offset) : block_(block), offset_(offset) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (!(input.flags & DbgMenuInput::kDecide)) return;
    // The copy gives a real array of three, which the function's array reference needs and a plain
    // pointer cannot supply.
    const tl_float32 offset[3] = {offset_[0], offset_[1], offset_[2]};
    NaviOverwriteBlockMatrices(block_, offset);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override { draw.PrintLine(u"Over write nvm mtx[push]"); }

 private:
  NaviBlockRecord* block_;
  tl_float32* offset_;
};

}  // namespace

// Replaces the whole matrix, so rotation and scale from the part's placement are lost too. The
// offset goes into column 3, which NaviTransformPoint adds: offset (10, 0, -5) moves the point (1,
// 2, 3) to (11, 2, -2).
void NaviOverwriteBlockMatrices(NaviBlockRecord* block, const tl_float32 (&offset)[3]) {
  if (!block) return;
  Mtx34 m = Mtx34Identity;
  m.m[0][3] = offset[0];
  m.m[1][3] = offset[1];
  m.m[2][3] = offset[2];
  for (tl_int32 i = 0; i < block->GetMeshPartCount(); ++i) {
    // A slot without a part is passed over and the rest still get the matrix.
    if (NaviMeshParts* part = block->GetMeshPart(i)) part->SetWorldMatrix(m);
  }
}

// The rows point into the caller's offset array, so it must outlive the page and not be a local of
// the caller.
void NaviAddBlockMatrixTest(NaviBlockRecord* block, tl_float32 (&offset)[3], DbgMenuItemNode* page) {
  if (!block || !page) return;
  DbgMenuAddOwned(page, new NaviOverwriteAction(block, offset));
  AddDbgMenuTweaker<tl_float32>(page, &offset[0], u"Test Offset X:%.1f", -1000.0f, 1000.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &offset[1], u"Test Offset Y:%.1f", -1000.0f, 1000.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &offset[2], u"Test Offset Z:%.1f", -1000.0f, 1000.0f, 0.1f, 0, 1.0f);
}

DbgMenuItemNode* NaviBuildPartDebugPage(NaviMeshParts* part, DbgMenuItemNode* parent) {
  if (!part || !parent) return nullptr;
  // A part without a name still needs a visible title, hence the fixed one.
  DbgMenuLabelNode* page = AddDbgMenuLabelNode(parent, part->GetName().empty() ? u"NaviMeshParts" : part->GetName().c_str());
  if (!page) return nullptr;
  // This row and the next two edit fields inside the part, so the part has to stay alive as long
  // as the page does.
  DbgMenuAddOwned(page, new NaviByteSwitch(u"パーツ描画するか Draw Parts %s", &part->drawParts));
  DbgMenuAddOwned(page, new NaviByteSwitch(u"メッシュのインデックスを描画するか Draw Parts %s", &part->drawIndices));
  AddDbgMenuTweaker<tl_int32>(page, &part->highlightIndex, u"ハイライトするメッシュのインデックス %d", -1, 100000, 1, 0, 1.0f);
  // This one is bound to a global switch, not to the part, so a change here shows on the page of
  // every other part as well.
  AddDbgMenuTweaker<tl_int32>(page, &GetNaviPathSwitches().drawOnlyIndex, u"指定のメッシュIdxを描画する:Idx%d", -1, 9999, 1, 0,
                              1.0f);
  AddDbgMenuStaticLabel(page, u"Node list switch test[push enter]");
  AddDbgMenuStaticLabel(page, u"Print NaviMesh Info[push enter]");
  DbgMenuAddOwned(page, new NaviPartText(part, &NaviOffsetText));
  DbgMenuAddOwned(page, new NaviPartText(part, &NaviTypeIndexText));
  AddDbgMenuStaticLabel(page, u"NaviMeshGroup>");
  DbgMenuAddOwned(page, new NaviPartText(part, &NaviRelatedGatesText));
  DbgMenuAddOwned(page, new NaviPartText(part, &NaviBanksText));
  return page;
}

DbgMenuItemNode* NaviBuildAgentDebugPage(NvmAgentPath* agent, DbgMenuItemNode* parent) {
  if (!agent || !parent) return nullptr;
  // The page is a class of its own because opening it has a side effect on the agent.
  NaviAgentPage* page = DbgMenuAddOwned(parent, new NaviAgentPage(agent));
  if (!page) return nullptr;
  DbgMenuAddOwned(page, new NaviByteSwitch(u"検索パス描画　Draw Path Finding Result %s", &agent->drawPath));
  DbgMenuAddOwned(page, new NaviByteSwitch(u"検索パスIdx描画　Draw Path Finding Result Idx %s", &agent->drawPathIndices));
  // The tweakers write straight into the agent, within 0 to 10 in steps of 0.1, with no apply
  // step.
  AddDbgMenuTweaker<tl_float32>(page, &agent->nodeReachRadius, u"ノード到達判定半径:%.1f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &agent->startHeightOffset, u"キャラ高さY軸オフセット:%.1f", 0.0f, 10.0f, 0.1f, 0, 1.0f);
  return page;
}

}  // namespace NS_ZARN
