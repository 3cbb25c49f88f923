// The game's logging: the built-in logging configuration, and a manager that keeps the
// game's log category names as a tree of dot-separated names under the root name
// "Zarn" and offers a debug page on which the categories are inspected and changed
// while the game runs.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct DbgMenuCbRecord;
struct DbgMenuInput;

// Applies "Core_Logging.RootLogger = WARN" to the engine's log manager, when logging is
// on: the line is read into a property store through a memory stream and handed over.
void ConfigureGameLogging();

// One name component of the category tree, on the small-object allocator.
struct ZarnLoggerTreeNode {
  const tl_wchar* name;             // the component in the manager's copy of the registered
                                    // text (ends at "." or the end); null for the root
  ZarnLoggerTreeNode* parent;       // null for the root
  ZarnLoggerTreeNode* nextSibling;  // siblings are sorted by component
  ZarnLoggerTreeNode* firstChild;
  DbgMenuItemNode* page;            // the node's debug page once entered, or null
};

class ZarnLoggerManImp {
 public:
  // "Zarn", then each component from the top down, joined by ".".
  static constexpr const tl_wchar* kRootName = u"Zarn";

  // Makes the manager with an empty root and adds the names registered before it.
  static ZarnLoggerManImp* Create();
  static ZarnLoggerManImp* GetInstance();
  static void Destroy();
  // Adds a full category name (its first component stands for the root and is skipped;
  // a name without "." adds nothing). The manager keeps its own copy of the text, so
  // the caller's may be a temporary. Before the manager exists the name waits in the
  // pending list; the manager's end frees every copy. The value is not used.
  static void RegisterCategory(tl_int32 value, const tl_wchar* name);

  ZarnLoggerManImp() {}
  virtual ~ZarnLoggerManImp();
  ZarnLoggerManImp(const ZarnLoggerManImp&) = delete;
  ZarnLoggerManImp& operator=(const ZarnLoggerManImp&) = delete;

  // With a debug-menu root: the page "ログ管理" with the reload entries and the page of
  // the category tree. Nothing without a root; the page stays null when refused.
  void BuildDebugPage(DbgMenuNode* root);
  // Runs the logging configuration again and rebuilds the tree page.
  void Reload();

  ZarnLoggerTreeNode* GetRoot() const { return root_; }
  DbgMenuStaticLabelNode* GetDebugPage() const { return page_; }
  DbgMenuStaticLabelNode* GetTreePage() const { return treePage_; }

  // The lines of a node's four category entries (0 name, 1 category in effect, 2 level,
  // 3 outputs) and their stepping (2 and 3 only).
  static void DrawCategoryEntry(ZarnLoggerTreeNode* node, DbgMenuDraw& draw, tl_int32 index);
  static void UpdateCategoryEntry(ZarnLoggerTreeNode* node, const DbgMenuInput& input, tl_int32 index);
  // The page of a child, built when the entry is entered.
  static DbgMenuItem* EnterChild(ZarnLoggerTreeNode* node, const DbgMenuInput& input, tl_int32 unused);

 private:
  void AddName(const tl_wchar* name);
  void BuildTreePage();

  ZarnLoggerTreeNode* root_ = nullptr;
  DbgMenuStaticLabelNode* page_ = nullptr;
  DbgMenuStaticLabelNode* treePage_ = nullptr;
};

}  // namespace NS_ZARN
