// Scripted neighbours of the title flow's children (new game, load game, face editing,
// the ending, the camp screen, the title list): pads the test presses, the game data's
// profile summary and character, face models, the menu's character model and the debug
// text drawn, over the title flow's fakes. A save library whose slot reads succeed lets
// a serialised slot image be loaded back.
#pragma once

#include <string>
#include <vector>

#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {

// The text is copied as it is drawn, so it can be read after the caller's buffer is gone.
struct DrawnText {
  tl_float32 x, y;
  std::string text;  // non-ASCII letters as '?'
};

// Queries answer from the public fields, which a test sets before running frames; commands count,
// append or overwrite there. Fields rarely affect one another, so a test has to script each
// consequence it needs.
class ChildFlowLinks : public FakeFlowLinks {
 public:
  // ---- pads
  bool IsPadOn(tl_int32 slot, tl_int32 bit) override { return padBits[slot & 3].count(bit) != 0; }
  // The mask folds the slot number onto four pads: slot 4 reads pad 0 and -1 reads pad 3. Indexes
  // other than 26 and 27 read as centred.
  tl_float32 GetPadAnalog(tl_int32 slot, tl_int32 index) override {
    return index == 26 ? analog26[slot & 3] : index == 27 ? analog27[slot & 3] : 0.0f;
  }
  // The bit stays down over all following frames until ReleaseAll, so a second distinct press
  // needs a release and a frame in between.
  void Press(tl_int32 slot, tl_int32 bit) { padBits[slot & 3].insert(bit); }
  // Clears buttons only; the analog values keep what the test set.
  void ReleaseAll() {
    for (auto& bits : padBits) bits.clear();
  }
  void SetActiveUser(tl_int32 user) override { activeUser = user; }
  tl_int32 GetActiveUser() override { return activeUser; }

  // The base's record has no room for the byte, so it is kept here, and dialogBytes[i] belongs to
  // dialogs[i]. The base call must stay: it marks the dialog shown, sets menu state 17 and gives
  // the automatic answer, without which a waiting step would not move on.
  void RequestDialog(const FlowDialogRequest& request, tl_int32 type) override {
    dialogBytes.push_back(request.byteValue);
    FakeFlowLinks::RequestDialog(request, type);
  }

  // ---- the first-time screens' words
  void ClearBrightnessReturn() override { brightnessReturn = 0; }
  // A value scripted before the step calls the matching clear is lost, so set it after the screen
  // has been asked for.
  tl_int32 GetBrightnessReturn() override { return brightnessReturn; }
  void ClearOptionReturn() override { optionReturn = 0; }
  tl_int32 GetOptionReturn() override { return optionReturn; }
  void SetPcSettingRequest(tl_int32 value) override { pcRequest = value; }
  tl_int32 GetPcSettingResult() override { return pcResult; }
  tl_uint8 GetKeyConfigReturn() override { return keyReturn; }

  // ---- sound, screens, profile summary, the character
  void PlayMenuSound(tl_int32 id, tl_int32 kind) override { sounds.push_back(id * 10 + kind); }
  void StopMenuSoundSlot(tl_int32 id) override { stoppedSounds.push_back(id); }
  bool IsMakeOptionDataEnabled() override { return makeOptionData; }
  bool HasProfileSummary() override { return profileSummary; }
  // An unused slot is stored as -1 - slot, so that slot 0 stays distinct: used 0 gives 0, unused 0
  // gives -1, unused 3 gives -4.
  void FillSlotListEntry(tl_int32 slot, bool used) override { slotList.push_back(used ? slot : -1 - slot); }
  bool HasPlayerWithFaceData() override { return playerWithFace; }
  void ResetPlayerFaceData() override { ++faceDataResets; }
  // There is no range check; which must be 0 to 2.
  tl_int32 GetPlayerCreationByte(tl_int32 which) override { return creation[which]; }
  void ApplyCharaInitRow(tl_int32 id, const void*) override { charaRows.push_back(id); }
  // Recorded in both lists: charaRows keeps the order of all applied rows, keptGenderRows just
  // those that came through this call.
  void ApplyCreatedCharaInitRow(tl_int32 id, const void*) override {
    charaRows.push_back(id);
    keptGenderRows.push_back(id);
  }
  void RefreshPlayerEquipAssembly() override { ++assemblyRefreshes; }
  void ResetOnlineDatabasesForCharacter() override { ++characterResets; }
  void ClearProfileState() override { ++profileStateClears; }
  void SetGameDataSlotWord(tl_int32 word) override { slotWord = word; }
  // One flag at most reads as set. ClearEventFlagBits only counts, so setFlag still reads 1 after
  // it.
  tl_int32 GetEventFlag(tl_int32 id) override { return id == setFlag ? 1 : 0; }
  void ClearEventFlagBits() override { ++eventBitClears; }

  // ---- face models and the menu's model
  FgModel* CreatePlayerFaceModel() override {
    // Counted before the outcome is known, so refused attempts count too. The model is just the
    // address of an int: good for comparing, never to be dereferenced, and the same for every
    // call.
    ++faceModelsMade;
    return canMakeFace ? reinterpret_cast<FgModel*>(&ownFace) : nullptr;
  }
  // Only recorded; gameDataFace and menuModelFace keep their pointers, so a test can check
  // separately that the step cleared them.
  void ReleaseFaceModel(FgModel* model) override { releasedFaces.push_back(model); }
  void SetGameDataFaceModel(FgModel* model) override { gameDataFace = model; }
  FgModel* GetMenuModelFaceModel() override { return menuModelFace; }
  // Does not touch menuModelFace or modelShown; the test scripts the first and ShowMenuModel sets
  // the second.
  void SetUpMenuModel(FgModel* model, tl_float32) override {
    ++setUps;
    setUpWith = model;
  }
  bool IsMenuModelShown() override { return modelShown; }
  void ShowMenuModel(bool show) override { modelShown = show; }
  // Turns add up over frames until a reset, so the sums show the whole movement and not the last
  // call.
  void TurnMenuModel(tl_float32 x, tl_float32 y) override {
    turnX += x;
    turnY += y;
  }
  void ResetMenuModelTurn() override {
    turnX = 0.0f;
    turnY = 0.0f;
    ++turnResets;
  }
  void ShowMenuFaceModel(bool show) override { faceShown = show; }

  // ---- the ending and the debug screens
  bool IsMenuBlockingPlay() override { return blocking; }
  tl_int32 GetGameDataVisitWord() override { return visitWord; }
  // With movieRuns false the movie is already over at the first question. With it true, it plays
  // until the test clears moviePlaying.
  void PlayMovie(tl_int32 id, tl_int32 width, tl_int32 height) override {
    movies.push_back(id);
    movieSize = {width, height};
    moviePlaying = movieRuns;
  }
  bool IsMoviePlaying() override { return moviePlaying; }
  tl_float32 GetMoviePlayTime() override { return movieTime; }
  // Layer and alpha share one number: layer 2 at alpha 255 is stored as 2255. The other colour
  // channels are dropped.
  void SetFadeLayerColour(tl_int32 layer, FlowColour colour) override { fadeSets.push_back(layer * 1000 + colour.a); }
  void ResetCurrentScene() override { ++sceneResets; }
  void DrawDebugText(tl_float32 x, tl_float32 y, const tl_wchar* text) override {
    texts.push_back({x, y, Narrow(text)});
  }
  void StartStorageSelection() override { ++storageSelections; }
  // Answers at once, whether or not a selection was started; storageSelections tells if it was.
  tl_int32 PollStorageSelection() override { return storageResult; }
  void ResetSystemData() override { ++systemDataResets; }

  std::vector<tl_uint8> dialogBytes;
  tl_int32 brightnessReturn = 0, optionReturn = 0, pcRequest = 0, pcResult = 1;
  tl_uint8 keyReturn = 0;
  std::set<tl_int32> padBits[4];
  tl_float32 analog26[4] = {}, analog27[4] = {};
  tl_int32 activeUser = -1;
  // A sound is stored as id * 10 + kind, so id 12 of kind 3 reads 123; kinds above 9 would run
  // into the id.
  std::vector<tl_int32> sounds, stoppedSounds;
  bool makeOptionData = false;
  bool profileSummary = true;
  std::vector<tl_int32> slotList;
  bool playerWithFace = true;
  int faceDataResets = 0;
  tl_int32 creation[3] = {};
  std::vector<tl_int32> charaRows;
  std::vector<tl_int32> keptGenderRows;  // rows applied keeping the chosen gender
  int assemblyRefreshes = 0, characterResets = 0, profileStateClears = 0;
  tl_int32 slotWord = 0;
  tl_int32 setFlag = -1;
  int eventBitClears = 0;
  bool canMakeFace = true;
  int ownFace = 0;
  int faceModelsMade = 0;
  std::vector<FgModel*> releasedFaces;
  FgModel* gameDataFace = nullptr;
  FgModel* menuModelFace = nullptr;
  int setUps = 0;
  FgModel* setUpWith = nullptr;
  bool modelShown = false, faceShown = false;
  tl_float32 turnX = 0.0f, turnY = 0.0f;
  int turnResets = 0;
  bool blocking = false;
  tl_int32 visitWord = 0;
  std::vector<tl_int32> movies;
  std::pair<tl_int32, tl_int32> movieSize = {0, 0};
  bool movieRuns = false;
  bool moviePlaying = false;
  tl_float32 movieTime = 0.0f;
  std::vector<tl_int32> fadeSets;
  int sceneResets = 0;
  std::vector<DrawnText> texts;
  int storageSelections = 0;
  tl_int32 storageResult = 1;
  int systemDataResets = 0;
};

// The save library with the profile summary's slot flags and slot reads that succeed
// for any image the game manager wrote with it (its sections are empty).
class SlotSaveLinks : public FakeSaveLinks {
 public:
  // count comes first because operator[] alone would insert an entry for every slot asked about.
  bool IsProfileSlotUsed(tl_int32 slot) override { return slotFlags.count(slot) && slotFlags[slot]; }
  bool HasEventSystemState() override { return true; }
  bool HasLocalPlayer() override { return true; }
  bool HasOptionRecord() override { return true; }
  bool WriteOptionData(tl_uint8, TLIO::TLOutputStream&) override { return true; }
  // Replaces the base's poll, so onSaveDone is not run with this class; a nonzero saveStatus is
  // returned on every poll until the test changes it.
  tl_int32 PollSaveStatus(tl_float32) override { return saveStatus; }
  // Puts nothing in the stream and sets only header word 2, so header must have at least three
  // words.
  bool WriteSaveSection(TLIO::TLOutputStream&, tl_int32* header, const GameMan&) override {
    header[2] = headerWord2;
    return true;
  }
  // Takes nothing from the stream, just as the write puts nothing in. The pairs below work alike:
  // if one side starts to move bytes, the other must move as many, or later sections are read from
  // the wrong place.
  bool ReadSaveSection(tl_int32, TLIO::TLInputStream&, SlotGameDataMarks&) override { return true; }
  bool WriteEventFlags(TLIO::TLOutputStream&) override { return true; }
  bool ReadEventFlags(tl_int32, TLIO::TLInputStream&) override { return true; }
  bool WriteNetSaveData(TLIO::TLOutputStream&) override { return true; }
  bool ReadNetSaveData(tl_int32, TLIO::TLInputStream&) override { return true; }
  bool WriteSaveExtra(TLIO::TLOutputStream&) override { return true; }
  bool ReadSaveExtra(tl_int32, TLIO::TLInputStream&) override { return true; }
  bool WriteSaveExtra2(TLIO::TLOutputStream&) override { return true; }
  bool ReadSaveExtra2(TLIO::TLInputStream&) override { return true; }

  tl_int32 headerWord2 = 0;
  tl_int32 saveStatus = 0;
};

}  // namespace testing
}  // namespace NS_ZARN
