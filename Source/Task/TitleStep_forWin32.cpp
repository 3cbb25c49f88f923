/*
 * Binds the shared title flow to the Windows state numbers. The behaviour of the states lives in
 * TitleFlow; this code supplies the table that picks a function for each number, the matching
 * debug names and the guard that keeps the flow waiting for the game manager. Step looks after the
 * table and the current state, and TitleFlow is built over the same state fields, so a number
 * written by the flow selects the next entry here. TitleStep reuses the names with shifted
 * numbers, which ties its conversions to the order kept here.
 */
#include "Source/Task/TitleStep_forWin32.h"

#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TitleStep_forWin32);

namespace {

// Indexed by state number, in step with kStates but one shorter, because the last table entry has
// no function and no name. The size is fixed, so an extra name fails to compile, while a forgotten
// one compiles and leaves a null at the end with the names after the gap shifted by one. Names are
// not unique: 14 and 16 read the same, as do 15 and 17, so a debug display needs the number to
// tell them apart. A name also need not match the function that runs: state 39 is named for a
// movie but its entry is Next.
const char* const kStateNames[TitleStep_forWin32::kStateCount - 1] = {
    "STEP_NO_InitMenu",
    "STEP_NO_AttentionDlg",
    "STEP_HddSizeCheck_Trophy",
    "STEP_HddSizeCheck_SaveData",
    "STEP_HddSizeCheck_SaveDataWait",
    "STEP_HddSizeCheck_FreeHddSize",
    "STEP_HddSizeCheck_Fail",
    "STEP_HddSizeCheck_FailWait",
    "STEP_NO_CheckTrophySize",
    "STEP_NO_CheckTrophySizeWait",
    "STEP_NO_CheckTrophy",
    "STEP_NO_WarningCheckTrophy",
    "STEP_NO_LoadSaveData",
    "STEP_NO_LoadSaveDataWait",
    "STEP_NO_SaveDataVersionErr",
    "STEP_NO_SaveDataVersionErrWait",
    "STEP_NO_SaveDataVersionErr",
    "STEP_NO_SaveDataVersionErrWait",
    "STEP_NO_ConfirmSaveDataReCreate",
    "STEP_NO_ConfirmSaveDataReCreateWait",
    "STEP_NO_HDDCapacityCheck",
    "STEP_NO_HDDCapacityCheckWait",
    "STEP_NO_ShowSaveDataUtil",
    "STEP_NO_SaveDataUtilWait",
    "STEP_NO_MakeOptionData",
    "STEP_NO_MakeOptionDataWait",
    "STEP_NO_MakeProfileData",
    "STEP_NO_MakeProfileDataWait",
    "STEP_NO_MakeSaveDataFailed",
    "STEP_NO_DataInvalid",
    "STEP_NO_CheckRestores",
    "STEP_NO_CheckRestoresWait",
    "STEP_NO_RestoresData",
    "STEP_NO_SaveRestoresData",
    "STEP_NO_SaveRestoresDataWait",
    "STEP_NO_RestoresFailed",
    "STEP_NO_CheckRestoresAgain",
    "STEP_NO_Logo",
    "STEP_NO_LogoWait",
    "STEP_NO_AdvertiseMovie",
    "STEP_NO_AdvertiseMovieWait",
    "STEP_NO_InitMenuData",
    "STEP_NO_InitEventData",
    "STEP_NO_TitleMovie",
    "STEP_NO_TitlePressStartWait",
    "STEP_NO_NetworkCheck",
    "STEP_NO_NetworkCheckWait",
    "STEP_NO_X360SignInCheck",
    "STEP_NO_X360SignInCheckWait",
    "STEP_NO_StorageSelect",
    "STEP_NO_StorageSelectWait",
    "STEP_NO_StorageCheck",
    "STEP_NO_StorageCheckWait",
    "STEP_NO_StorageNoSpaceWait",
    "STEP_NO_LanCutFlow",
    "STEP_NO_LanCutFlowWait",
    "STEP_NO_StorageInvalidFlow",
    "STEP_NO_StorageInvalidFlowWait",
    "STEP_NO_SignInChangeFlow",
    "STEP_NO_SignInChangeFlowWait",
    "STEP_NO_SaveDataCheck",
    "STEP_NO_SaveDataCheckWait",
    "STEP_NO_Title",
    "STEP_NO_ChildStepWait",
    "STEP_NO_PlayGame",
    "STEP_NO_GameStepWait",
    "STEP_NO_EndFlow",
    "STEP_NO_EndFlowWait",
    "STEP_NO_Finish",
};

}  // namespace

// The position is the state number the flow uses, so entries cannot be moved or removed without
// changing every jump to them, the names above and TitleStep's conversions. States without work
// here keep their place with a filler: 8, 22, 23, 39, 40, 51 and 60 run Next, and 7, 11, 15 and 21
// run Stay. FlowWaitToStart serves both 55 and 59. Each entry goes through Flow<>, which converts
// the object to its TitleFlow base before the call; the table's element type takes only members of
// this class. Entry 69 is null, so no state may lead to it.
const TitleStep_forWin32::StateFunction TitleStep_forWin32::kStates[kStateCount] = {
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::InitMenu>,                  // 0
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::AttentionDialog>,           // 1
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddSizeCheckTrophy>,        // 2
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddSizeCheckSaveData>,      // 3
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddSizeCheckSaveDataWait>,  // 4
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddSizeCheckFreeSize>,      // 5
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddSizeCheckFail>,          // 6
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Stay>,                      // 7
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 8
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::CheckTrophySizeWait>,       // 9
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::CheckTrophy>,               // 10
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Stay>,                      // 11
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::LoadSaveData>,              // 12
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::LoadSaveDataWait>,          // 13
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::VersionError>,              // 14
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Stay>,                      // 15
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SecondNotice>,              // 16
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SecondNoticeWait>,          // 17
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::ConfirmReCreate>,           // 18
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::ConfirmReCreateWait>,       // 19
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::HddCapacityCheck>,          // 20
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Stay>,                      // 21
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 22
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 23
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::MakeOptionData>,            // 24
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::MakeOptionDataWait>,        // 25
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::MakeProfileData>,           // 26
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::MakeProfileDataWait>,       // 27
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::MakeSaveDataFailed>,        // 28
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::DataInvalid>,               // 29
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::CheckRestores>,             // 30
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::CheckRestoresWait>,         // 31
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::RestoresData>,              // 32
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SaveRestoresData>,          // 33
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SaveRestoresDataWait>,      // 34
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::RestoresFailed>,            // 35
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::CheckRestoresAgain>,        // 36
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Logo>,                      // 37
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::LogoWait>,                  // 38
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 39
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 40
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::InitMenuData>,              // 41
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::InitEventData>,             // 42
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::TitleMovie>,                // 43
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::PressStartWait>,            // 44
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::NetworkCheck>,              // 45
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::NetworkCheckWait>,          // 46
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SignInCheck>,               // 47
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SignInCheckWait>,           // 48
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageSelect>,             // 49
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageSelectWait>,         // 50
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 51
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageCheckWait>,          // 52
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageNoSpaceWait>,        // 53
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::LanCutFlow>,                // 54
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::FlowWaitToStart>,           // 55
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageInvalidFlow>,        // 56
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::StorageInvalidFlowWait>,    // 57
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SignInChangeFlow>,          // 58
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::FlowWaitToStart>,           // 59
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Next>,                      // 60
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::SaveDataCheckWait>,         // 61
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::Title>,                     // 62
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::ChildStepWait>,             // 63
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::PlayGame>,                  // 64
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::GameStepWait>,              // 65
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::EndFlow>,                   // 66
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::EndFlowWait>,               // 67
    &TitleStep_forWin32::Flow<&TitleStep_forWin32::FinishFlow>,                // 68
    nullptr,                                                                   // 69
};

// Step comes first in the base list and is therefore built first, so its state number, counter and
// changed flag exist when TitleFlow receives them. The debug node is built in the body, when both
// bases are complete and virtual calls such as CurrentStateName reach this class; from inside
// TitleFlow's constructor they would not.
TitleStep_forWin32::TitleStep_forWin32() : Step(kStates, kStateCount), TitleFlow(state_, stateCounter_, changed_) {
  BuildDebugNode(u"Title Step Win32");
}

TitleStep_forWin32::~TitleStep_forWin32() {}

void TitleStep_forWin32::Execute(float dt, TaskItem* item) {
  // Asked again on every call, so the flow begins on the first call that finds a manager and stops
  // again if it goes away. No state or timer moves in the meantime.
  if (!GameMan::GetInstance()) return;
  Step::Execute(dt, item);
}

// Static, so TitleStep can ask for names without an object of this class. Both bounds are tested
// before the array is read: 68 gives the last name, 69 and -1 give null. The result points to a
// string literal, which the caller must not free.
const char* TitleStep_forWin32::GetStateName(tl_int32 state) {
  return state >= 0 && state < kStateCount - 1 ? kStateNames[state] : nullptr;
}

}  // namespace NS_ZARN
