/*
 * Tasks are handed over in two stages, so that adding one while the lines run touches only the
 * pending list, not a list being walked. AddTask pushes a new item there; Update detaches the
 * list, gives the items to their lines and then runs the lines. StartTask, IsTaskDone and
 * ReleaseTask serve the holder, whose own reference keeps the item's state readable after its line
 * has dropped it.
 */
#include "Source/Task/TaskManImp.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Task/Task.h"

namespace NS_ZARN {

namespace {

TaskManImp* g_taskManImp = nullptr;

bool IsLineNumber(tl_int32 index) { return index >= 0 && index < TaskManImp::kLineCount; }

}  // namespace

TaskManImp::TaskManImp(DbgMenuNode* debugRoot) { debugNode_ = AddDbgMenuStaticLabelNode(debugRoot, u"TASK MAN"); }

TaskManImp::~TaskManImp() {
  for (TaskLine*& line : lines_) {
    TLDelete(line);
    line = nullptr;
  }
  // Items still waiting to be placed hold the manager's reference too.
  while (TaskItem* item = pending_) {
    pending_ = item->next_;
    item->next_ = nullptr;
    TaskItem::Release(item);
  }
  DbgMenuRemoveOwned(debugNode_);
}

TaskManImp* TaskManImp::Create(DbgMenuNode* debugRoot) {
  if (!g_taskManImp) g_taskManImp = new (TLGetDefaultHeap()) TaskManImp(debugRoot);
  return g_taskManImp;
}

TaskManImp* TaskManImp::GetInstance() { return g_taskManImp; }

void TaskManImp::Destroy() {
  TLDelete(g_taskManImp);
  g_taskManImp = nullptr;
}

TaskItem* TaskManImp::AddTask(tl_int32 line, Task* task, tl_int32 key) {
  if (!IsLineNumber(line)) return nullptr;
  TaskItem* item = new (TLGetDefaultHeap()) TaskItem(line, key, task);
  if (!item) return nullptr;
  item->next_ = pending_;
  pending_ = item;
  return item;
}

TaskLine* TaskManImp::CreateLine(tl_int32 index) {
  if (!IsLineNumber(index)) return nullptr;
  if (!lines_[index]) lines_[index] = new (TLGetDefaultHeap()) TaskLine();
  return lines_[index];
}

void TaskManImp::DestroyLine(tl_int32 index) {
  if (!IsLineNumber(index) || !lines_[index]) return;
  TaskLine* line = lines_[index];
  lines_[index] = nullptr;
  TLDelete(line);
}

TaskLine* TaskManImp::GetLine(tl_int32 index) const { return IsLineNumber(index) ? lines_[index] : nullptr; }

void TaskManImp::Update(float dt) {
  // Detached first, so that an item put back for want of a line is not met again in this pass.
  TaskItem* item = pending_;
  pending_ = nullptr;
  while (item) {
    TaskItem* next = item->next_;
    // No range check is needed: AddTask refuses line numbers outside 0..5.
    if (TaskLine* line = lines_[item->line_]) {
      // The second push at the head restores the order of adding: A, B, C wait as C, B, A and land
      // as A, B, C.
      line->PushFront(item);
    } else {
      item->next_ = pending_;
      pending_ = item;
    }
    item = next;
  }
  for (TaskLine* line : lines_) {
    if (line) line->Update(dt);
  }
}

}  // namespace NS_ZARN

namespace NS_ZARN {

TaskItem* StartTask(Task* task, tl_int32 line, tl_int32 key) {
  if (!task) return nullptr;
  TaskManImp* manager = TaskManImp::GetInstance();
  TaskItem* item = manager ? manager->AddTask(line, task, key) : nullptr;
  if (!item) {
    // No item took over the creation reference, so it is dropped here.
    Task::Release(task);
    return nullptr;
  }
  item->AddReference();
  return item;
}

bool IsTaskDone(const TaskItem* item) { return !item || item->IsFinished(); }

void ReleaseTask(TaskItem*& item) {
  TaskItem::Release(item);
  item = nullptr;
}

}  // namespace NS_ZARN
