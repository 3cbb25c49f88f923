// Ends a registration unit: its family switch goes, so that a unit compiled after it
// (in one unity file) chooses its own.
#undef EVENT_FN
#undef EVENT_REGISTER_ROW
#undef EVENT_ROW_IF_Places
#undef EVENT_ROW_IF_Characters
#undef EVENT_ROW_IF_Completion
#undef EVENT_ROW_IF_Online
#undef EVENT_ROW_IF_Warps
#undef EVENT_ROW_IF_Animation
#undef EVENT_ROW_IF_ChrState
#undef EVENT_ROW_IF_Objects
#undef EVENT_ROW_IF_Ai
#undef EVENT_ROW_IF_Pose
#undef EVENT_ROW_IF_Ghosts
#undef EVENT_ROW_IF_Summons
#undef EVENT_ROW_IF_Spells
#undef EVENT_ROW_IF_Regions
#undef EVENT_ROW_IF_Menus
#undef EVENT_ROW_IF_Map
#undef EVENT_ROW_IF_Progress
#undef EVENT_ROW_IF_Utility
