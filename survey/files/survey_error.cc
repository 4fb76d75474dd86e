/*
 * Turns the ways a file operation can fail into one exception that carries a kind, a path, a line
 * and a message. The shorter constructor takes its message from KindInWords and delegates to the
 * one that fills the fields. HostFailure picks a kind from an errno value and then uses that
 * shorter form.
 */
#include "survey/files/survey_error.h"

#include <cerrno>

namespace survey {

std::string KindInWords(FailureKind kind) {
  switch (kind) {
    case FailureKind::kNotFound: return "file not found";
    case FailureKind::kPathNotFound: return "path not found";
    case FailureKind::kNotAFile: return "path or file access error";
    case FailureKind::kNoDirectory: return "the directory cannot be read";
    case FailureKind::kDenied: return "permission denied";
    case FailureKind::kBadName: return "bad file name";
    case FailureKind::kTooLarge: return "larger than 1 MB, no sounding, model or contour file";
    case FailureKind::kEndsEarly: return "the file ends inside a point";
    case FailureKind::kDiskFull: return "disk full";
    // Leaves the switch for the shared return below, which also answers a value that is no
    // enumerator.
    case FailureKind::kIo: break;
  }
  return "input/output error";
}

SurveyError::SurveyError(FailureKind kind, std::filesystem::path file)
    : SurveyError(kind, std::move(file), KindInWords(kind)) {}

SurveyError::SurveyError(FailureKind kind, std::filesystem::path file, std::string words, int line)
    : std::runtime_error(words), kind_(kind), file_(std::move(file)), line_(line) {}

SurveyError HostFailure(int error, std::filesystem::path file) {
  FailureKind kind = FailureKind::kIo;
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      kind = FailureKind::kDiskFull;
      break;
    case EACCES:
    case EPERM:
    case EROFS: kind = FailureKind::kDenied; break;
    // ENOENT alone does not tell a missing file from a missing directory. Here it becomes
    // kPathNotFound, so code that wants kNotFound has to choose it itself.
    case ENOENT:
    case ENOTDIR: kind = FailureKind::kPathNotFound; break;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: kind = FailureKind::kNotAFile; break;
    case ENAMETOOLONG:
    case ELOOP: kind = FailureKind::kBadName; break;
    default: break;
  }
  return SurveyError(kind, std::move(file));
}

}  // namespace survey
