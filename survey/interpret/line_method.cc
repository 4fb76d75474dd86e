/*
 * Fits the soundings of a line together, with the same number of layers in each. Every sounding is
 * first read and fitted alone on parallel workers; those whose count differs from the line's are
 * fitted again, and the ones that succeeded are sorted by position and passed to the joint fit.
 * Its models are then checked with a separately calculated response, judged and saved one after
 * another. A Member carries a sounding's data through these steps, and a failure is written into
 * its result, which takes it out of the steps that follow without stopping the others.
 */
#include "survey/interpret/line_method.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

#include "keltra/array_response.h"
#include "keltra/array_sounding.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/line_fit.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/blocky_fit.h"
#include "survey/interpret/sounding_checks.h"

namespace survey {

namespace {

// One sounding on its way through the line: read, fitted alone, then placed. A Wenner sounding
// without errors (an FLD or DGT file) is fitted alone from its smooth interpretation as the
// blocky method does; readings of any other array, or with errors, from the readings alone.
struct Member {
  SoundingResult result;
  PreparedSounding prepared;  // a Wenner sounding's, as KELTRA's record takes it
  bool wennerPoints = false;  // fitted alone from the smooth model, at `points`
  FieldPoints points;
  keltra::LayeredModel smooth;
  std::vector<keltra::Reading> readings;  // every sounding's, each with its electrodes
  std::string title, unit;                // of its LYR file
  std::optional<keltra::Earth> alone;
  std::string step = "reading:";
  bool feet = false;
  double position = 0;

  // Both tests are needed: a member whose second fit failed still holds the model of its first,
  // with the wrong number of layers.
  bool ready() const { return alone.has_value() && result.status != Status::kFailed; }
};

// A Wenner alpha reading at spacing a.
keltra::Reading WennerReading(double a, double rho) {
  // The outer electrodes come first, then the inner ones: a = 10 gives 0, 30, 10 and 20. The
  // closing 0 is the relative error, which the code below takes as none given.
  return {keltra::Electrodes{0, 3 * a, a, 2 * a}, rho, 0};
}

// The member's own fit with `layers`, no range profiled (the line's are its own).
keltra::Earth OwnFit(const InterpretCommand& command, int layers, const Member& member) {
  // This path needs `smooth` and `points`, so the smooth interpretation has to come before it; the
  // other needs nothing but `readings`.
  if (member.wennerPoints)
    return FitBlocky(member.points.spacings, member.points.resistivities, member.smooth, command,
                     layers, {}, false)
        .model;
  keltra::FewLayerOptions options;
  options.layers = layers;
  options.bottomResistivity = command.options.lastLayerRho;
  options.ranges = false;
  return keltra::FitFewLayers(member.readings, options).model;
}

void Fail(Member& member, const std::string& message) {
  member.result.status = Status::kFailed;
  member.result.message = message;
}

// Runs `work` on a member, telling every failure in its result.
template <typename Work>
void Guarded(Member& member, Work work) {
  // A SoundingFailure is told in its own words, the others behind the member's current step, so
  // `step` must be set before the work it names. std::exception comes last to take what the
  // handlers above it did not.
  try {
    work();
  } catch (const SoundingFailure& failure) {
    Fail(member, failure.what());
  } catch (const SurveyError& error) {
    Fail(member, member.step + " " + ErrorInWords(error));
  } catch (const keltra::EngineError& error) {
    Fail(member, member.step + " " + EngineFailureInWords(error));
  } catch (const std::exception& error) {
    Fail(member, member.step + " " + error.what());
  }
}

// Read, interpreted as KELTRA does (the blocky fit's start) and fitted alone with `layers`.
void FitAlone(const SurveyFiles& files, const SoundingFile& file, const InterpretCommand& command,
              int layers, Member& member) {
  Guarded(member, [&] {
    member.step = "reading:";
    // Stays empty for a sounding that is not read as an array file; the choice of where the points
    // come from tests this further down.
    std::optional<ArrayFile> array;
    if (file.anyArray) {
      array = ReadArrayFile(files, file, command.metres);
      member.result.title = member.title = array->sounding.title;
      member.result.array = keltra::ArrayName(array->sounding.array);
      member.unit = array->unit;
      // Wenner readings that carry errors go the other way, since `points` has no place for an
      // error and the few-layer fit takes them with the readings.
      member.wennerPoints =
          array->sounding.array == keltra::ArrayKind::kWenner && !array->sounding.hasErrors();
      if (member.wennerPoints) {
        PrepareWennerSounding(array->sounding, command.metres, member.prepared);
        for (const keltra::ArrayReading& r : array->sounding.readings) {
          member.points.spacings.push_back(
              keltra::ArraySpacing(keltra::ArrayKind::kWenner, r.electrodes));
          member.points.resistivities.push_back(r.apparentResistivity);
        }
      } else {
        for (const keltra::ArrayReading& r : array->sounding.readings)
          member.readings.push_back(
              {r.electrodes, r.apparentResistivity, r.relativeError.value_or(0)});
      }
    } else {
      try {
        PrepareSounding(files, file, command.metres, member.prepared);
      } catch (const SoundingFailure&) {
        // The title may have been read before the failure, so it is kept for the report; the
        // rethrow leaves the message to Guarded.
        member.result.title = Cp437ToUtf8(member.prepared.sounding.title);
        throw;
      }
      member.wennerPoints = true;
      member.result.title = Cp437ToUtf8(member.prepared.sounding.title);
      member.title = member.prepared.sounding.title;
      member.unit = member.prepared.unit;
    }
    member.feet = member.unit == keltra::kFeetText;
    if (member.wennerPoints) {
      const keltra::Sounding& s = member.prepared.sounding;
      // Stands until the readings are counted below, so that a failure in the interpretation still
      // reports a number of points.
      member.result.points = s.pointCount;
      member.step = "interpreting:";
      const keltra::InterpretationResult fit = keltra::InterpretSounding(s, command.options);
      member.smooth = fit.model;
      member.result.passes = fit.smoothedPassEnd == keltra::PassEnd::kNotRun ? 1 : 2;
      // Every point, not only the 45 a sounding record holds.
      if (!array) member.points = PointsToFit(files, file, command.metres, s);
      // The joint fit and the check take their data from `readings`, so the points of a Wenner
      // sounding are also laid out as electrodes here.
      for (std::size_t i = 0; i < member.points.spacings.size(); ++i)
        member.readings.push_back(
            WennerReading(member.points.spacings[i], member.points.resistivities[i]));
    } else {
      member.result.passes = 1;
    }
    member.step = "fitting:";
    member.result.points = static_cast<int>(member.readings.size());
    member.alone = OwnFit(command, layers, member);
  });
}

// Fitted alone again with the line's count.
void RefitAlone(const InterpretCommand& command, int layers, Member& member) {
  // Works on the readings, points and smooth model that FitAlone left in the member; nothing is
  // read again. If the fit throws, the old model stays but the member is no longer ready.
  Guarded(member, [&] {
    member.step = "fitting " + std::to_string(layers) + " layers:";
    member.alone = OwnFit(command, layers, member);
  });
}

// The count most soundings chose (the larger of two as common), at least `least`.
int LineCount(const std::vector<Member>& members, int least) {
  std::map<int, int> votes;
  for (const Member& m : members)
    if (m.ready()) ++votes[static_cast<int>(m.alone->resistivities.size())];
  // The map runs from the smallest count up, so >= hands a tie to the larger: two votes for 3
  // layers, two for 4 and one for 5 give 4. With no member ready the count stays 0 and `least` is
  // returned.
  int count = 0, most = 0;
  for (const auto& [layers, n] : votes)
    if (n >= most) count = layers, most = n;
  return std::max(count, least);
}

std::string Joined(const std::vector<std::string>& names) {
  // Gives "1", "1 and 2" or "1, 2 and 3"; no names give an empty text.
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

}  // namespace

// Tries the number as written, then the file's base name, then any key that SameSoundingNumber
// takes for the same number, so an exact key wins over a looser match. The pointer leads into
// `positions` and lives no longer than it; null means the sounding has no place.
const double* PositionOf(const LinePositions& positions, const SoundingFile& file) {
  if (const auto found = positions.find(file.number); found != positions.end())
    return &found->second;
  if (const auto found = positions.find(file.baseName); found != positions.end())
    return &found->second;
  for (const auto& [number, distance] : positions)
    if (SameSoundingNumber(number, file.number)) return &distance;
  return nullptr;
}

// Returns one result per sounding in the order of `soundings`, not of the line, also when it is
// stopped or the joint fit fails. What concerns the line as a whole goes to `notes`.
std::vector<SoundingResult> InterpretLine(
    const SurveyFiles& files, const std::vector<SoundingFile>& soundings,
    const InterpretCommand& command, const LinePositions& positions,
    const std::vector<SoundingPrior>& priors, int workers, const ProgressCallback& progress,
    const std::function<void()>& fittedAlone, const StopRequest& stop,
    std::vector<std::string>& notes) {
  // Sized once before the workers start: each task writes to its own element alone, so the members
  // need no lock and references to them stay valid.
  std::vector<Member> members(soundings.size());
  for (std::size_t i = 0; i < soundings.size(); ++i) {
    members[i].result.file = soundings[i].fileName;
    members[i].result.method = Method::kLine;
    members[i].result.status = Status::kOk;
  }
  // The fewest layers that the priors and the fit allow. It bounds a count chosen here by vote; a
  // count given in the command is taken as it stands.
  const int least = std::max(LayersNeeded(priors), keltra::kMinFewLayers);
  auto resultsSoFar = [&] {
    std::vector<SoundingResult> results;
    for (Member& m : members) results.push_back(m.result);
    return results;
  };
  auto stopped = [&] { return stop && stop(std::chrono::milliseconds(0)); };
  const bool whole = RunInParallel(
      soundings.size(), workers,
      [&](std::size_t i, int) {
        FitAlone(files, soundings[i], command, command.layers, members[i]);
        // Called from the parallel task, and also after a failed fit, since FitAlone keeps
        // failures in the member. The callback must therefore bear calls from several workers at
        // once.
        if (fittedAlone) fittedAlone();
      },
      progress, stop);
  if (!whole) return resultsSoFar();

  // One count for the line.
  const int count = command.layers > 0 ? command.layers : LineCount(members, least);
  // With a count given in the command the first round has used it already, so this list is for
  // members that chose another count than the vote.
  std::vector<std::size_t> again;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (members[i].ready() &&
        members[i].alone->resistivities.size() != static_cast<std::size_t>(count))
      again.push_back(i);
  // The 1 keeps the worker count from being asked for no tasks when nothing needs a second fit.
  // This round reports no progress.
  if (!RunInParallel(
          again.size(), WorkerCount(command.jobs, std::max<std::size_t>(again.size(), 1)),
          [&](std::size_t k, int) { RefitAlone(command, count, members[again[k]]); }, {}, stop))
    return resultsSoFar();

  // The line in order of position; soundings the positions file leaves out are not on it.
  std::vector<std::size_t> order;
  std::vector<std::string> unplaced;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!members[i].ready()) continue;
    // Without a positions file the index serves as the position: if the second of three soundings
    // failed, the others stand at 0 and 2, twice the usual step apart.
    if (positions.empty()) {
      // In order of number: a sounding that failed leaves its step.
      members[i].position = static_cast<double>(i);
    } else if (const double* at = PositionOf(positions, soundings[i])) {
      members[i].position = *at;
    } else {
      Fail(members[i],
           "not on the line: the positions file has no place for sounding " + soundings[i].number);
      unplaced.push_back(soundings[i].number);
      continue;
    }
    order.push_back(i);
  }
  // From here on k is a place on the line and order[k] the index into `members` and `soundings`;
  // the two must not be mixed. The stable sort leaves soundings at equal positions in the order
  // they were given.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return members[a].position < members[b].position;
  });
  if (!unplaced.empty())
    notes.push_back("the positions file has no place for sounding" +
                    std::string(unplaced.size() == 1 ? " " : "s ") + Joined(unplaced) +
                    ", left off the line");
  // Looked up among the soundings still on the line, so a prior for one that failed or has no
  // position is told as unused too.
  for (const SoundingPrior& p : priors) {
    const bool used = std::any_of(order.begin(), order.end(), [&](std::size_t i) {
      return SameSoundingNumber(p.sounding, soundings[i].number) ||
             p.sounding == soundings[i].baseName;
    });
    if (!used)
      notes.push_back("the prior of line " + std::to_string(p.lineNumber) +
                      " is not used: sounding " + p.sounding + " is not on the line");
  }
  if (order.empty()) {
    std::vector<SoundingResult> results;
    for (Member& m : members) results.push_back(m.result);
    return results;
  }

  // The forward responses the fit shares out; their scratch is the fit's alone.
  std::vector<std::unique_ptr<keltra::ArrayForward>> forwards;
  // Its elements hold bare pointers to the responses. Owning those through unique_ptr keeps their
  // addresses fixed while the vector grows, and both have to live until FitLine returns.
  std::vector<keltra::LineSounding> line;
  std::vector<keltra::LinePrior> linePriors;
  for (std::size_t k = 0; k < order.size(); ++k) {
    Member& m = members[order[k]];
    std::vector<keltra::Electrodes> electrodes;
    std::vector<double> observed, errors;
    double lowest = std::numeric_limits<double>::infinity(), highest = 0;
    for (const keltra::Reading& r : m.readings) {
      electrodes.push_back(r.electrodes);
      observed.push_back(r.apparentResistivity);
      if (r.relativeError > 0) errors.push_back(r.relativeError);
      // The smallest and largest half spread of the sounding's own readings scale the two depths
      // given to the fit below.
      lowest = std::min(lowest, keltra::HalfSpread(r.electrodes));
      highest = std::max(highest, keltra::HalfSpread(r.electrodes));
    }
    forwards.push_back(std::make_unique<keltra::ArrayForward>(electrodes));
    // The sounding's own fit goes in here, which is why the members with another count had to be
    // fitted again first.
    line.push_back({forwards.back().get(), observed, errors, m.position, *m.alone,
                    keltra::kShallowestInterface * lowest, keltra::kDeepestInterface * highest});
    std::vector<SoundingPrior> own;
    for (const SoundingPrior& p : priors)
      if (SameSoundingNumber(p.sounding, soundings[order[k]].number) ||
          p.sounding == soundings[order[k]].baseName)
        own.push_back(p);
    // Priors name their sounding by k, its place in `line`, not by its index in `soundings`.
    for (const keltra::LinePrior& p : EnginePriors(own, k, m.feet)) linePriors.push_back(p);
    // A bottom resistivity given for the run becomes a prior on the last layer of every sounding
    // of the line. Layers count from 0, so with four layers it is number 3.
    if (command.options.lastLayerRho > 0)
      linePriors.push_back({k, keltra::PriorKind::kResistivity, static_cast<std::size_t>(count - 1),
                            command.options.lastLayerRho, 0, true});
  }
  keltra::LineFitOptions options;
  options.lateral = command.lateral;
  options.priors = linePriors;
  keltra::LineFitResult fit;
  try {
    fit = keltra::FitLine(line, options);
  } catch (const keltra::EngineError& error) {
    // Marks the soundings that took part; those that dropped out earlier keep the message of their
    // own failure.
    for (std::size_t i : order)
      Fail(members[i], "fitting the line: " + EngineFailureInWords(error));
    notes.push_back("the line could not be fitted: " + EngineFailureInWords(error));
    std::vector<SoundingResult> results;
    for (Member& m : members) results.push_back(m.result);
    return results;
  }
  notes.push_back(std::to_string(order.size()) + " soundings on the line, " +
                  std::to_string(count) + " layers each");
  // Starts at 1 because the first part has no break before it. With part starts 0 and 4 the break
  // lies between order[3] and order[4], the fourth and fifth soundings of the line.
  for (std::size_t part = 1; part < fit.partStarts.size(); ++part) {
    const std::size_t at = fit.partStarts[part];
    notes.push_back("the line breaks between soundings " + soundings[order[at - 1]].number +
                    " and " + soundings[order[at]].number +
                    ": their step is over three times the median; the parts are fitted apart");
  }

  // No model is written once a signal came during the joint fit.
  if (stopped()) return resultsSoFar();
  for (std::size_t k = 0; k < order.size(); ++k) {
    Member& m = members[order[k]];
    // The results come back in the order of `line`, so k fits both. Each sounding has its own
    // guard: one that cannot be checked or saved does not keep the next from being written.
    const keltra::LineSoundingResult& own = fit.soundings[k];
    Guarded(m, [&] {
      m.step = "checking:";
      SoundingResult& r = m.result;
      r.layerValues = LayersOfLineFit(own);
      // The misfit told is the checking response's, which shares nothing with the fit's grid.
      std::vector<keltra::Electrodes> electrodes;
      for (const keltra::Reading& reading : m.readings) electrodes.push_back(reading.electrodes);
      const std::vector<double> calculated = keltra::ApparentResistivities(own.model, electrodes);
      std::vector<double> observed;
      // A sounding not read as an array file has had no array name set here, so wennerPoints is
      // asked first; a name that is not recognised counts as a general array.
      const keltra::ArrayKind kind =
          m.wennerPoints ? keltra::ArrayKind::kWenner
                         : keltra::ArrayOfName(r.array).value_or(keltra::ArrayKind::kGeneral);
      for (std::size_t i = 0; i < m.readings.size(); ++i) {
        const keltra::Reading& reading = m.readings[i];
        observed.push_back(reading.apparentResistivity);
        // The segment depends on the kind of array; a length that is not positive is stored as
        // none and comes out as null in the JSON.
        const double segment = keltra::SegmentLength(kind, reading.electrodes);
        // The residual is a share of the observed value and positive where that lies above the
        // model: 110 observed and 100 calculated give about 9.1 percent. A relative error of 0.05
        // is stored as 5.
        r.readings.push_back(
            {keltra::ArraySpacing(kind, reading.electrodes),
             segment > 0 ? std::optional<double>(segment) : std::nullopt,
             reading.apparentResistivity, calculated[i],
             100 * (reading.apparentResistivity - calculated[i]) / reading.apparentResistivity,
             reading.relativeError > 0 ? std::optional<double>(100 * reading.relativeError)
                                       : std::nullopt});
      }
      // One response serves for both figures here, so they are equal.
      r.exactRmsPercent = r.rmsPercent = keltra::RmsPercentExact(observed, calculated);
      // Left empty without errors. A chi squared of 24 over 12 readings is stored as 2.
      if (own.errorsGiven)
        r.chiSquaredPerReading = own.chiSquared / static_cast<double>(m.readings.size());
      // Comes out in the sounding's own length unit, so soundings in feet are converted before it
      // is stored as metres.
      const double doi = ReadingsDoi(m.readings, own.model, r.exactRmsPercent);
      r.doiMetres = m.feet ? doi * keltra::kMetresPerFootExact : doi;
      r.ranges = "linearised";
      // Set after the figures and before the save: FormatJson takes a positive count as the sign
      // that they are there. A failure above this leaves them null, while a failed save still
      // reports them.
      r.layers = static_cast<int>(r.layerValues.size());
      const std::string lyrName = soundings[order[k]].baseName + ".LYR";
      m.step = "saving " + lyrName + ":";
      // Soundings prepared from a file of the Wenner kind are saved from their prepared record;
      // those from array files, Wenner ones included, are written with the title and unit kept in
      // the member.
      if (m.wennerPoints && !soundings[order[k]].anyArray) {
        SaveAndJudge(files, m.prepared, SavedBlockyModel(own.model), soundings[order[k]], command,
                     r);
      } else {
        if (!command.dryRun)
          WriteLayeredModelFile(files, lyrName, m.title, m.unit, SavedBlockyModel(own.model));
        // Judged after the write and also on a dry run. If the write throws, this is skipped and
        // Guarded marks the sounding as failed.
        r.status = JudgeFit(r.rmsPercent, r.exactRmsPercent, r.message);
      }
    });
  }
  std::vector<SoundingResult> results;
  for (Member& m : members) results.push_back(m.result);
  return results;
}

}  // namespace survey
