// The debug menu's tree of entries: the common base DbgMenuItem, the nodes that hold
// children, labels, callback entries and the small Add functions with which managers
// build their pages.
//
// Every entry serves up to four views (0..3; view v is the mask 1 << v). The state word
// holds, per view, whether the view's cursor is on the entry (bits 0-3) and, on nodes,
// whether the node is open in the view (bits 4-7); bit 8 says the parent owns the entry
// and deletes it when it leaves. An entry is in at most one node.
//
// Entries live on the engine's small-object allocator; a node's child list lives on the
// heap behind it. The tree is built and used on the main thread only.
#pragma once

#include <cstddef>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace NS_ZARN {

class DbgMenuDraw;

// The heap of the debug menu's child lists and texts: the heap behind the engine's
// small-object allocator.
struct DbgMenuMemoryTraits {
  static TLKR::TLAllocator* GetAllocator();
};

struct DbgMenuStringTraits {
  template <class C>
  using Allocator = TLKR::TLStdAllocator<C, DbgMenuMemoryTraits>;
};

// The wide engine string of the debug menu (titles and label copies).
typedef TLTX::TLBasicString<tl_wchar, DbgMenuStringTraits, kTLTextEncodingNative> DbgMenuString;

// The input of one update. Bits of flags: see the constants.
struct DbgMenuInput {
  static constexpr tl_uint32 kIncrease = 0x4;
  static constexpr tl_uint32 kDecrease = 0x8;
  static constexpr tl_uint32 kWrapUp = 0x40;     // an increase may wrap
  static constexpr tl_uint32 kWrapDown = 0x80;   // a decrease may wrap
  static constexpr tl_uint32 kReset = 0x100;     // back to the value at construction
  static constexpr tl_uint32 kTimes10 = 0x200;   // with kAccelerate: step x 10
  static constexpr tl_uint32 kTimes100 = 0x400;  // with kAccelerate: step x 100
  static constexpr tl_uint32 kAccelerate = 0x800;
  static constexpr tl_uint32 kDecide = 0x1000;
  // The two-button entries (labelled "□+○"): the decide key pressed while the modifier key
  // is held, which sets kTimes100 beside the decide.
  static constexpr tl_uint32 kHeldDecide = kDecide | kTimes100;

  // Whether this is the two-button entries' decide.
  bool IsHeldDecide() const { return (flags & kHeldDecide) == kHeldDecide; }

  tl_uint32 flags = 0;
};

class DbgMenuNode;

template <class T>
struct DbgMenuContainerTraits {
  typedef DbgMenuMemoryTraits MemoryTraits;
};

class DbgMenuItem {
 public:
  static constexpr tl_uint32 kCursorBits = 0xF;
  static constexpr tl_uint32 kOpenBits = 0xF0;
  static constexpr tl_uint32 kOwnedBit = 0x100;

  DbgMenuItem() {}
  virtual ~DbgMenuItem() {}
  DbgMenuItem(const DbgMenuItem&) = delete;
  DbgMenuItem& operator=(const DbgMenuItem&) = delete;

  // Entries come from the small-object allocator; null when it has nothing (the
  // new-expression then constructs nothing).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block, std::size_t size) noexcept;

  // In both the cursor and the open nibble: bit toView becomes bit fromView.
  virtual void CopyViewState(tl_int32 toView, tl_int32 fromView);
  // The page a view enters in place of this entry; null for most entries.
  virtual DbgMenuItem* GetReplacement(const DbgMenuInput& input, tl_uint32 unused);
  virtual void Update(const DbgMenuInput& input, tl_uint32 unused);
  virtual void Draw(DbgMenuDraw& draw, tl_uint32 unused);
  virtual void OpenInViews(tl_uint32 mask);
  virtual void CloseInViews(tl_uint32 mask);
  virtual tl_uint32 GetOpenViews() const;
  virtual bool IsOpenInViews(tl_uint32 mask) const;

  DbgMenuNode* GetParent() const { return parent_; }
  tl_uint32 GetState() const { return state_; }
  bool IsOwned() const { return (state_ & kOwnedBit) != 0; }
  // The cursor bits of the views (bits 0-3).
  tl_uint32 GetCursorViews() const { return state_ & kCursorBits; }
  void SetCursorViews(tl_uint32 mask) { state_ = (state_ & ~kCursorBits) | (mask & kCursorBits); }

  // Value labels that the item class offers for adding directly (see DbgMenuTweaker.h).
  static DbgMenuItem* AddStaticValLabelInt(DbgMenuNode* node, const tl_wchar* label, const tl_int32* value);
  static DbgMenuItem* AddStaticValLabelFloat(DbgMenuNode* node, const tl_wchar* label, const tl_float32* value);

 protected:
  friend class DbgMenuItemNode;
  DbgMenuNode* parent_ = nullptr;
  tl_uint32 state_ = 0;
};

// A node: four 16-bit positions, one per view, and the open bits.
class DbgMenuNode : public DbgMenuItem {
 public:
  DbgMenuNode() {}

  void CopyViewState(tl_int32 toView, tl_int32 fromView) override;
  void Update(const DbgMenuInput& input, tl_uint32 unused) override = 0;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override = 0;
  void OpenInViews(tl_uint32 mask) override;
  void CloseInViews(tl_uint32 mask) override;
  tl_uint32 GetOpenViews() const override;
  bool IsOpenInViews(tl_uint32 mask) const override;
  // Writes the node's title into text.
  virtual void GetText(DbgMenuString& text) = 0;
  virtual tl_int32 Hook0(tl_uint32 arg, const DbgMenuInput* input);
  virtual tl_int32 Hook1(tl_uint32 arg, const DbgMenuInput* input);
  // A plain node holds no children: it refuses.
  virtual bool AddChild(DbgMenuItem* item, bool owned);
  virtual bool RemoveChild(DbgMenuItem* item);
  virtual bool RemoveAllChildren();

  tl_uint16 GetPosition(tl_int32 view) const { return positions_[view & 3]; }
  void SetPosition(tl_int32 view, tl_uint16 position) { positions_[view & 3] = position; }

 private:
  tl_uint16 positions_[4] = {};
};

// A node with an ordered list of children.
class DbgMenuItemNode : public DbgMenuNode {
 public:
  typedef TLUT::TLVector<DbgMenuItem*, DbgMenuContainerTraits> ChildList;

  // Panics with "Tried to create container with incompatible heap." when the child
  // list's heap cannot serve containers.
  DbgMenuItemNode();
  ~DbgMenuItemNode() override;

  void CopyViewState(tl_int32 toView, tl_int32 fromView) override;
  void Update(const DbgMenuInput& input, tl_uint32 unused) override;
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;
  // Refuses a null entry and one that is already in a node.
  bool AddChild(DbgMenuItem* item, bool owned) override;
  // Detaches the child (deleting it when owned); the cursors on it move to the entry
  // that takes its place, or to the new last entry.
  bool RemoveChild(DbgMenuItem* item) override;
  bool RemoveAllChildren() override;

  tl_size GetChildCount() const { return children_.size(); }
  DbgMenuItem* GetChild(tl_size index) const { return index < children_.size() ? children_[index] : nullptr; }

 private:
  static void Detach(DbgMenuItem* item);

  ChildList children_;
};

// ---- titled nodes

// Title: a constant text (not copied; it must outlive the node).
class DbgMenuStaticLabelNode : public DbgMenuItemNode {
 public:
  explicit DbgMenuStaticLabelNode(const tl_wchar* text) : text_(text) {}
  void GetText(DbgMenuString& text) override;

 protected:
  const tl_wchar* text_;
};

// Title: its own copy of the text.
class DbgMenuLabelNode : public DbgMenuItemNode {
 public:
  explicit DbgMenuLabelNode(const tl_wchar* text);
  void GetText(DbgMenuString& text) override;

 protected:
  DbgMenuString text_;
};

// Title: a constant Shift-JIS text, converted to UTF-16 when asked for.
class DbgMenuStaticSjisLabelNode : public DbgMenuItemNode {
 public:
  explicit DbgMenuStaticSjisLabelNode(const char* text) : text_(text) {}
  void GetText(DbgMenuString& text) override;

 protected:
  const char* text_;
};

// Title: "%d:%s" with the number and the constant text.
class DbgMenuStaticNoLabelNode : public DbgMenuStaticLabelNode {
 public:
  DbgMenuStaticNoLabelNode(tl_int32 number, const tl_wchar* text) : DbgMenuStaticLabelNode(text), number_(number) {}
  void GetText(DbgMenuString& text) override;

 private:
  tl_int32 number_;
};

// ---- callback nodes

// What a callback node hands its owner's callback: the kind (0 from Hook0, 1 from
// Hook1, 2 from GetText) and the operation's two arguments.
struct DbgMenuCbRecord {
  tl_int32 kind = 0;
  tl_uint32 arg = 0;                     // kinds 0 and 1: the hook's first argument
  const DbgMenuInput* input = nullptr;   // kinds 0 and 1: the hook's input
  DbgMenuString* text = nullptr;         // kind 2: the title being built
};

// The part the three callback nodes share: owner, callback and parameter. The callback
// answers 0 to the kinds it does not handle.
template <class T, class Base>
class DbgMenuEzCbExNode : public Base {
 public:
  typedef tl_int32 (*Callback)(T* owner, DbgMenuCbRecord& record, tl_int32 param);

  template <class Text>
  DbgMenuEzCbExNode(Text text, T* owner, Callback callback, tl_int32 param)
      : Base(text), owner_(owner), callback_(callback), param_(param) {}

  // The plain title; then the callback (kind 2) may replace or extend it.
  void GetText(DbgMenuString& text) override {
    Base::GetText(text);
    if (!callback_) return;
    DbgMenuCbRecord record;
    record.kind = 2;
    record.text = &text;
    callback_(owner_, record, param_);
  }
  tl_int32 Hook0(tl_uint32 arg, const DbgMenuInput* input) override { return Call(0, arg, input); }
  tl_int32 Hook1(tl_uint32 arg, const DbgMenuInput* input) override { return Call(1, arg, input); }

  T* GetOwner() const { return owner_; }

 private:
  tl_int32 Call(tl_int32 kind, tl_uint32 arg, const DbgMenuInput* input) {
    if (!callback_) return 0;
    DbgMenuCbRecord record;
    record.kind = kind;
    record.arg = arg;
    record.input = input;
    return callback_(owner_, record, param_);
  }

  T* owner_;
  Callback callback_;
  tl_int32 param_;
};

template <class T, class I = tl_int32>
class DbgMenuEzCbExStaticLabelNode : public DbgMenuEzCbExNode<T, DbgMenuStaticLabelNode> {
 public:
  using DbgMenuEzCbExNode<T, DbgMenuStaticLabelNode>::DbgMenuEzCbExNode;
};

template <class T, class I = tl_int32>
class DbgMenuEzCbExStaticSjisLabelNode : public DbgMenuEzCbExNode<T, DbgMenuStaticSjisLabelNode> {
 public:
  using DbgMenuEzCbExNode<T, DbgMenuStaticSjisLabelNode>::DbgMenuEzCbExNode;
};

template <class T, class I = tl_int32>
class DbgMenuEzCbExLabelNode : public DbgMenuEzCbExNode<T, DbgMenuLabelNode> {
 public:
  using DbgMenuEzCbExNode<T, DbgMenuLabelNode>::DbgMenuEzCbExNode;
};

// ---- labels

class DbgMenuStaticLabel : public DbgMenuItem {
 public:
  explicit DbgMenuStaticLabel(const tl_wchar* text) : text_(text) {}
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  const tl_wchar* text_;
};

class DbgMenuLabel : public DbgMenuItem {
 public:
  explicit DbgMenuLabel(const tl_wchar* text);
  void Draw(DbgMenuDraw& draw, tl_uint32 unused) override;

 private:
  DbgMenuString text_;
};

// ---- callback entries

// Prints "(none)" where an entry has no draw callback.
void DbgMenuDrawNone(DbgMenuDraw& draw);

template <class T, class I = tl_int32>
class DbgMenuEzCbItem : public DbgMenuItem {
 public:
  typedef void (*UpdateFn)(T* owner, const DbgMenuInput& input, tl_int32 param);
  typedef void (*DrawFn)(T* owner, DbgMenuDraw& draw, tl_int32 param);

  DbgMenuEzCbItem(T* owner, UpdateFn update, DrawFn draw, tl_int32 param)
      : owner_(owner), update_(update), draw_(draw), param_(param) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (update_) update_(owner_, input, param_);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    if (draw_) {
      draw_(owner_, draw, param_);
    } else {
      DbgMenuDrawNone(draw);
    }
  }

 private:
  T* owner_;
  UpdateFn update_;
  DrawFn draw_;
  tl_int32 param_;
};

template <class T, class I1 = tl_int32, class I2 = tl_int32>
class DbgMenuEzCbItem2 : public DbgMenuItem {
 public:
  typedef void (*UpdateFn)(T* owner, const DbgMenuInput& input, tl_int32 p1, tl_int32 p2);
  typedef void (*DrawFn)(T* owner, DbgMenuDraw& draw, tl_int32 p1, tl_int32 p2);

  DbgMenuEzCbItem2(T* owner, UpdateFn update, DrawFn draw, tl_int32 p1, tl_int32 p2)
      : owner_(owner), update_(update), draw_(draw), p1_(p1), p2_(p2) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (update_) update_(owner_, input, p1_, p2_);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    if (draw_) {
      draw_(owner_, draw, p1_, p2_);
    } else {
      DbgMenuDrawNone(draw);
    }
  }

 private:
  T* owner_;
  UpdateFn update_;
  DrawFn draw_;
  tl_int32 p1_;
  tl_int32 p2_;
};

// An entry that a view replaces with a page: the update callback builds the page when
// the input decides and otherwise returns the page it built last (null before).
template <class T, class I = tl_int32>
class DbgMenuEzReplaceCbItem : public DbgMenuItem {
 public:
  typedef DbgMenuItem* (*UpdateFn)(T* owner, const DbgMenuInput& input, tl_int32 param);
  typedef void (*DrawFn)(T* owner, DbgMenuDraw& draw, tl_int32 param);

  DbgMenuEzReplaceCbItem(T* owner, UpdateFn update, DrawFn draw, tl_int32 param)
      : owner_(owner), update_(update), draw_(draw), param_(param) {}
  DbgMenuItem* GetReplacement(const DbgMenuInput& input, tl_uint32) override {
    return update_ ? update_(owner_, input, param_) : nullptr;
  }
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (update_) update_(owner_, input, param_);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    if (draw_) {
      draw_(owner_, draw, param_);
    } else {
      DbgMenuDrawNone(draw);
    }
  }

 private:
  T* owner_;
  UpdateFn update_;
  DrawFn draw_;
  tl_int32 param_;
};

// A label that calls its owner's action in the updates whose input decides.
template <class T, class I = tl_int32>
class DbgMenuCbLabel : public DbgMenuLabel {
 public:
  typedef void (*ActionFn)(T* owner, tl_int32 param);

  DbgMenuCbLabel(const tl_wchar* text, T* owner, ActionFn action, tl_int32 param)
      : DbgMenuLabel(text), owner_(owner), action_(action), param_(param) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if ((input.flags & DbgMenuInput::kDecide) && action_) action_(owner_, param_);
  }

 private:
  T* owner_;
  ActionFn action_;
  tl_int32 param_;
};

// ---- adding entries

// Adds a new entry to the node as an owned child. An entry the node refuses is deleted
// again (nobody would hold it); null then, and when the entry could not be made.
template <class E>
E* DbgMenuAddOwned(DbgMenuNode* node, E* entry) {
  if (!entry) return nullptr;
  if (node && node->AddChild(entry, true)) return entry;
  delete entry;
  return nullptr;
}

// Drops a page its holder built: taken out of its parent and deleted (with everything
// below it); the holder's pointer is cleared. Nothing for null.
void DbgMenuDeleteEntry(DbgMenuItem* entry);
template <class E>
void DbgMenuRemoveOwned(E*& entry) {
  DbgMenuDeleteEntry(entry);
  entry = nullptr;
}

// Null without allocating when node is null.
DbgMenuStaticLabelNode* AddDbgMenuStaticLabelNode(DbgMenuNode* node, const tl_wchar* title);
DbgMenuLabelNode* AddDbgMenuLabelNode(DbgMenuNode* node, const tl_wchar* title);
// The title formatted from the format and its arguments; nothing when node is null.
DbgMenuLabelNode* AddDbgMenuLabelNodeF(DbgMenuNode* node, const tl_wchar* format, ...);
DbgMenuStaticNoLabelNode* AddDbgMenuStaticNoLabelNode(DbgMenuNode* node, tl_int32 number, const tl_wchar* text);
DbgMenuStaticLabel* AddDbgMenuStaticLabel(DbgMenuNode* node, const tl_wchar* text);
// Only makes the label; the caller adds it.
DbgMenuLabel* NewDbgMenuLabel(const tl_wchar* text);
// Not added anywhere: the static label node a step hangs under its parent itself.
DbgMenuStaticLabelNode* NewDbgMenuStaticLabelNode(const tl_wchar* title);

template <class T>
DbgMenuEzCbItem<T, tl_int32>* AddDbgMenuCallbackItem(DbgMenuNode* node, T* owner,
                                                     typename DbgMenuEzCbItem<T, tl_int32>::UpdateFn update,
                                                     typename DbgMenuEzCbItem<T, tl_int32>::DrawFn draw,
                                                     tl_int32 param) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuEzCbItem<T, tl_int32>(owner, update, draw, param));
}

}  // namespace NS_ZARN
