/*
 * Keeps the tree of categories, resolves dotted names to categories and sends each event up the
 * tree to the appenders. The root is made on first need, and a node may lack a category, in which
 * case a lookup climbs to the nearest ancestor that has one. Beside the tree stand an index from
 * category to node, where dispatch starts, the registries of appenders and layouts, and a cache of
 * lookups. A change to the categories has to keep tree, index and cache in step. Methods call each
 * other while holding the lock, so its owner must be able to enter it again.
 */
#include <algorithm>
#include <map>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace TLLG {

TL_IMPLEMENT_RUNTIME_CLASS(TLCategory, "TLCategory");
TL_RUNTIME_METHOD(TLCategory, "SetLevel", &TLCategory::SetLevel);
TL_RUNTIME_METHOD(TLCategory, "GetLevel", &TLCategory::GetLevel);
TL_RUNTIME_METHOD(TLCategory, "SetTerminating", &TLCategory::SetTerminating);
TL_RUNTIME_METHOD(TLCategory, "IsTerminating", &TLCategory::IsTerminating);
TL_RUNTIME_METHOD(TLCategory, "GetName", &TLCategory::GetName);
TL_IMPLEMENT_RUNTIME_CLASS(TLCategoryRepository, "TLCategoryRepository");
TL_IMPLEMENT_RUNTIME_CLASS(TLHierarchy, "TLHierarchy");
TL_RUNTIME_BASE_CLASS(TLHierarchy, TLCategoryRepository);
TL_REGISTER_RUNTIME_CLASS(TLLogLevel, "TLLogLevel");

// ---- categories

TLCategory::TLCategory(TLKR::TLAllocator* heap)
    : appenders_(TLKR::TLStdAllocator<TLAppender*>(heap)), name_(heap) {
  // Creating, destroying or removing a category, or changing its level, advances the generation,
  // so a holder of an earlier lookup can tell that it may be out of date. Appenders and the
  // terminating flag are read at each dispatch and do not advance it.
  TLLogManager::AdvanceGeneration();
}

TLCategory::~TLCategory() { TLLogManager::AdvanceGeneration(); }

void TLCategory::SetLevel(TLLogLevel level) {
  level_ = level.value;
  TLLogManager::AdvanceGeneration();
}

void TLCategory::SetNameInternal(const tl_wchar* name, tl_size length) { name_.assign(name, length); }

// A set: adding the same appender twice still delivers an event once for this category. The
// pointer must not be null, as CallAppenders calls through it, and it is not owned.
void TLCategory::AddAppender(TLAppender* appender) { appenders_.insert(appender); }

void TLCategory::AddAppenderByName(const tl_wchar* name) {
  TLCategoryRepository* repository = TLLogManager::GetInstance()->GetCategoryRepository();
  if (repository) AddAppender(repository->GetAppender(name));
}

void TLCategory::RemoveAppender(TLAppender* appender) { appenders_.erase(appender); }

void TLCategory::RemoveAppenderByName(const tl_wchar* name) {
  TLCategoryRepository* repository = TLLogManager::GetInstance()->GetCategoryRepository();
  if (repository) RemoveAppender(repository->GetAppender(name));
}

void TLCategory::ClearAppenders() { appenders_.clear(); }

void TLCategory::CallAppenders(const TLLoggingEvent& event) {
  if (!TLLogLevelPasses(level_, event.logLevel)) return;
  // No ancestor will see the event after a terminating category, so with no appenders here it goes
  // to the repository's default appender. A category that is not terminating simply leaves it to
  // its ancestors.
  if (terminating_ && appenders_.empty()) {
    TLCategoryRepository* repository = TLLogManager::GetInstance()->GetCategoryRepository();
    if (repository) repository->GetAppender(nullptr)->Append(event);
    return;
  }
  for (TLAppender* appender : appenders_) appender->Append(event);
}

// ---- the hierarchy

namespace {

inline bool IsSegmentEnd(tl_wchar c) { return c == 0 || c == u'.'; }

// Segment comparison: '.' counts as the end of the text; by UTF-16 code unit.
struct SegmentLess {
  bool operator()(const tl_wchar* a, const tl_wchar* b) const {
    for (;; ++a, ++b) {
      // Mapping both ends to 0 makes "net.http" equal to the key "net", so the rest of a path can
      // be looked up without cutting out its first segment.
      const tl_wchar ca = IsSegmentEnd(*a) ? 0 : *a;
      const tl_wchar cb = IsSegmentEnd(*b) ? 0 : *b;
      // The end sorts lowest, so "net" comes before "network".
      if (ca != cb) return ca < cb;
      if (ca == 0) return false;
    }
  }
};

// Registry keys: the registered objects' own names; null sorts before every name.
struct NameKey {
  const TLString* name;
};
struct NameLess {
  // Lets find take plain text directly, without building a TLString for each lookup.
  typedef void is_transparent;
  static int Compare(const tl_wchar* a, tl_size na, const tl_wchar* b, tl_size nb) {
    const tl_size n = na < nb ? na : nb;
    for (tl_size i = 0; i < n; ++i) {
      if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    // "app" and "app2" agree over three characters, so the shorter one comes first.
    return na == nb ? 0 : (na < nb ? -1 : 1);
  }
  static int Compare(const tl_wchar* a, const tl_wchar* b) {
    // Null and the empty name are different keys: null compares as -1 against "". The registries
    // keep their default object under null.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    return Compare(a, TLWcslen(a), b, TLWcslen(b));
  }
  static const tl_wchar* Text(const TLString* s) { return s ? s->c_str() : nullptr; }
  bool operator()(const TLString* a, const TLString* b) const { return Compare(Text(a), Text(b)) < 0; }
  bool operator()(const TLString* a, const tl_wchar* b) const { return Compare(Text(a), b) < 0; }
  bool operator()(const tl_wchar* a, const TLString* b) const { return Compare(a, Text(b)) < 0; }
};

}  // namespace

struct TLHierarchy::Impl {
  struct Node;
  typedef std::map<const tl_wchar*, Node*, SegmentLess, TLKR::TLStdAllocator<std::pair<const tl_wchar* const, Node*>>>
      ChildMap;
  struct Node {
    Node(Node* p, const tl_wchar* text, tl_size length, TLKR::TLAllocator* heap)
        : parent(p), children(TLKR::TLStdAllocator<std::pair<const tl_wchar* const, Node*>>(heap)),
          segment(heap) {
      segment.assign(text, length);
    }
    TLCategory* category = nullptr;
    Node* parent;
    ChildMap children;
    TLString segment;
  };
  typedef std::map<TLCategory*, Node*, std::less<TLCategory*>,
                   TLKR::TLStdAllocator<std::pair<TLCategory* const, Node*>>>
      CategoryIndex;
  typedef std::map<const TLString*, TLAppender*, NameLess,
                   TLKR::TLStdAllocator<std::pair<const TLString* const, TLAppender*>>>
      AppenderRegistry;
  typedef std::map<const TLString*, TLLayout*, NameLess, TLKR::TLStdAllocator<std::pair<const TLString* const, TLLayout*>>>
      LayoutRegistry;
  struct CacheEntry {
    // The caller's pointer, not a copy. DropCached reads through it later, so the text must stay
    // alive and unchanged for as long as the entry exists.
    const tl_wchar* name;
    TLCategory* category;
  };
  typedef tessaline2::stdx::xvector<CacheEntry, TLKR::TLStdAllocator<CacheEntry>> NameCache;

  explicit Impl(TLKR::TLAllocator* heap)
      : allocator(heap),
        index(TLKR::TLStdAllocator<std::pair<TLCategory* const, Node*>>(heap)),
        appenders(TLKR::TLStdAllocator<std::pair<const TLString* const, TLAppender*>>(heap)),
        layouts(TLKR::TLStdAllocator<std::pair<const TLString* const, TLLayout*>>(heap)),
        cache(TLKR::TLStdAllocator<CacheEntry>(heap)) {
    cache.reserve(256);
  }

  template <class T, class... Args>
  T* NewObject(Args&&... args) {
    void* memory = TLAllocate(sizeof(T), alignof(T), allocator);
    // Allocation failure gives null instead of a constructor running on no memory; callers pass
    // the null on.
    if (!memory) return nullptr;
    return new (memory) T(static_cast<Args&&>(args)...);
  }

  void DestroyTree(Node* node) {
    if (!node) return;
    // Children go first, since this node's map is the way to them. Removed categories are no
    // longer in the tree and are not reached here.
    for (auto& child : node->children) DestroyTree(child.second);
    TLDelete(node->category);
    TLDelete(node);
  }

  Node* EnsureRoot(TLHierarchy* self) {
    if (root) return root;
    root = NewObject<Node>(nullptr, u"", 0, allocator);
    if (!root) return nullptr;
    root->category = NewObject<TLCategory>(allocator);
    if (root->category) {
      // A fresh tree therefore delivers to the default appender through its root. GetAppender
      // takes the lock that the caller already holds.
      root->category->AddAppender(self->GetAppender(nullptr));
      index.emplace(root->category, root);
    }
    return root;
  }

  // The lookup walk; null when the path does not exist (and nearest is false).
  Node* Walk(const tl_wchar* name, bool nearest) {
    Node* node = root;
    if (!node) return nullptr;
    const tl_wchar* p = name ? name : u"";
    for (;;) {
      if (*p == u'.') ++p;
      // A null or empty name, or a path used up completely, ends here; with no segments at all the
      // result is the root.
      if (*p == 0) return node;
      auto it = node->children.find(p);
      // With only "net" in the tree, "net.http" gives the node of "net" when nearest is true and
      // null when it is false.
      if (it == node->children.end()) return nearest ? node : nullptr;
      node = it->second;
      // The key matched a whole segment, so p now stands on a '.' or at the end.
      p += node->segment.size();
    }
  }

  Node* CreatePath(const tl_wchar* name) {
    Node* node = root;
    const tl_wchar* p = name ? name : u"";
    for (;;) {
      while (*p == u'.') ++p;
      if (*p == 0) return node;
      auto it = node->children.find(p);
      if (it == node->children.end()) {
        tl_size n = 0;
        while (!IsSegmentEnd(p[n])) ++n;
        Node* child = NewObject<Node>(node, p, n, allocator);
        // Nodes made before the failure stay in the tree without a category; Nearest passes over
        // them.
        if (!child) return nullptr;
        // The key points into the child's own segment, not into the caller's text, which may be
        // gone later. The segment must therefore not change while the child is in the map.
        node->children.emplace(child->segment.c_str(), child);
        node = child;
      } else {
        node = it->second;
      }
      p += node->segment.size();
    }
  }

  // If only "a.b.c" was created, the nodes of "a" and "a.b" have no category, and looking up "a.b"
  // climbs to the root's.
  static TLCategory* Nearest(Node* node) {
    while (node && !node->category) node = node->parent;
    return node ? node->category : nullptr;
  }

  TLCategory* EnsureCategory(Node* node) {
    if (node->category) return node->category;
    TLCategory* category = NewObject<TLCategory>(allocator);
    if (!category) return nullptr;
    node->category = category;
    // The full name: the segments below the root, joined with '.'.
    TLString full(allocator);
    // Built from the leaf upwards: "c", then "b.c", then "a.b.c". The root has no parent, so the
    // loop stops before adding it.
    for (Node* n = node; n && n->parent; n = n->parent) {
      if (!full.empty()) full.insert(0, u".", 1);
      full.insert(0, n->segment.c_str(), n->segment.size());
    }
    category->SetNameInternal(full.c_str(), full.size());
    return category;
  }

  void DropCached(const tl_wchar* name) {
    const tl_size n = name ? TLWcslen(name) : 0;
    auto out = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      // Compares only the first n characters, so dropping "net" removes "net" and "net.http", and
      // "network" as well, which merely has to be looked up again. An empty or null name empties
      // the cache.
      const bool match = n == 0 || (it->name && TLWcsncmp(it->name, name, n) == 0);
      // Kept entries move forward in their old order, so the cache stays sorted for the binary
      // search.
      if (!match) *out++ = *it;
    }
    cache.erase(out, cache.end());
  }

  Node* root = nullptr;
  // Declared before the members that follow because retired is initialised from it, and members
  // are initialised in the order of declaration.
  TLKR::TLAllocator* allocator;
  tl_int32 userValue = 4;
  CategoryIndex index;
  AppenderRegistry appenders;
  LayoutRegistry layouts;
  NameCache cache;
  // Removed categories: queued events and layouts may still read them, so they stay
  // (out of the tree) until the repository ends.
  tessaline2::stdx::xvector<TLCategory*, TLKR::TLStdAllocator<TLCategory*>> retired{
      TLKR::TLStdAllocator<TLCategory*>(allocator)};
  // Has to allow its owner in again: GetCategoryCached calls GetCategory, and EnsureRoot calls
  // GetAppender, with the lock already held.
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock;
};

TLHierarchy::TLHierarchy() {
  TLKR::TLAllocator* heap = TLLogObjectHeap();
  void* memory = TLAllocate(sizeof(Impl), alignof(Impl), heap);
  impl_ = new (memory) Impl(heap);
  TLLogManager::AdvanceGeneration();
}

TLHierarchy::~TLHierarchy() {
  // Appenders are destroyed before layouts because their destructors ask the layout for a footer.
  // Categories hold only borrowed appender pointers, so they can go before the appenders.
  impl_->DestroyTree(impl_->root);
  impl_->root = nullptr;
  for (TLCategory* category : impl_->retired) TLDelete(category);
  impl_->retired.clear();
  impl_->index.clear();
  for (auto& entry : impl_->appenders) TLDelete(entry.second);
  impl_->appenders.clear();
  for (auto& entry : impl_->layouts) TLDelete(entry.second);
  impl_->layouts.clear();
  TLLogManager::AdvanceGeneration();
  TLDelete(impl_);
}

void TLHierarchy::SetAllocator(TLKR::TLAllocator* allocator) {
  TLScopedLock lock(impl_->lock);
  // Applies to objects created from now on; the maps and the cache keep the heap they were built
  // with.
  impl_->allocator = allocator;
}

TLKR::TLAllocator* TLHierarchy::GetAllocator() {
  TLScopedLock lock(impl_->lock);
  return impl_->allocator;
}

bool TLHierarchy::HasCategory(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  return impl_->Walk(name, false) != nullptr;
}

bool TLHierarchy::HasLayout(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  return impl_->layouts.find(name) != impl_->layouts.end();
}

bool TLHierarchy::HasAppender(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  return impl_->appenders.find(name) != impl_->appenders.end();
}

TLCategory* TLHierarchy::GetCategory(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  if (!impl_->EnsureRoot(this)) return nullptr;
  return Impl::Nearest(impl_->Walk(name, true));
}

TLCategory* TLHierarchy::LookupCategory(const tl_wchar* name) { return GetCategory(name); }

TLCategory* TLHierarchy::GetCategoryCached(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  auto& cache = impl_->cache;
  // Sorted and searched by address, not by text, so a hit costs no string comparison. std::less
  // orders even pointers into unrelated arrays.
  auto it = std::lower_bound(cache.begin(), cache.end(), name,
                             [](const Impl::CacheEntry& e, const tl_wchar* p) { return std::less<const tl_wchar*>()(e.name, p); });
  // An entry without a category is not a hit; the lookup runs again and fills it in below.
  if (it != cache.end() && it->name == name && it->category) return it->category;
  // The iterator stays valid across this call, because GetCategory does not touch the cache.
  TLCategory* category = GetCategory(name);
  if (it != cache.end() && it->name == name) {
    it->category = category;
  } else {
    cache.insert(it, Impl::CacheEntry{name, category});
  }
  return category;
}

TLAppender* TLHierarchy::GetAppender(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  if (name) {
    auto it = impl_->appenders.find(name);
    if (it != impl_->appenders.end()) return it->second;
  }
  // The cast picks the text overload of NameLess; a bare nullptr would fit both pointer types.
  auto def = impl_->appenders.find(static_cast<const tl_wchar*>(nullptr));
  if (def != impl_->appenders.end()) return def->second;
  // Made once, at the first request for the default or for an unknown name. The appender's
  // constructor asks the repository for a layout, which may enter the lock again.
  TLAppender* console = impl_->NewObject<TLConsoleAppender>();
  impl_->appenders.emplace(static_cast<const TLString*>(nullptr), console);
  return console;
}

bool TLHierarchy::AddAppender(TLAppender* appender) {
  if (!appender) return false;
  TLScopedLock lock(impl_->lock);
  // The key is the address of the appender's own name, so the name must be final by now. On
  // success the repository owns the appender; on false the caller still does.
  return impl_->appenders.emplace(&appender->GetName(), appender).second;
}

TLAppender* TLHierarchy::CreateAppender(const char* className, const tl_wchar* name) {
  if (!className) return nullptr;
  {
    TLScopedLock lock(impl_->lock);
    if (name) {
      auto it = impl_->appenders.find(name);
      // An existing name wins, whatever className says.
      if (it != impl_->appenders.end()) return it->second;
    }
  }
  TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName(className);
  if (!rc || !rc->IsDerivedFrom(TLAppender::GetRuntimeClassStatic())) return nullptr;
  TLRF::TLRuntimeConstructionContext context(TLLogObjectHeap(), false);
  TLRF::TLObjectRef ref;
  rc->CreateInstance(ref, &context);
  TLAppender* appender = TLRF::TLRuntimeClassDynamicCast<TLAppender>(ref.runtimeClass, ref.object);
  if (!appender) {
    // An object that is not an appender goes back through the class that made it.
    rc->DestroyInstance(ref, nullptr);
    return nullptr;
  }
  // Must come before AddAppender, which orders by the name. A null name becomes the empty name, so
  // a second unnamed appender is refused there, destroyed, and null is returned.
  appender->SetName(name);
  // The lock was released during construction, so another thread may have taken the name by now;
  // its appender stays and this one is destroyed.
  if (!AddAppender(appender)) {
    TLDelete(appender);
    return nullptr;
  }
  return appender;
}

TLLayout* TLHierarchy::GetLayout(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  if (name) {
    auto it = impl_->layouts.find(name);
    if (it != impl_->layouts.end()) return it->second;
  }
  // Like GetAppender, an unknown name falls back to the object stored under null, made on first
  // request.
  auto def = impl_->layouts.find(static_cast<const tl_wchar*>(nullptr));
  if (def != impl_->layouts.end()) return def->second;
  TLLayout* simple = impl_->NewObject<TLSimpleLayout>();
  impl_->layouts.emplace(static_cast<const TLString*>(nullptr), simple);
  return simple;
}

bool TLHierarchy::AddLayout(TLLayout* layout) {
  if (!layout) return false;
  TLScopedLock lock(impl_->lock);
  return impl_->layouts.emplace(&layout->GetName(), layout).second;
}

TLLayout* TLHierarchy::CreateLayout(const char* className, const tl_wchar* name) {
  if (!className) return nullptr;
  {
    TLScopedLock lock(impl_->lock);
    if (name) {
      auto it = impl_->layouts.find(name);
      // As in CreateAppender, a registered layout is returned even if its class differs from
      // className.
      if (it != impl_->layouts.end()) return it->second;
    }
  }
  TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName(className);
  if (!rc || !rc->IsDerivedFrom(TLLayout::GetRuntimeClassStatic())) return nullptr;
  TLRF::TLRuntimeConstructionContext context(TLLogObjectHeap(), false);
  TLRF::TLObjectRef ref;
  rc->CreateInstance(ref, &context);
  TLLayout* layout = TLRF::TLRuntimeClassDynamicCast<TLLayout>(ref.runtimeClass, ref.object);
  if (!layout) {
    rc->DestroyInstance(ref, nullptr);
    return nullptr;
  }
  layout->SetName(name);
  if (!AddLayout(layout)) {
    TLDelete(layout);
    return nullptr;
  }
  return layout;
}

void TLHierarchy::RemoveCategory(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  if (!impl_->root) return;
  Impl::Node* node = impl_->Walk(name, false);
  if (node && node->category) {
    // The node and its index entry stay: children keep their place, and a queued event that still
    // names this category is dispatched from the same node.
    impl_->retired.push_back(node->category);
    node->category = nullptr;
    TLLogManager::AdvanceGeneration();
  }
  impl_->DropCached(name);
}

TLCategory* TLHierarchy::CreateCategory(const tl_wchar* name) {
  TLScopedLock lock(impl_->lock);
  if (!impl_->EnsureRoot(this)) return nullptr;
  Impl::Node* node = impl_->CreatePath(name);
  if (!node) return nullptr;
  TLCategory* category = impl_->EnsureCategory(node);
  if (!category) return nullptr;
  // Without this entry DispatchEvent would drop the category's events. For an existing category it
  // changes nothing.
  impl_->index.emplace(category, node);
  // Cached names at or below this one may point to an ancestor: with only "a" present, "a.b.c"
  // resolved to "a", but once "a.b" exists it must resolve there.
  impl_->DropCached(name);
  return category;
}

TLCategory* TLHierarchy::GetRootCategory() {
  TLScopedLock lock(impl_->lock);
  Impl::Node* root = impl_->EnsureRoot(this);
  return root ? impl_->EnsureCategory(root) : nullptr;
}

void TLHierarchy::DispatchEvent(const TLLoggingEvent& event) {
  TLScopedLock lock(impl_->lock);
  auto it = impl_->index.find(event.processorCategory);
  // An event whose category this repository does not know is dropped.
  if (it == impl_->index.end()) return;
  // An event of "a.b.c" passes c, b, a and then the root, skipping nodes without a category. An
  // appender attached at two of these levels gets it twice.
  for (Impl::Node* node = it->second; node; node = node->parent) {
    if (TLCategory* category = node->category) {
      category->CallAppenders(event);
      // Stops the climb even when the category's own level rejected the event.
      if (category->IsTerminating()) break;
    }
  }
}

tl_int32 TLHierarchy::GetUserValue() {
  TLScopedLock lock(impl_->lock);
  return impl_->userValue;
}

void TLHierarchy::SetUserValue(tl_int32 value) {
  TLScopedLock lock(impl_->lock);
  impl_->userValue = value;
}

void TLHierarchy::ActivateAppenders() {
  // Appenders that refuse are destroyed, unregistered and detached from every
  // category, so that no category keeps a pointer to a destroyed appender.
  TLScopedLock lock(impl_->lock);
  for (auto it = impl_->appenders.begin(); it != impl_->appenders.end();) {
    TLAppender* appender = it->second;
    // Each appender is asked once, including the default one if it has been made.
    if (appender->Activate(impl_->allocator)) {
      ++it;
      continue;
    }
    // Erased before the appender is deleted, because the key points to the name inside it.
    it = impl_->appenders.erase(it);
    for (auto& entry : impl_->index) {
      // The index also holds removed categories; this test picks the one its node uses now, which
      // is the one dispatch calls.
      if (entry.second->category == entry.first) entry.first->RemoveAppender(appender);
    }
    TLDelete(appender);
  }
}

void TLHierarchy::CloseAppenders() {
  for (auto& entry : impl_->appenders) entry.second->Close();
}

}  // namespace TLLG
