// The physics kit's base: vectors and transforms, reference-counted objects, the
// memory system with its per-thread routers over one game-supplied allocator, the base
// system with its error handler, the growable array, and the job queue and thread pool.
//
// The kit runs over Bullet. Every block Bullet or the kit asks for goes to the allocator
// given to hkMemoryInitUtil::initFreeList, until hkMemoryInitUtil::quit. Stepping is
// single-threaded: the thread pool starts no worker thread, and a multithreaded step
// runs whole in hkpWorld::initMtStep (see hkpWorld.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

typedef float hkReal;
typedef std::int32_t hkInt32;
typedef std::uint32_t hkUint32;
typedef std::uint16_t hkUint16;
typedef std::int16_t hkInt16;
typedef std::int8_t hkInt8;
typedef std::uint8_t hkUint8;
typedef std::uintptr_t hkUlong;
typedef bool hkBool;

// ---- vectors and transforms

struct hkVector4 {
  hkReal x = 0, y = 0, z = 0, w = 0;
  hkVector4() {}
  hkVector4(hkReal x_, hkReal y_, hkReal z_, hkReal w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  void set(hkReal x_, hkReal y_, hkReal z_, hkReal w_ = 0) { x = x_, y = y_, z = z_, w = w_; }
  void setZero4() { x = y = z = w = 0; }
  hkReal operator()(int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

struct hkQuaternion {
  hkVector4 m_vec{0, 0, 0, 1};
  void setIdentity() { m_vec.set(0, 0, 0, 1); }
};

// A rigid transform: three rotation columns and the translation.
struct hkTransform {
  hkVector4 m_col[3]{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  hkVector4 m_translation;
  void setIdentity() { *this = hkTransform(); }
  static const hkTransform& getIdentity();
};

// A 3x3 matrix of three columns (w unused).
struct hkMatrix3 {
  hkVector4 m_col[3]{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  hkReal get(int row, int col) const { return m_col[col](row); }
  void setDiagonal(hkReal x, hkReal y, hkReal z) {
    *this = hkMatrix3();
    m_col[0].x = x, m_col[1].y = y, m_col[2].z = z;
  }
  void mul(hkReal s) {
    for (hkVector4& c : m_col) c.set(c.x * s, c.y * s, c.z * s, 0);
  }
  hkReal getDeterminant() const;
  // False (out untouched) when the determinant's magnitude is at most `epsilon`.
  bool invert(hkMatrix3& out, hkReal epsilon = 0) const;
};

struct hkAabb {
  hkVector4 m_min;
  hkVector4 m_max;
};

// ---- memory

// The allocator under the whole memory system.
class hkMemoryAllocator {
 public:
  virtual ~hkMemoryAllocator() {}
  // A block of numBytes with 16-byte alignment, or null.
  virtual void* blockAlloc(int numBytes) = 0;
  virtual void blockFree(void* p, int numBytes) = 0;
};

// A thread's entry to the kit's memory: made by the caller, initialised by the memory
// system for one thread (hkMemorySystem::threadInit).
class hkMemoryRouter {
 public:
  hkMemoryRouter() {}
  hkMemoryRouter(const hkMemoryRouter&) = delete;
  hkMemoryRouter& operator=(const hkMemoryRouter&) = delete;
  // The calling thread's router (set by hkBaseSystem::init / initThread), or null.
  static hkMemoryRouter* getInstancePtr();
  const char* getThreadName() const { return name_; }
  bool isInitialised() const { return initialised_; }

 private:
  friend class hkMemorySystem;
  bool initialised_ = false;
  char name_[32] = {};
};

// The free-list memory system: blocks come from the game's allocator; a solver buffer
// is taken at start-up. Counts its calls for tests.
class hkMemorySystem {
 public:
  enum FlagBits { FLAG_PERSISTENT = 1, FLAG_TEMPORARY = 2 };
  struct FrameInfo {
    explicit FrameInfo(int solverBufferSize) : m_solverBufferSize(solverBufferSize) {}
    int m_solverBufferSize;
  };
  struct Counters {
    int threadInits = 0;
    int threadQuits = 0;
    int lastInitFlags = 0;
    int lastQuitFlags = 0;
    const hkMemoryRouter* lastInitRouter = nullptr;
    const hkMemoryRouter* lastQuitRouter = nullptr;
    char lastInitName[32] = {};
  };

  // The running memory system, or null.
  static hkMemorySystem* getInstancePtr();
  void threadInit(hkMemoryRouter& router, const char* name, int flags);
  void threadQuit(hkMemoryRouter& router, int flags);
  hkMemoryAllocator* getAllocator() const { return allocator_; }
  int getSolverBufferSize() const { return solverBufferSize_; }
  // The counts as they stand (the worker threads attach and detach their routers
  // beside each other, so the counts are kept under a lock).
  Counters getCounters() const;
  // Blocks handed out and not yet returned (the solver buffer included).
  long getBlocksInUse() const;

  // The kit's block allocation (16-byte aligned at most); null when the allocator fails.
  void* allocate(std::size_t size, std::size_t alignment);
  void release(void* block);

 private:
  friend struct hkMemoryInitUtil;
  hkMemoryAllocator* allocator_ = nullptr;
  void* solverBuffer_ = nullptr;
  int solverBufferSize_ = 0;
  mutable std::mutex countersLock_;
  Counters counters_;
};

struct hkMemoryInitUtil {
  // Starts the memory system over the allocator and returns the calling (main)
  // thread's router, initialised. Null when it already runs.
  static hkMemoryRouter* initFreeList(hkMemoryAllocator* allocator, const hkMemorySystem::FrameInfo& info);
  // Stops it: the solver buffer and the main router go; Bullet's allocations return to
  // its defaults. Every kit object must be gone by then.
  static void quit();
};

// Every kit object lives in the kit's memory.
#define HK_DECLARE_CLASS_ALLOCATOR()                 \
  static void* operator new(std::size_t size);       \
  static void operator delete(void* p);              \
  static void* operator new(std::size_t, void* p) { return p; } \
  static void operator delete(void*, void*) {}

void* hkKitAllocate(std::size_t size);
void hkKitFree(void* p);

// ---- reference counting

class hkReferencedObject {
 public:
  HK_DECLARE_CLASS_ALLOCATOR()
  hkReferencedObject() {}
  virtual ~hkReferencedObject() {}
  hkReferencedObject(const hkReferencedObject&) = delete;
  hkReferencedObject& operator=(const hkReferencedObject&) = delete;
  void addReference() { ++referenceCount_; }
  // Deletes the object when the last reference goes.
  void removeReference();
  int getReferenceCount() const { return referenceCount_; }

 private:
  int referenceCount_ = 1;
};

// ---- growable array (in the kit's memory)

template <class T>
class hkArray {
 public:
  hkArray() {}
  ~hkArray() { hkKitFree(data_); }
  hkArray(const hkArray&) = delete;
  hkArray& operator=(const hkArray&) = delete;
  int getSize() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  // False (nothing appended) when the kit's memory has no room.
  bool pushBack(const T& value) {
    if (size_ == capacity_ && !reserve(capacity_ ? capacity_ * 2 : 8)) return false;
    data_[size_++] = value;
    return true;
  }
  void clear() { size_ = 0; }
  // Grows (new entries take `fill`) or shrinks to n; false when the kit's memory has no room.
  bool setSize(int n, const T& fill = T()) {
    if (n > capacity_ && !reserve(n)) return false;
    for (int i = size_; i < n; ++i) data_[i] = fill;
    size_ = n < 0 ? 0 : n;
    return true;
  }
  void removeAt(int i) {
    for (int k = i; k + 1 < size_; ++k) data_[k] = data_[k + 1];
    --size_;
  }
  int indexOf(const T& value) const {
    for (int i = 0; i < size_; ++i)
      if (data_[i] == value) return i;
    return -1;
  }

 private:
  static_assert(__is_trivially_copyable(T), "hkArray holds plain values");
  bool reserve(int capacity) {
    T* grown = static_cast<T*>(hkKitAllocate(sizeof(T) * static_cast<std::size_t>(capacity)));
    if (!grown) return false;
    for (int i = 0; i < size_; ++i) grown[i] = data_[i];
    hkKitFree(data_);
    data_ = grown;
    capacity_ = capacity;
    return true;
  }
  T* data_ = nullptr;
  int size_ = 0;
  int capacity_ = 0;
};

// ---- base system and errors

typedef void (*hkErrorReportFunction)(const char* text, void* object);

struct hkBaseSystem {
  // Starts the kit on the calling thread with its router; reports go to the function.
  static void init(hkMemoryRouter* router, hkErrorReportFunction errorReport, void* errorReportObject);
  static void quit();
  static bool isInitialized();
  // The per-thread state of another thread.
  static void initThread(hkMemoryRouter* router);
  static void quitThread();
};

class hkError {
 public:
  static hkError& getInstance();
  hkError() = default;
  ~hkError();
  hkError(const hkError&) = delete;
  hkError& operator=(const hkError&) = delete;
  // Every id disabled is kept, however many there are.
  void setEnabled(hkUint32 id, bool enabled);
  bool isEnabled(hkUint32 id) const;
  // Hands the text to the error report function unless the id is disabled.
  void report(hkUint32 id, const char* text);

 private:
  hkUint32* disabled_ = nullptr;
  int disabledCount_ = 0;
  int disabledCapacity_ = 0;
};

// ---- jobs

struct hkJobQueueHwSetup {
  int m_numCpuThreads = 1;
};

struct hkJobQueueCinfo {
  hkJobQueueHwSetup m_jobQueueHwSetup;
  int m_maxNumJobTypes = 0;
};

// The job queue: remembers the job types registered with it. Jobs of the single-threaded
// kit run when they are submitted, so the queue is always empty.
class hkJobQueue {
 public:
  HK_DECLARE_CLASS_ALLOCATOR()
  explicit hkJobQueue(const hkJobQueueCinfo& info);
  int getMaxNumJobTypes() const { return maxJobTypes_; }
  // Registers a job type (0..maxNumJobTypes-1; others are refused).
  bool registerJobType(int jobType);
  bool isJobTypeRegistered(int jobType) const;
  // Processes queued jobs until none is left (there are none).
  void processAllJobs() {}

 private:
  int maxJobTypes_;
  hkUint32 registered_ = 0;
};

struct hkCpuJobThreadPoolCinfo {
  int m_numThreads = 1;
  const char* m_threadName = "";
  int m_stackSize = 0;  // 0: the kit's default
  int m_timerBufferPerThreadAllocation = 0;
};

// The job thread pool. Stepping is single-threaded here: no worker thread starts; the
// pool keeps its description and counts the calls made on it.
class hkCpuJobThreadPool {
 public:
  HK_DECLARE_CLASS_ALLOCATOR()
  explicit hkCpuJobThreadPool(const hkCpuJobThreadPoolCinfo& info);
  int getNumThreads() const { return numThreads_; }
  const char* getThreadName() const { return threadName_; }
  void processAllJobs(hkJobQueue* queue, int jobType);
  void waitForCompletion();
  int getProcessCalls() const { return processCalls_; }
  int getWaitCalls() const { return waitCalls_; }

 private:
  int numThreads_;
  char threadName_[32] = {};
  int processCalls_ = 0;
  int waitCalls_ = 0;
};

// The calling thread's timer stream (only its size is kept).
class hkMonitorStream {
 public:
  static hkMonitorStream& getInstance();
  void resize(int size) { size_ = size; }
  int getSize() const { return size_; }

 private:
  int size_ = 0;
};
