// The AI Lua manager's debug page.
#include <new>

#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

// Callback form that AddDbgMenuCallbackItem takes; the integer argument is unused because the
// figure comes straight from the manager.
void DrawMemory(AiLuaMan* lua, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"メモリ使用量[kByte]:%d", lua->GetMemoryUsageKB());
}

void Button(AiLuaMan* lua, tl_int32 value) { lua->DebugButton(value); }

// The collection timer as the page shows it.
class CollectionTimerLabel : public DbgMenuItem {
 public:
  explicit CollectionTimerLabel(const AiLuaMan* lua) : lua_(lua) {}
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    // Widened to double, the type that %f reads.
    draw.PrintLineF(u"CGTimer:%f", static_cast<tl_float64>(lua_->GetCollectionTimer()));
  }

 private:
  const AiLuaMan* lua_;
};

}  // namespace

void AiLuaMan::BuildDebugPage(DbgMenuNode* parent) {
  // An existing page is kept, so a second call adds no duplicate items.
  if (debugPage_ || !parent) return;
  debugPage_ = AddDbgMenuStaticLabelNode(parent, u"AiLuaMan");
  if (!debugPage_) return;
  DbgMenuAddOwned(debugPage_, new DbgMenuStaticValLabel<tl_int32>(u"WorldAreaIdx:%d", &worldAreaIndex));
  DbgMenuAddOwned(debugPage_, new DbgMenuStaticValLabel<tl_int32>(u"AreaNo:%d", &areaNo));
  // The label stores this manager's pointer and reads the timer through it at each draw, so the
  // page has to be gone before the manager is.
  DbgMenuAddOwned(debugPage_, new CollectionTimerLabel(this));
  AddDbgMenuCallbackItem<AiLuaMan>(debugPage_, this, nullptr, &DrawMemory, 0);
  DbgMenuAddOwned(debugPage_,
                  new DbgMenuCbLabel<AiLuaMan, tl_int32>(u"Clear Registed Global Value≪push enter≫", this, &Button, 0));
  DbgMenuAddOwned(debugPage_, new DbgMenuCbLabel<AiLuaMan, tl_int32>(u"Test G Clear ≪push enter≫", this, &Button, 100));
}

void AiLuaMan::DeleteDebugPage() { DbgMenuRemoveOwned(debugPage_); }

void AiLuaMan::DebugButton(tl_int32 value) {
  // The value tells the page's buttons apart: 100, from "Test G Clear", goes on to the script
  // call, and other values return here.
  if (value != 100 || !lua_) return;
  // The try covers building the argument list as well as the call, so an exception from either
  // ends as a trace and does not reach the menu.
  try {
    TLSC::TLScriptArgumentList arguments(lua_->GetHeap());
    TLSC::TLScriptCallResult result;
    lua_->Call(result, "_COMMON_Test", arguments);
    // A call that was made but failed reports through its result code, with 0 as success; the
    // catch below handles a call that threw.
    if (result.GetCode() != 0) TraceFailureOnce("function", "_COMMON_Test", lua_->GetErrorString(result.GetCode()));
  } catch (...) {
    TraceFailureOnce("function", "_COMMON_Test", "the call could not be made");
  }
}

}  // namespace NS_ZARN
