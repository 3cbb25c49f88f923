/*
 * Keeps a tree of log category names and shows it as debug-menu pages where level and output can
 * be changed while the program runs. RegisterCategory copies a name into a list and, once the
 * manager exists, into the tree; Create replays the names that came earlier. Nodes hold no
 * settings: these are read from and written to the logging library's category repository under the
 * full dotted name. Page entries point at nodes and nodes at the kept texts, so teardown takes the
 * tree page first, then the tree, and the texts last.
 */
#include "Source/Sys/ZarnLoggerManImp.h"

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

ZarnLoggerManImp* g_loggerMan = nullptr;

// Every registered name, copied: the tree's nodes point into these texts, so a caller's
// temporary text may go away at once. Names registered before the manager exists wait
// here until it is made; the manager's end frees them all.
struct KeptName {
  tl_int32 value;
  KeptName* next;
  tl_wchar* text;  // in the same block, after the record
};
KeptName* g_namesFirst = nullptr;
KeptName* g_namesLast = nullptr;

// Puts record and text in one allocation, so one TLDeallocate frees both. A 7-character name takes
// 8 units after the record, the eighth for the terminator. Returns null, with the list unchanged,
// when the allocation fails.
KeptName* KeepName(tl_int32 value, const tl_wchar* name) {
  tl_size length = 0;
  while (name[length]) ++length;
  void* block = TLAllocate(sizeof(KeptName) + (length + 1) * sizeof(tl_wchar), alignof(KeptName), TLGetDefaultHeap());
  if (!block) return nullptr;
  tl_wchar* text = reinterpret_cast<tl_wchar*>(static_cast<tl_uint8*>(block) + sizeof(KeptName));
  for (tl_size i = 0; i <= length; ++i) text[i] = name[i];
  KeptName* kept = new (block) KeptName{value, nullptr, text};
  if (g_namesLast) {
    g_namesLast->next = kept;
  } else {
    g_namesFirst = kept;
  }
  g_namesLast = kept;
  return kept;
}

// Call only once no tree node is left, since node names point into these blocks.
void FreeKeptNames() {
  while (KeptName* kept = g_namesFirst) {
    g_namesFirst = kept->next;
    TLDeallocate(kept);
  }
  g_namesLast = nullptr;
}

// ---- tree nodes

ZarnLoggerTreeNode* NewTreeNode(const tl_wchar* name, ZarnLoggerTreeNode* parent) {
  // The node keeps the name pointer without copying the text. Its memory comes from the small
  // object allocator, so DeleteTree must free it there with the same size and alignment.
  void* memory = TLGetGlobalSmallObjectAllocator()->AllocateAligned(sizeof(ZarnLoggerTreeNode),
                                                                    alignof(ZarnLoggerTreeNode));
  if (!memory) return nullptr;
  return new (memory) ZarnLoggerTreeNode{name, parent, nullptr, nullptr, nullptr};
}

void DeleteTree(ZarnLoggerTreeNode* node) {
  if (!node) return;
  ZarnLoggerTreeNode* child = node->firstChild;
  while (child) {
    // The next sibling is read before the child goes, because the link lies inside the freed node.
    ZarnLoggerTreeNode* next = child->nextSibling;
    DeleteTree(child);
    child = next;
  }
  DbgMenuRemoveOwned(node->page);
  TLGetGlobalSmallObjectAllocator()->FreeSizedAligned(node, sizeof(ZarnLoggerTreeNode), alignof(ZarnLoggerTreeNode));
}

bool IsComponentEnd(tl_wchar c) { return c == 0 || c == u'.'; }

// A node's name runs on to the end of the registered text, for example "AI.Path" for the node AI;
// this finds where its own part stops, here 2.
tl_size ComponentLength(const tl_wchar* component) {
  tl_size n = 0;
  while (component && !IsComponentEnd(component[n])) ++n;
  return n;
}

// Components compared as 16-bit characters; "." counts as the end.
int CompareComponents(const tl_wchar* a, const tl_wchar* b) {
  // An ended component counts as 0, so a prefix sorts first: "AI" is below "AIX", while "AI.Path"
  // equals "AI".
  for (;;) {
    const tl_uint32 ca = IsComponentEnd(*a) ? 0 : *a;
    const tl_uint32 cb = IsComponentEnd(*b) ? 0 : *b;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    ++a;
    ++b;
  }
}

// Adds the rest of a name below the node: the part after the next "." names the child.
void AddPath(ZarnLoggerTreeNode* node, const tl_wchar* text) {
  // Text before the first dot is skipped unchecked and stands for the root, so a name without a
  // dot adds nothing. "X.AI.Path" first gives the root a child named "AI.Path", compared as AI,
  // then gives that one a child "Path".
  for (;;) {
    while (*text && *text != u'.') ++text;
    if (*text == 0) return;
    ++text;
    // Walking the links rather than the nodes lets an insertion treat the head and the middle
    // alike. Siblings stay in ascending order, so the walk ends at the match or at the place for a
    // new node.
    ZarnLoggerTreeNode** link = &node->firstChild;
    while (*link && CompareComponents((*link)->name, text) < 0) link = &(*link)->nextSibling;
    if (*link && CompareComponents((*link)->name, text) == 0) {
      node = *link;
      continue;
    }
    ZarnLoggerTreeNode* child = NewTreeNode(text, node);
    if (!child) return;
    child->nextSibling = *link;
    *link = child;
    node = child;
  }
}

// Climbs to the root first and appends on the way back, so the outermost component comes first.
// The root has a null name and appears as kRootName.
void AppendFullName(const ZarnLoggerTreeNode* node, DbgMenuString& out) {
  if (!node->parent) {
    out = ZarnLoggerManImp::kRootName;
    return;
  }
  AppendFullName(node->parent, out);
  out.append(u".");
  out.append(node->name, ComponentLength(node->name));
}

DbgMenuString FullName(const ZarnLoggerTreeNode* node) {
  DbgMenuString name;
  AppendFullName(node, name);
  return name;
}

// ---- the category entries

TLLG::TLCategoryRepository* Repository() { return TLLG::TLLogManager::GetInstance()->GetCategoryRepository(); }

const tl_int32 kLevels[] = {TLLG::kTLLogLevelDebug, TLLG::kTLLogLevelInfo,  TLLG::kTLLogLevelNotice,
                            TLLG::kTLLogLevelWarn,  TLLG::kTLLogLevelError, TLLG::kTLLogLevelFatal,
                            TLLG::kTLLogLevelNever};
constexpr tl_int32 kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);

const tl_wchar* const kOutputs[] = {u"TTY4", u"TTY5", u"TTY6",  u"TTY7", u"TTY8",
                                    u"TTY9", u"TTY10", u"TTY11", u"TTY12"};
constexpr tl_int32 kOutputCount = sizeof(kOutputs) / sizeof(kOutputs[0]);

// The index of the text in the table, -1 when absent.
tl_int32 FindOutput(const TLString& name) {
  for (tl_int32 i = 0; i < kOutputCount; ++i) {
    if (name == kOutputs[i]) return i;
  }
  return -1;
}

// Removes the own categories of every node below, so that they follow the node again.
void RemoveDescendantCategories(TLLG::TLCategoryRepository* repository, const ZarnLoggerTreeNode* node) {
  for (const ZarnLoggerTreeNode* child = node->firstChild; child; child = child->nextSibling) {
    repository->RemoveCategory(FullName(child).c_str());
    RemoveDescendantCategories(repository, child);
  }
}

// One step of an index over 0..last without wrap; the reset input keeps the index.
tl_int32 StepIndex(const DbgMenuInput& input, tl_int32 index, tl_int32 last) {
  tl_int32 stepped = index;
  DbgMenuStepValue(input, 0, 1, &stepped, 0, last, index);
  return stepped;
}

// GetCategory may hand back a category of another name, whose settings then apply to this node.
// Stepping must not alter that one, so a category under the full name is created with the new
// level and the same appenders; if the name already matches, the level is set in place.
void StepLevel(const ZarnLoggerTreeNode* node, const DbgMenuInput& input) {
  TLLG::TLCategoryRepository* repository = Repository();
  if (!repository) return;
  const DbgMenuString full = FullName(node);
  TLLG::TLCategory* effect = repository->GetCategory(full.c_str());
  if (!effect) return;
  tl_int32 index = 0;
  while (index < kLevelCount && kLevels[index] != effect->GetLevel()) ++index;
  // A level outside the table has no position to step from and is left as it is.
  if (index == kLevelCount) return;
  const tl_int32 stepped = StepIndex(input, index, kLevelCount - 1);
  // An unchanged index, as at either end of the table, must return here, or the categories below
  // would be removed for nothing.
  if (stepped == index) return;
  if (effect->GetName() != full.c_str()) {
    TLLG::TLCategory* own = repository->CreateCategory(full.c_str());
    if (!own) return;
    own->SetLevel(kLevels[stepped]);
    own->SetTerminating(false);
    for (auto it = effect->GetFirstAppender(); it != effect->GetAppenderEnd(); ++it) own->AddAppender(*it);
  } else {
    effect->SetLevel(kLevels[stepped]);
  }
  RemoveDescendantCategories(repository, node);
}

void StepOutput(const ZarnLoggerTreeNode* node, const DbgMenuInput& input) {
  TLLG::TLCategoryRepository* repository = Repository();
  if (!repository) return;
  const DbgMenuString full = FullName(node);
  TLLG::TLCategory* effect = repository->GetCategory(full.c_str());
  if (!effect) return;
  tl_int32 index = 0;
  // No appenders counts as index 0, so one step up gives index 1, TTY5. A first output outside the
  // table is left alone.
  if (effect->HasAppenders()) {
    index = FindOutput((*effect->GetFirstAppender())->GetName());
    if (index < 0) return;
  }
  const tl_int32 stepped = StepIndex(input, index, kOutputCount - 1);
  if (stepped == index) return;
  TLLG::TLCategory* own = effect;
  if (effect->GetName() != full.c_str()) {
    own = repository->CreateCategory(full.c_str());
    if (!own) return;
    // The level is carried over so that a new output does not also change what is logged.
    own->SetLevel(effect->GetLevel());
    own->SetTerminating(false);
  } else {
    own->ClearAppenders();
  }
  if (repository->HasAppender(kOutputs[stepped])) own->AddAppender(repository->GetAppender(kOutputs[stepped]));
  RemoveDescendantCategories(repository, node);
}

// ---- the pages

const tl_wchar* const kReloadPaths[] = {u"config:/log.properties", u"debug:/log.properties",
                                        u"/app_home/N:/ZARN/data/DVDROOT/log.properties"};

void DrawReload(ZarnLoggerManImp*, DbgMenuDraw& draw, tl_int32 index) {
  draw.PrintLineF(u"※Push【□+○】Load[%s]", kReloadPaths[index]);
}

void UpdateReload(ZarnLoggerManImp* manager, const DbgMenuInput& input, tl_int32) {
  if (input.IsHeldDecide()) manager->Reload();
}

void DrawChild(ZarnLoggerTreeNode* node, DbgMenuDraw& draw, tl_int32) {
  const DbgMenuString component(node->name, ComponentLength(node->name));
  draw.PrintLineF(u"[%s](*)", component.c_str());
}

// A child's page takes the child's label as its title.
tl_int32 ChildTitle(ZarnLoggerTreeNode* node, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  const DbgMenuString component(node->name, ComponentLength(node->name));
  record.text->FormatUnchecked(u"[%s](*)", component.c_str());
  return 0;
}

// The four category entries, "---" and one entry per child.
void FillTreePage(DbgMenuNode* page, ZarnLoggerTreeNode* node) {
  // DrawCategoryEntry and UpdateCategoryEntry choose by this index, so both must follow a change
  // in the order.
  for (tl_int32 index = 0; index < 4; ++index) {
    AddDbgMenuCallbackItem(page, node, &ZarnLoggerManImp::UpdateCategoryEntry, &ZarnLoggerManImp::DrawCategoryEntry,
                           index);
  }
  AddDbgMenuStaticLabel(page, u"---");
  for (ZarnLoggerTreeNode* child = node->firstChild; child; child = child->nextSibling) {
    // Only an entry is added here; the child's own page is built in EnterChild, when someone opens
    // it.
    DbgMenuAddOwned(page, new DbgMenuEzReplaceCbItem<ZarnLoggerTreeNode, tl_int32>(
                              child, &ZarnLoggerManImp::EnterChild, &DrawChild, 0));
  }
}

}  // namespace

void ConfigureGameLogging() {
  if (!TLLG::TLLogManager::IsEnabled()) return;
  // The array is exactly full: 31 characters and the terminator make 32, so a longer text does not
  // compile. The sizeof below passes the terminator to the stream as well.
  static const char kConfiguration[32] = "Core_Logging.RootLogger = WARN\n";
  TLSystemProperties store(TLGetDefaultHeap());
  TLIO::TLMemoryInputStream stream(kConfiguration, sizeof(kConfiguration));
  store.LoadFromStream(&stream, kTLTextEncodingNative, true);
  TLLG::TLLogManager::ConfigureFromProperties(store, nullptr);
}

// ---- the manager

ZarnLoggerManImp* ZarnLoggerManImp::Create() {
  if (g_loggerMan) return g_loggerMan;
  g_loggerMan = new (TLGetDefaultHeap()) ZarnLoggerManImp();
  if (!g_loggerMan) return nullptr;
  g_loggerMan->root_ = NewTreeNode(nullptr, nullptr);
  for (KeptName* kept = g_namesFirst; kept; kept = kept->next) g_loggerMan->AddName(kept->text);
  return g_loggerMan;
}

ZarnLoggerManImp* ZarnLoggerManImp::GetInstance() { return g_loggerMan; }

// The destructor also frees the kept names, so a later Create starts with a bare root until names
// are registered again.
void ZarnLoggerManImp::Destroy() {
  TLDelete(g_loggerMan);
  g_loggerMan = nullptr;
}

void ZarnLoggerManImp::RegisterCategory(tl_int32 value, const tl_wchar* name) {
  if (!name) return;
  KeptName* kept = KeepName(value, name);
  // Before the manager exists the name just waits in the list. Afterwards it enters the tree at
  // once, but a page already built shows it only after being rebuilt.
  if (kept && g_loggerMan) g_loggerMan->AddName(kept->text);
}

ZarnLoggerManImp::~ZarnLoggerManImp() {
  DbgMenuRemoveOwned(treePage_);
  DeleteTree(root_);
  root_ = nullptr;
  DbgMenuRemoveOwned(page_);
  FreeKeptNames();
}

void ZarnLoggerManImp::AddName(const tl_wchar* name) {
  // Without a root, when its allocation failed, names stay in the list and the tree stays empty.
  if (root_) AddPath(root_, name);
}

void ZarnLoggerManImp::BuildDebugPage(DbgMenuNode* root) {
  if (!root) return;
  page_ = AddDbgMenuStaticLabelNode(root, u"ログ管理");
  if (!page_) return;
  if (DbgMenuStaticLabelNode* reload = AddDbgMenuStaticLabelNode(page_, u"ログプロパティリロード")) {
    for (tl_int32 index = 0; index < 3; ++index) {
      AddDbgMenuCallbackItem(reload, this, &UpdateReload, &DrawReload, index);
    }
  }
  BuildTreePage();
}

// Runs again on reload, so the old page is removed first. The reload entries sit on a sibling
// page, so the entry that triggers this is not on the page being removed.
void ZarnLoggerManImp::BuildTreePage() {
  DbgMenuRemoveOwned(treePage_);
  if (!page_ || !root_) return;
  treePage_ = AddDbgMenuStaticLabelNode(page_, u"ログカテゴリ");
  if (treePage_) FillTreePage(treePage_, root_);
}

void ZarnLoggerManImp::Reload() {
  ConfigureGameLogging();
  BuildTreePage();
}

void ZarnLoggerManImp::DrawCategoryEntry(ZarnLoggerTreeNode* node, DbgMenuDraw& draw, tl_int32 index) {
  if (index < 0 || index > 3) {
    draw.PrintLine(u"unknown");
    return;
  }
  TLLG::TLCategoryRepository* repository = Repository();
  const DbgMenuString full = FullName(node);
  TLLG::TLCategory* effect = repository ? repository->GetCategory(full.c_str()) : nullptr;
  if (!effect) {
    draw.PrintLine(u"?謎?");
    return;
  }
  switch (index) {
    case 0:
      draw.PrintLineF(u"%s <カテゴリ名", full.c_str());
      break;
    case 1:
      // This name differs from the full name when the node has no category of its own, and tells
      // which one supplies the settings.
      draw.PrintLineF(u"%s <使用中の設定", effect->GetName().c_str());
      break;
    case 2:
      if (effect->GetLevel() == TLLG::kTLLogLevelNever) {
        draw.PrintLine(u"【NEVER】<ログレベル");
      } else {
        draw.PrintLineF(u"【%s】<ログレベル", TLLogLevelName(effect->GetLevel()));
      }
      break;
    default: {
      DbgMenuString outputs;
      for (auto it = effect->GetFirstAppender(); it != effect->GetAppenderEnd(); ++it) {
        if (it != effect->GetFirstAppender()) outputs.append(u", ");
        outputs.append((*it)->GetName().c_str());
      }
      draw.PrintLineF(u"【%s】<出力先", outputs.c_str());
      break;
    }
  }
}

// Entries 0 and 1 are display only.
void ZarnLoggerManImp::UpdateCategoryEntry(ZarnLoggerTreeNode* node, const DbgMenuInput& input, tl_int32 index) {
  if (index == 2) StepLevel(node, input);
  if (index == 3) StepOutput(node, input);
}

DbgMenuItem* ZarnLoggerManImp::EnterChild(ZarnLoggerTreeNode* node, const DbgMenuInput& input, tl_int32) {
  // Without the decide flag the page from the last entry is returned, null if there was none. With
  // it the page is built anew, so children registered since then appear.
  if (!(input.flags & DbgMenuInput::kDecide)) return node->page;
  DbgMenuRemoveOwned(node->page);
  auto* page = new DbgMenuEzCbExStaticLabelNode<ZarnLoggerTreeNode, tl_int32>(u"ZarnLoggerTreeNode", node,
                                                                               &ChildTitle, 0);
  if (page) FillTreePage(page, node);
  // Remembered so that the next entry or DeleteTree can remove it.
  node->page = page;
  return page;
}

}  // namespace NS_ZARN
