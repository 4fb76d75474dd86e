/*
 * Converts soundings and layered models between file text and records, using the detail readers
 * and writers with their fixed arrays. A sounding's text is read twice, once for its header and
 * once for its points. Lengths and counts outside the format's limits are refused with an engine
 * error.
 */
#include "keltra/file_texts.h"

#include <string>

#include "checks.h"
#include "keltra/detail/saved_model.h"
#include "keltra/detail/sounding_text.h"
#include "keltra/engine_error.h"

namespace keltra {

SoundingRecord SoundingFromText(std::string_view text) {
  SoundingRecord record;
  PointArray spacings{}, resistivities{};
  // Only the title and unit are kept from this pass; the points come from the second one, which
  // needs no fixed arrays.
  const SoundingFileHeader header = ReadSoundingText(text, spacings, resistivities);
  record.title = header.title;
  record.unit = header.unit;
  for (const auto& [a, rho] : ReadAllSoundingPoints(text)) {
    record.spacings.push_back(a);
    record.resistivities.push_back(rho);
  }
  return record;
}

std::string TextOfSounding(const SoundingRecord& sounding) {
  CheckSameLength("spacings", sounding.spacings.size(), "resistivities",
                  sounding.resistivities.size());
  // Checked before the copy because the arrays cannot grow: 45 points pass, 46 throw.
  if (sounding.spacings.size() > static_cast<std::size_t>(kMaxPoints))
    throw EngineError(
        EngineFailure::kInvalidInput,
        "a sounding file holds at most 45 points, not " + std::to_string(sounding.spacings.size()));
  PointArray spacings{}, resistivities{};
  for (std::size_t i = 0; i < sounding.spacings.size(); ++i) {
    // The arrays count points from 1, so the record's element 0 goes to element 1.
    spacings[i + 1] = static_cast<float>(sounding.spacings[i]);
    resistivities[i + 1] = static_cast<float>(sounding.resistivities[i]);
  }
  return SoundingText(sounding.title, sounding.unit, spacings, resistivities,
                      static_cast<int>(sounding.spacings.size()));
}

ModelRecord ModelFromText(std::string_view text) {
  LayeredModel model;
  const LayeredModelFileHeader header = ReadLayeredModelText(text, model);
  // A stated count of 0 or 46 throws before an earth is built from the model.
  if (header.layerCountInFile < 1 || header.layerCountInFile > kMaxPoints)
    throw EngineError(EngineFailure::kInvalidInput, "a model file of " +
                                                        std::to_string(header.layerCountInFile) +
                                                        " layers: from 1 to 45 are read");
  return {header.title, header.unit, EarthFromModel(model)};
}

std::string TextOfModel(const ModelRecord& model) {
  return LayeredModelText(model.title, model.unit, ModelOfEarth(model.earth));
}

}  // namespace keltra
