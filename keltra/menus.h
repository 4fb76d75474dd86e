#pragma once

#include "keltra/program.h"

namespace keltra {

/// Asks for the drive letter and probes the drive; Esc leaves without a drive.
Step DiskDriveMenu(Keltra& keltra);
/// The hub: keyboard entry, loading, the drive menu, or quitting.
Step MainMenu(Keltra& keltra);
/// Asks for the survey area, and tests (or creates on request) its directory on the drive.
Step SurveyAreaQuestion(Keltra& keltra);
/// Ends the run on "Y"; Esc or "N" goes back to the MainMenu.
Step QuitConfirmation(Keltra& keltra);

inline constexpr Step kDiskDriveMenu{DiskDriveMenu, "DiskDriveMenu"};
inline constexpr Step kMainMenu{MainMenu, "MainMenu"};
inline constexpr Step kSurveyAreaQuestion{SurveyAreaQuestion, "SurveyAreaQuestion"};
inline constexpr Step kQuitConfirmation{QuitConfirmation, "QuitConfirmation"};

}  // namespace keltra
