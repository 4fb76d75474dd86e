#pragma once

// MORDAX's screens, in the order a run meets them.

#include "mordax/program.h"

namespace mordax {

/// " PRINTER OUTPUT? (Y/N) ": Y or N; any other key beeps and waits 100 seconds before asking
/// again.
Step PrinterQuestion(Mordax& mordax);
/// The contour values (CONTSUB), then the drive question.
Step LoadContours(Mordax& mordax);
/// The drive question: a letter, then the data sub-directory.
Step SelectDrive(Mordax& mordax);
/// The check that the drive exists ("DRIVE X not found" sends the run back to the drive
/// question), then the picker of the drive root's sub-directories with "CHANGE DRIVE" and "DONE"
/// last (Esc chooses DONE).
Step SelectDataDirectory(Mordax& mordax);
/// The sorted list of LYR files with "CHANGE DRIVE" and "DONE" last (Esc chooses DONE), built anew
/// after a drive and directory have been chosen and otherwise opening on the entry picked last.
Step SelectSounding(Mordax& mordax);
/// Reads the chosen model and shows its contour depths; a file that is missing or unusable is
/// reported instead. Back to the sounding list.
Step ContourDepthsOfSounding(Mordax& mordax);
/// "DONE": the text screen, and the end.
Step Finish(Mordax& mordax);

}  // namespace mordax
