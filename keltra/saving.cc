#include "keltra/saving.h"

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"

namespace keltra {

void SaveOnRowOne(Keltra& k, const SavingNotices& notices, std::string_view kind,
                  const std::function<void(const std::string& path)>& write) {
  platform::Console& c = k.console();
  kelsub::Sounding& s = k.sounding;
  s.fileName = kelsub::ReplaceExtension(s.fileName, kind);
  kelsub::ClearRow(c, 1);
  kelsub::PrintAt(c, 1, notices.column, notices.saving);
  write(kelsub::SoundingPath(k.state.drive, k.state.directoryName, s.fileName));
  kelsub::ClearRow(c, 1);
  const std::string saved =
      s.title + " saved as: " + " " + s.fileName + " " + std::string(notices.pressKey);
  c.locate(1, 1);
  if (notices.endsLine) {
    c.printLine(saved);
  } else {
    c.print(saved);
  }
  c.waitKey();
}

}  // namespace keltra
