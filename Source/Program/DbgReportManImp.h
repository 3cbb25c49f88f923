// Debug reports: a tester asks for one from the debug menu when a drawing fault or a
// slowdown shows; the game writes one HTML page that records the moment (frame rate,
// heap use, the player's and the camera's place) beside a screenshot of the same name.
// DbgReportManImp owns the menu page; a DbgReport is built for each request.
//
// A report never overwrites an earlier one: when "<name>.html" exists the name takes
// "_2", "_3" ... (the screenshot follows the name). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItemNode;
class DbgMenuNode;
struct DbgMenuInput;

// What a report reads of the world. Without a link (or when it answers false) the
// player and camera sections say " none".
class DbgReportWorldLink {
 public:
  struct Player {
    TLTX::TLFixedWString64 mapName;   // the map of the block that owns the player's map part
    TLTX::TLFixedWString64 partName;  // the part's own name
    Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};       // world position
    tl_float32 speed = 0;       // the movement record's step length x 30
    Vec4 blockPosition = {0.0f, 0.0f, 0.0f, 0.0f};  // in the block's coordinates
    Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};         // radians
  };
  struct Camera {
    Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
    bool hasBlock = false;  // the player's map part is known
    Vec4 blockPosition = {0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};  // radians: pitch, yaw, roll
  };
  virtual ~DbgReportWorldLink() {}
  virtual bool GetPlayer(Player& player) = 0;
  virtual bool GetCamera(Camera& camera) = 0;
};

class DbgReport {
 public:
  enum Kind : tl_int32 { kDefault = 0, kTest = 1, kDrawGroup = 2, kFrameRate = 3 };

  // The name "dbgreport_<word>_YYMMDD_hhmmss" of the kind and the clock's time; the
  // capture flag is set for kinds 0 to 3.
  explicit DbgReport(tl_int32 kind);

  // The page path of the name under the capture destination's folder.
  static void FormatPath(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* name);
  // Writes the page under a name no earlier report holds, then asks for the screenshot
  // when capture is set. False when the page could not be written.
  bool Write();

  const TLTX::TLFixedWString64& GetName() const { return name_; }
  bool GetCapture() const { return capture_; }
  void SetComment(const tl_wchar* comment);

 private:
  // The name as given or with the first free suffix; false when none is free.
  bool ChooseFreeName();

  TLTX::TLFixedWString64 name_;
  bool capture_ = false;
  TLTX::TLFixedWString64 comment_;
};

class DbgReportManImp {
 public:
  virtual ~DbgReportManImp();
  DbgReportManImp(const DbgReportManImp&) = delete;
  DbgReportManImp& operator=(const DbgReportManImp&) = delete;

  // Makes the manager with its page under the root (no page without one); nothing when
  // one exists.
  static void Create(DbgMenuNode* debugRoot);
  static void Destroy();
  static DbgReportManImp* GetInstance();

  // Adds "デバッグレポート" and its two entries under the root (nothing without one).
  void BuildDebugPage(DbgMenuNode* debugRoot);
  DbgMenuItemNode* GetDebugNode() const { return node_; }

  // The entry text of the index: -1 "テスト", 0 and 1 the two report requests.
  static const tl_wchar* GetEntryText(tl_int32 index);
  // The report kind an entry requests.
  static tl_int32 GetEntryKind(tl_int32 index);

  // Where reports read the world and the time (null: none, and the local clock).
  static void SetWorldLink(DbgReportWorldLink* link);
  static DbgReportWorldLink* GetWorldLink();
  static void SetClock(TLDateTime (*clock)());
  static TLDateTime Now();

 private:
  explicit DbgReportManImp(DbgMenuNode* debugRoot);
  static void UpdateEntry(DbgReportManImp* self, const DbgMenuInput& input, tl_int32 index);
  static void DrawEntry(DbgReportManImp* self, DbgMenuDraw& draw, tl_int32 index);

  DbgMenuItemNode* node_ = nullptr;
};

}  // namespace NS_ZARN
