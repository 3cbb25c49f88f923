/*
 * Checks what the adapter base class does when a host overrides little: its plain default answers,
 * the load with its retry flag, and the defaults that forward to a simpler method. The recording
 * subclass overrides the targets of that forwarding and logs one line of text per call, so
 * comparing the whole log shows the order, the arguments and any extra call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace {

// Keeps every default and logs the calls the defaults forward to.
class RecordingAdapter : public QFX::FXAdapter {
 public:
  bool LoadResourceEntry(TLKR::TLAllocator* heap, QFX::FXCreatableEffect** entry, const void* resource) override {
    // The first digit is 1 for a null heap and the other two are 1 for non-null pointers, so 111
    // means no heap but both an entry and a resource.
    log.push_back("7 " + std::to_string(heap == nullptr) + std::to_string(entry != nullptr) +
                  std::to_string(resource != nullptr));
    return answer7;
  }
  void StartMovement(void*, const void* request) override {
    // The tests pass plain strings as requests, so the logged text shows which request was handed
    // on.
    log.push_back(std::string("33 ") + static_cast<const char*>(request));
  }
  void PlaySoundAt(void*, const void* request) override {
    log.push_back(std::string("53 ") + static_cast<const char*>(request));
  }
  void StartAttachMovement(void*, bool a, bool b) override {
    log.push_back("88 " + std::to_string(a) + std::to_string(b));
  }
  void CreatePointLight(void*, const void*) override { log.push_back("81"); }
  void RegisterGroupItems(tl_int32 group, tl_int32 count, const void* items) override {
    log.push_back("75 " + std::to_string(group) + " " + std::to_string(count) + " " + std::to_string(items != nullptr));
  }
  void SubmitScaledRequest(void*, tl_int32 id, tl_int32 value, const void*, tl_float32 f0, tl_float32 f1, tl_float32 f2,
                           tl_float32 f3) override {
    // The floats are logged as their sum, so the expected 4.000000 fixes their total and not the
    // single values.
    log.push_back("97 " + std::to_string(id) + " " + std::to_string(value) + " " + std::to_string(f0 + f1 + f2 + f3));
  }
  std::vector<std::string> log;
  bool answer7 = false;
};

TEST(FXAdapter, DefaultsAnswerAsSpecified) {
  RecordingAdapter adapter;
  EXPECT_EQ(0, adapter.GetFrameNumber());
  EXPECT_EQ(0.0f, adapter.GetCurrentTime());
  EXPECT_FALSE(adapter.IsResourceReady(nullptr));
  EXPECT_FALSE(adapter.ReleaseResource(nullptr));
  EXPECT_FALSE(adapter.CanDeleteInstance(nullptr, nullptr));
  EXPECT_TRUE(adapter.UpdateHost(nullptr, nullptr, 0.0f));
  EXPECT_TRUE(adapter.AreEmittersRunning(nullptr));
  EXPECT_EQ(nullptr, adapter.FindHostResource(nullptr, 3));
  EXPECT_EQ(nullptr, adapter.CreateSharedDrawRecord(nullptr));
  QFX::FXInstance* instance = nullptr;
  void* host = nullptr;
  EXPECT_FALSE(adapter.AllocateInstance(nullptr, false, false, nullptr, &instance, &host));
  // 95: one static camera matrix.
  tl_float32* matrix = adapter.GetCameraMatrix();
  ASSERT_NE(nullptr, matrix);
  // A second adapter gives the same address, so the matrix belongs to no single adapter.
  EXPECT_EQ(matrix, RecordingAdapter().GetCameraMatrix());
  // An empty log shows that none of the calls above reached an overridden method.
  EXPECT_TRUE(adapter.log.empty());
}

TEST(FXAdapter, LoadSetsTheRetryFlagAndAnswersTheBaseLoad) {
  RecordingAdapter adapter;
  QFX::FXCreatableEffect* entry = nullptr;
  const int resource = 0;
  for (bool answer : {false, true}) {
    adapter.answer7 = answer;
    // The flag starts false in each round, so the true found afterwards was set by the load,
    // whichever answer it gave.
    bool retry = false;
    EXPECT_EQ(answer, adapter.LoadResource(nullptr, &resource, &entry, &retry));
    EXPECT_TRUE(retry);
  }
  // The base load takes (heap, entry, resource): the resource comes last.
  EXPECT_EQ((std::vector<std::string>{"7 111", "7 111"}), adapter.log);
}

TEST(FXAdapter, ForwardingDefaults) {
  RecordingAdapter adapter;
  // The extra arguments (5 here, null in the next two calls) do not reach the simpler methods' log
  // lines: 33 m, 53 s and 88 10.
  adapter.StartMovementWith(nullptr, "m", 5);
  adapter.PlaySoundAtWith(nullptr, "s", nullptr);
  adapter.StartAttachMovementWith(nullptr, true, false, nullptr);
  adapter.CreatePointLightAgain(nullptr, nullptr);
  QFX::FXAdapterRequest request{nullptr, 12, 3, nullptr};
  adapter.SubmitRequest(request);
  QFX::FXObjectType definition;
  // Only the group index is set, so registering the definition reports group 4 with a count of 0
  // and null items: 75 4 0 0.
  definition.groupIndex = 4;
  adapter.RegisterDefinition(&definition);
  EXPECT_EQ((std::vector<std::string>{"33 m", "53 s", "88 10", "81", "97 12 3 4.000000", "75 4 0 0"}), adapter.log);
}

}  // namespace
