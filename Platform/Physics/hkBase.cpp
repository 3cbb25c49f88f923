/*
 * Routes block requests from the kit and Bullet through one memory system to the caller's
 * allocator, and keeps the per-thread router, error reporting, job bookkeeping and 3x3 matrix
 * maths beside it. Kit objects enter through hkKitAllocate and hkKitFree, Bullet through hooks
 * installed by initFreeList, and both paths end in allocate and release, which share one count of
 * live blocks. Memory must be started before a kit object is created. Stopping it ends new
 * allocations at once, but the allocator stays attached until the last block comes back.
 */
#include "Platform/Physics/hkBase.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

hkMemorySystem g_memorySystem;
// Gates allocation and getInstancePtr but not release, so blocks can still be returned after quit.
bool g_memoryRunning = false;
std::atomic<long> g_blocksInUse{0};
hkMemoryRouter g_mainRouter;

// Each thread sees its own pointer, so a thread that has not gone through init or initThread reads
// null.
thread_local hkMemoryRouter* t_router = nullptr;

bool g_baseRunning = false;
hkErrorReportFunction g_errorReport = nullptr;
void* g_errorReportObject = nullptr;

// strncpy leaves no terminator when it truncates, so the last byte is set by hand. Names keep at
// most 31 characters, and a null name becomes empty.
void CopyName(char (&to)[32], const char* from) {
  std::strncpy(to, from ? from : "", sizeof(to) - 1);
  to[sizeof(to) - 1] = 0;
}

// Bullet's allocation hooks while the memory system runs.
void* BulletAlignedAlloc(std::size_t size, int alignment) {
  return g_memorySystem.allocate(size, static_cast<std::size_t>(alignment));
}
void BulletAlignedFree(void* block) { g_memorySystem.release(block); }
void* BulletAlloc(std::size_t size) { return g_memorySystem.allocate(size, 16); }
void BulletFree(void* block) { g_memorySystem.release(block); }

}  // namespace

const hkTransform& hkTransform::getIdentity() {
  static const hkTransform identity;
  return identity;
}

// ---- memory

hkMemoryRouter* hkMemoryRouter::getInstancePtr() { return t_router; }

hkMemorySystem* hkMemorySystem::getInstancePtr() { return g_memoryRunning ? &g_memorySystem : nullptr; }

// Returns a copy taken under the lock, so the caller reads a consistent set while other threads
// attach or detach.
hkMemorySystem::Counters hkMemorySystem::getCounters() const {
  std::lock_guard<std::mutex> hold(countersLock_);
  return counters_;
}

void hkMemorySystem::threadInit(hkMemoryRouter& router, const char* name, int flags) {
  router.initialised_ = true;
  CopyName(router.name_, name);
  std::lock_guard<std::mutex> hold(countersLock_);
  ++counters_.threadInits;
  counters_.lastInitFlags = flags;
  counters_.lastInitRouter = &router;
  CopyName(counters_.lastInitName, name);
}

void hkMemorySystem::threadQuit(hkMemoryRouter& router, int flags) {
  router.initialised_ = false;
  std::lock_guard<std::mutex> hold(countersLock_);
  ++counters_.threadQuits;
  counters_.lastQuitFlags = flags;
  counters_.lastQuitRouter = &router;
}

long hkMemorySystem::getBlocksInUse() const { return g_blocksInUse.load(); }

void* hkMemorySystem::allocate(std::size_t size, std::size_t alignment) {
  // The allocator gives 16-byte alignment; nothing in the kit asks for more. Once the
  // system has quit nothing new is given out.
  if (!g_memoryRunning || !allocator_ || alignment > 16 || size > 0x7FFFFFFF) return nullptr;
  void* block = allocator_->blockAlloc(static_cast<int>(size));
  // Only successful allocations count; release subtracts one for each non-null block, which keeps
  // the two in balance.
  if (block) ++g_blocksInUse;
  return block;
}

void hkMemorySystem::release(void* block) {
  if (!block || !allocator_) return;
  --g_blocksInUse;
  // Block sizes are not recorded, so the allocator gets 0 and must find the size itself if it
  // needs it.
  allocator_->blockFree(block, 0);
  // The last block given back after the system quit: the allocator and the hooks go.
  if (!g_memoryRunning && g_blocksInUse.load() == 0 && this == &g_memorySystem) {
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    allocator_ = nullptr;
  }
}

hkMemoryRouter* hkMemoryInitUtil::initFreeList(hkMemoryAllocator* allocator, const hkMemorySystem::FrameInfo& info) {
  if (g_memoryRunning || !allocator) return nullptr;
  g_memorySystem.allocator_ = allocator;
  g_memorySystem.counters_ = hkMemorySystem::Counters();
  g_memorySystem.solverBufferSize_ = info.m_solverBufferSize;
  // Must be set before the solver buffer is requested, because allocate returns null while the
  // system is not running.
  g_memoryRunning = true;
  g_memorySystem.solverBuffer_ =
      info.m_solverBufferSize > 0 ? g_memorySystem.allocate(static_cast<std::size_t>(info.m_solverBufferSize), 16)
                                  : nullptr;
  btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
  btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletAlignedFree);
  g_memorySystem.threadInit(g_mainRouter, "main", hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
  return &g_mainRouter;
}

void hkMemoryInitUtil::quit() {
  if (!g_memoryRunning) return;
  g_memorySystem.threadQuit(g_mainRouter, hkMemorySystem::FLAG_PERSISTENT | hkMemorySystem::FLAG_TEMPORARY);
  // The solver buffer is itself a counted block, so it has to go back before the count below can
  // show whether kit or Bullet blocks remain.
  g_memorySystem.release(g_memorySystem.solverBuffer_);
  g_memorySystem.solverBuffer_ = nullptr;
  g_memoryRunning = false;
  // Kit objects still alive (those of a world left to the end of the process) give their
  // blocks back to the allocator that made them when they go later: the allocator and
  // Bullet's hooks stay for those releases, and only once every block is back are they let go.
  if (g_blocksInUse.load() > 0) return;
  btAlignedAllocSetCustom(nullptr, nullptr);
  btAlignedAllocSetCustomAligned(nullptr, nullptr);
  g_memorySystem.allocator_ = nullptr;
}

void* hkKitAllocate(std::size_t size) { return g_memorySystem.allocate(size, 16); }

void hkKitFree(void* p) { g_memorySystem.release(p); }

void hkReferencedObject::removeReference() {
  // An object starts with a count of 1 held by its creator: after one addReference it takes two
  // calls here to delete it.
  if (--referenceCount_ == 0) delete this;
}

void* hkReferencedObject::operator new(std::size_t size) {
  void* block = hkKitAllocate(size);
  // A kit object without memory cannot be made; the kit has no way to report it.
  if (!block) std::abort();
  return block;
}

void hkReferencedObject::operator delete(void* p) { hkKitFree(p); }

// ---- base system and errors

void hkBaseSystem::init(hkMemoryRouter* router, hkErrorReportFunction errorReport, void* errorReportObject) {
  t_router = router;
  g_errorReport = errorReport;
  g_errorReportObject = errorReportObject;
  g_baseRunning = true;
}

void hkBaseSystem::quit() {
  // Clears the router of the calling thread only; other threads drop theirs through quitThread.
  t_router = nullptr;
  g_errorReport = nullptr;
  g_errorReportObject = nullptr;
  g_baseRunning = false;
}

bool hkBaseSystem::isInitialized() { return g_baseRunning; }

void hkBaseSystem::initThread(hkMemoryRouter* router) { t_router = router; }

void hkBaseSystem::quitThread() { t_router = nullptr; }

hkError& hkError::getInstance() {
  static hkError instance;
  return instance;
}

void hkError::setEnabled(hkUint32 id, bool enabled) {
  for (int i = 0; i < disabledCount_; ++i) {
    if (disabled_[i] != id) continue;
    // Fills the gap with the last entry, so order is not kept: enabling 5 in {5, 7, 9} leaves {9,
    // 7}. An id is stored at most once, so the search can stop here.
    if (enabled) disabled_[i] = disabled_[--disabledCount_];
    return;
  }
  if (enabled) return;
  if (disabledCount_ == disabledCapacity_) {
    const int capacity = disabledCapacity_ ? disabledCapacity_ * 2 : 64;
    // The list lives on the C heap rather than in kit memory, so ids can be disabled whether or
    // not the memory system runs. On failure realloc leaves the old list valid.
    void* grown = std::realloc(disabled_, sizeof(hkUint32) * static_cast<std::size_t>(capacity));
    if (!grown) return;  // no memory: the id stays enabled
    disabled_ = static_cast<hkUint32*>(grown);
    disabledCapacity_ = capacity;
  }
  disabled_[disabledCount_++] = id;
}

hkError::~hkError() { std::free(disabled_); }

bool hkError::isEnabled(hkUint32 id) const {
  for (int i = 0; i < disabledCount_; ++i)
    if (disabled_[i] == id) return false;
  return true;
}

void hkError::report(hkUint32 id, const char* text) {
  if (isEnabled(id) && g_errorReport) g_errorReport(text, g_errorReportObject);
}

// ---- jobs

void* hkJobQueue::operator new(std::size_t size) { return hkReferencedObject::operator new(size); }
void hkJobQueue::operator delete(void* p) { hkKitFree(p); }

hkJobQueue::hkJobQueue(const hkJobQueueCinfo& info) : maxJobTypes_(info.m_maxNumJobTypes) {}

bool hkJobQueue::registerJobType(int jobType) {
  // Registered types are bits of one 32-bit mask, so types from 32 up are refused even when the
  // queue's own maximum is higher.
  if (jobType < 0 || jobType >= maxJobTypes_ || jobType >= 32) return false;
  registered_ |= 1u << jobType;
  return true;
}

bool hkJobQueue::isJobTypeRegistered(int jobType) const {
  // The range test comes first because shifting by a negative amount or by 32 or more is
  // undefined.
  return jobType >= 0 && jobType < 32 && (registered_ >> jobType & 1u) != 0;
}

void* hkCpuJobThreadPool::operator new(std::size_t size) { return hkReferencedObject::operator new(size); }
void hkCpuJobThreadPool::operator delete(void* p) { hkKitFree(p); }

hkCpuJobThreadPool::hkCpuJobThreadPool(const hkCpuJobThreadPoolCinfo& info) : numThreads_(info.m_numThreads) {
  CopyName(threadName_, info.m_threadName);
}

void hkCpuJobThreadPool::processAllJobs(hkJobQueue* queue, int jobType) {
  (void)queue;
  (void)jobType;
  ++processCalls_;
}

void hkCpuJobThreadPool::waitForCompletion() { ++waitCalls_; }

hkMonitorStream& hkMonitorStream::getInstance() {
  // One stream per thread, so a resize on one thread does not show on another.
  thread_local hkMonitorStream stream;
  return stream;
}

// ---- 3x3 matrices

hkReal hkMatrix3::getDeterminant() const {
  const hkVector4& a = m_col[0];
  const hkVector4& b = m_col[1];
  const hkVector4& c = m_col[2];
  // Expands along the first row, made of the x parts of the three columns; a diagonal of 2, 3, 4
  // gives 24.
  return a.x * (b.y * c.z - b.z * c.y) - b.x * (a.y * c.z - a.z * c.y) + c.x * (a.y * b.z - a.z * b.y);
}

bool hkMatrix3::invert(hkMatrix3& out, hkReal epsilon) const {
  const hkReal det = getDeterminant();
  // Written as a negated test so that a NaN determinant is refused too. The separate zero check
  // matters when epsilon is negative, where the first test alone would let 0 through to the
  // division.
  if (!(det > epsilon || det < -epsilon) || det == 0) return false;
  const hkReal m[3][3] = {{get(0, 0), get(0, 1), get(0, 2)}, {get(1, 0), get(1, 1), get(1, 2)}, {get(2, 0), get(2, 1), get(2, 2)}};
  hkReal r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Row and column are swapped to take the transposed cofactor, and the cyclic indices carry
      // its sign. For i = 0, j = 1 they give m[2][1] * m[0][2] - m[2][2] * m[0][1], already
      // negated.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  // The result is written only after every input has been read, so out may be the matrix being
  // inverted.
  for (int c = 0; c < 3; ++c) out.m_col[c].set(r[0][c], r[1][c], r[2][c], 0);
  return true;
}
