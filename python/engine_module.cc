// keltra._engine: the engine's public API for Python, NumPy arrays in and out. Every call copies
// its arrays while it holds the interpreter lock, then lets go of the lock while the engine
// computes, so that Python threads run the engine side by side. EngineError becomes
// keltra.EngineError (a ValueError) with the engine's words and its kind in `.kind`.

#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/array_sounding.h"
#include "keltra/array_sounding_text.h"
#include "keltra/contour_depths.h"
#include "keltra/electrodes.h"
#include "keltra/engine.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/file_texts.h"
#include "keltra/occam_fit.h"
#include "keltra/reading.h"

namespace py = pybind11;

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Copies the numbers out of NumPy's memory, so the result can still be read once the interpreter
// lock is let go; the call itself needs the lock. A scalar counts as one value, so wenner(5.0)
// makes a geometry of one spacing. An empty array gives an empty vector, and each caller decides
// whether that is allowed.
std::vector<double> Values(const Array& array, const char* name) {
  if (array.ndim() == 0) return {*array.data()};
  if (array.ndim() != 1)
    throw py::value_error(std::string(name) + " must be one-dimensional, not of " +
                          std::to_string(array.ndim()) + " dimensions");
  // The braces hold two pointers, which cannot become doubles, so this picks the vector's range
  // constructor and not a list of two values. Array's c_style flag makes the data contiguous,
  // which the plain pointer range relies on.
  return {array.data(), array.data() + array.size()};
}

// Allocates a Python object, so the interpreter lock must be held. The values are copied, and a
// caller who writes to the array changes nothing in the engine's objects.
Array ArrayOf(const std::vector<double>& values) {
  Array array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

template <class T>
Array ArrayOfFloats(const std::vector<T>& values) {
  return ArrayOf(std::vector<double>(values.begin(), values.end()));
}

// These strings are what Python code sees in `.kind`, so renaming one changes the module's
// interface. The switch has no default, which lets a compiler that checks enum switches point out
// a new kind; until it is added here, such a kind reads as "unknown".
const char* KindName(keltra::EngineFailure failure) {
  switch (failure) {
    case keltra::EngineFailure::kNotPositive: return "not_positive";
    case keltra::EngineFailure::kDivisionByZero: return "division_by_zero";
    case keltra::EngineFailure::kOutOfRange: return "out_of_range";
    case keltra::EngineFailure::kNoPossibleModel: return "no_possible_model";
    case keltra::EngineFailure::kInvalidInput: return "invalid_input";
    case keltra::EngineFailure::kTextEndsEarly: return "text_ends_early";
  }
  return "unknown";
}

// Where the readings were taken: the array's kind, the spacing each reading is plotted at (a for
// Wenner, AB/2 for Schlumberger, the half-spread of other electrodes), and each reading's
// electrodes, A and M always on the line, B or N at infinity for pole arrays.
struct Geometry {
  // One of "wenner", "schlumberger" or "electrodes". ExactResponse and FitBlocky compare it with
  // "wenner" to choose the engine function that works from spacings alone.
  std::string kind;
  std::vector<double> spacings;
  // Runs parallel to spacings, one entry a reading. The functions that make a Geometry fill both
  // to the same length, and ReadingsOf and `__len__` each count by one of the two.
  std::vector<keltra::Electrodes> electrodes;
};

// Keeps the interpreter lock throughout, unlike the other two geometry makers, because the error
// message below is written with Python's repr.
Geometry Wenner(const Array& a) {
  Geometry g{"wenner", Values(a, "a"), {}};
  if (g.spacings.empty()) throw py::value_error("a Wenner geometry needs at least one spacing");
  for (std::size_t i = 0; i < g.spacings.size(); ++i) {
    // Written as !(x > 0) so that NaN is refused too: a comparison with NaN is false, and x <= 0
    // would let it through. Infinity passes the comparison and is caught by isfinite.
    if (!(g.spacings[i] > 0) || !std::isfinite(g.spacings[i]))
      throw keltra::EngineError(keltra::EngineFailure::kNotPositive,
                                "a[" + std::to_string(i) + "] = " +
                                    py::repr(py::float_(g.spacings[i])).cast<std::string>() +
                                    ": must be a positive number");
    g.electrodes.push_back(keltra::WennerAlpha(g.spacings[i]));
  }
  return g;
}

// Each reading pairs a half current spacing with a half potential spacing. The size check on mn2
// has to come before the loop, which indexes `half` without a check of its own.
Geometry Schlumberger(const Array& ab2, const Array& mn2) {
  Geometry g{"schlumberger", Values(ab2, "ab2"), {}};
  const std::vector<double> half = Values(mn2, "mn2");
  if (g.spacings.empty()) throw py::value_error("a Schlumberger geometry needs at least one AB/2");
  if (half.size() != g.spacings.size() && half.size() != 1)
    throw py::value_error("mn2 has " + std::to_string(half.size()) + " values but ab2 has " +
                          std::to_string(g.spacings.size()));
  // From here on there are plain C++ values and no Python objects. If a check below throws,
  // unwinding destroys this guard and takes the lock back before pybind11 turns the exception into
  // a Python one.
  py::gil_scoped_release release;
  for (std::size_t i = 0; i < g.spacings.size(); ++i) {
    // A single mn2 serves all readings: ab2 = [10, 20, 30] with mn2 = [1] pairs 1 with each of the
    // three, while mn2 = [1, 2, 3] pairs them by index.
    g.electrodes.push_back(keltra::Schlumberger(g.spacings[i], half[half.size() == 1 ? 0 : i]));
    keltra::CheckElectrodes(g.electrodes.back());
  }
  return g;
}

// One electrode's positions: None, or NaN in an array, for an electrode at infinity.
std::vector<double> PositionsOf(const py::object& values, const char* name, std::size_t count) {
  // None stands for a whole column at infinity, so it takes its length from the count of readings
  // and needs no size check.
  if (values.is_none()) return std::vector<double>(count, keltra::kAtInfinity);
  std::vector<double> x = Values(values.cast<Array>(), name);
  // Callers can mix electrodes on the line with electrodes at infinity in one array: [5, nan]
  // becomes 5 and kAtInfinity. The engine gets its own marker and not a NaN, which would spread
  // through its arithmetic.
  for (double& v : x)
    if (std::isnan(v)) v = keltra::kAtInfinity;
  // There is no stretching of one value over all readings as with mn2: a scalar is a column of one
  // and fits a geometry of one reading.
  if (x.size() != count)
    throw py::value_error(std::string(name) + " has " + std::to_string(x.size()) +
                          " values but xa has " + std::to_string(count));
  return x;
}

// xa sets the number of readings, and the other three columns must match it. A NaN in xa stays
// NaN, while one in xb, xm or xn becomes kAtInfinity; the electrodes then go through
// CheckElectrodes in that form.
Geometry ElectrodesGeometry(const Array& xa, const py::object& xb, const Array& xm,
                            const py::object& xn) {
  const std::vector<double> a = Values(xa, "xa");
  if (a.empty()) throw py::value_error("a geometry needs at least one reading");
  const std::vector<double> b = PositionsOf(xb, "xb", a.size()), n = PositionsOf(xn, "xn", a.size());
  const std::vector<double> m = PositionsOf(xm, "xm", a.size());
  Geometry g{"electrodes", {}, {}};
  // The columns have been copied and the Python arguments are not touched again, so other Python
  // threads can run during the checks.
  py::gil_scoped_release release;
  for (std::size_t i = 0; i < a.size(); ++i) {
    g.electrodes.push_back({a[i], b[i], m[i], n[i]});
    keltra::CheckElectrodes(g.electrodes.back());
    // Comes after the check, so the half-spread is taken from electrodes that have passed it. It
    // also keeps spacings as long as electrodes, which the geometry's length and its repr in
    // Python count on.
    g.spacings.push_back(keltra::HalfSpread(g.electrodes.back()));
  }
  return g;
}

// The electrodes as an array of rows xa, xb, xm, xn (inf for an electrode at infinity).
py::array_t<double> ElectrodesOf(const Geometry& g) {
  py::array_t<double> out({static_cast<py::ssize_t>(g.electrodes.size()), py::ssize_t{4}});
  // The unchecked view skips bounds checks. The indices stay inside because the array was made
  // with one row for each entry the loop visits, and four columns.
  auto rows = out.mutable_unchecked<2>();
  for (std::size_t i = 0; i < g.electrodes.size(); ++i) {
    const keltra::Electrodes& e = g.electrodes[i];
    const auto k = static_cast<py::ssize_t>(i);
    rows(k, 0) = e.a, rows(k, 1) = e.b, rows(k, 2) = e.m, rows(k, 3) = e.n;
  }
  return out;
}

// Returns a plain vector and not an array because the lock is free until the function returns; the
// binding calls ArrayOf afterwards, when the lock is held again. The earth is read by reference
// meanwhile, so it must not change during the call.
std::vector<double> ExactResponse(const keltra::Earth& earth, const Geometry& geometry) {
  py::gil_scoped_release release;
  // A Wenner geometry is computed from its spacings; the other kinds go by their electrode
  // positions.
  if (geometry.kind == "wenner") return keltra::ExactWennerResponse(earth, geometry.spacings);
  return keltra::ApparentResistivities(earth, geometry.electrodes);
}

// The readings of a geometry, with their relative errors (None: none stated).
std::vector<keltra::Reading> ReadingsOf(const Geometry& geometry,
                                        const std::vector<double>& readings,
                                        const py::object& errors) {
  // Stays empty when no errors are stated, and each reading then gets a relative error of 0.0. An
  // empty errors array has the same effect as None.
  std::vector<double> e;
  if (!errors.is_none()) e = Values(errors.cast<Array>(), "errors");
  // This guards the loop below, which reads geometry.electrodes at each reading's index.
  if (readings.size() != geometry.electrodes.size())
    throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                              "rhoa has " + std::to_string(readings.size()) +
                                  " values but the geometry " +
                                  std::to_string(geometry.electrodes.size()));
  // Errors go reading by reading: a single 0.03 for ten readings is refused here and not spread
  // over them.
  if (!e.empty() && e.size() != readings.size())
    throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                              "errors has " + std::to_string(e.size()) + " values but rhoa " +
                                  std::to_string(readings.size()));
  std::vector<keltra::Reading> out;
  for (std::size_t i = 0; i < readings.size(); ++i)
    out.push_back({geometry.electrodes[i], readings[i], e.empty() ? 0.0 : e[i]});
  return out;
}

// The blocky fit's result: the earth, each value's range and the misfit.
struct FitResult {
  keltra::Earth earth;
  // Empty after an occam fit, which RangesOf takes as the sign that there are no ranges to give.
  std::vector<keltra::FittedLayer> layers;
  double rmsPercent = 0;
  // For a blocky fit this is the threshold the fit reports; for an occam fit it is the target
  // misfit.
  double thresholdPercent = 0;
  // The total over the readings, not the value per reading. Without a value it becomes None in
  // Python.
  std::optional<double> chi2;
};

// Takes one of two routes. A Wenner geometry without errors is fitted from a start made here;
// another array, or stated errors, goes through the Reading form and leaves the start to the
// engine. Both fill the same FitResult, but only the Reading route can set chi2.
FitResult FitBlocky(const Geometry& geometry, const Array& rhoa, const py::object& errors,
                    const py::object& layers, double bottomResistivity) {
  const std::vector<double> readings = Values(rhoa, "rhoa");
  keltra::FewLayerOptions options;
  // The string test comes first because a cast of "auto" to int would throw. For "auto"
  // options.layers keeps its default; a value that pybind11 cannot take as an int, such as 2.5,
  // throws from the cast.
  if (py::isinstance<py::str>(layers)) {
    if (layers.cast<std::string>() != "auto")
      throw py::value_error("layers must be \"auto\" or a count from 2 to 8, not \"" +
                            layers.cast<std::string>() + "\"");
  } else {
    options.layers = layers.cast<int>();
  }
  options.bottomResistivity = bottomResistivity;
  FitResult result;
  // ReadingsOf must run before the lock is released, since it turns the errors object, a Python
  // value, into numbers.
  if (geometry.kind != "wenner" || !errors.is_none()) {
    // Any array, or errors: the readings' fit, from its smooth start made of the readings.
    const std::vector<keltra::Reading> r = ReadingsOf(geometry, readings, errors);
    py::gil_scoped_release release;
    const keltra::FewLayerResult fit = keltra::FitFewLayers(r, options);
    result.earth = fit.model;
    result.layers = fit.layers;
    result.rmsPercent = fit.rmsPercent;
    result.thresholdPercent = fit.thresholdPercent;
    // The engine gives chi-squared per reading: 1.2 over 10 readings is told as 12.
    if (fit.weighted) result.chi2 = fit.chiSquaredPerReading * static_cast<double>(r.size());
    return result;
  }
  {
    py::gil_scoped_release release;
    // The fit starts from the smooth interpretation of the same points, as keltra-survey's; a
    // sounding the smooth method cannot take (more than 45 points) starts from the half-space of
    // the readings' geometric mean. Readings that are no sounding go straight to the fit, which
    // refuses them in its words.
    keltra::Earth start{{1.0}, {}};
    // Asks that there are readings and that each has a spacing. If not, the start stays the
    // placeholder half-space of 1 ohm-m set above, and the unmatched lists are passed on as they
    // are. It also keeps the mean below from dividing by zero.
    const bool sounding = !readings.empty() && geometry.spacings.size() == readings.size();
    if (sounding && readings.size() <= static_cast<std::size_t>(keltra::kMaxSoundingPoints)) {
      keltra::Curve field;
      field.spacings.assign(geometry.spacings.begin(), geometry.spacings.end());
      field.resistivities.assign(readings.begin(), readings.end());
      // Runs the engine's own Interpret with its default options, not the function of that name in
      // this file. Only the earth is kept, as the start; the fit itself is given the original
      // spacings and readings, not the digitized curve.
      start = keltra::Interpret(keltra::Digitize(field).curve).earth;
    } else if (sounding) {
      // Averaging logarithms gives the geometric mean without a product that could overflow:
      // readings of 10 and 1000 start from 100, where the arithmetic mean would be 505.
      double logSum = 0;
      for (double r : readings) logSum += std::log(r);
      start.resistivities[0] = std::exp(logSum / static_cast<double>(readings.size()));
    }
    const keltra::FewLayerResult fit =
        keltra::FitFewLayers(geometry.spacings, readings, start, options);
    result.earth = fit.model;
    result.layers = fit.layers;
    result.rmsPercent = fit.rmsPercent;
    result.thresholdPercent = fit.thresholdPercent;
  }
  return result;
}

// The occam fit: the smoothest earth of many fixed layers that reaches the target misfit.
FitResult FitOccam(const Geometry& geometry, const Array& rhoa, const py::object& errors,
                   int layers, double targetRmsPercent) {
  // Both conversions read Python objects and so come before the lock is released on the next line.
  const std::vector<keltra::Reading> r = ReadingsOf(geometry, Values(rhoa, "rhoa"), errors);
  py::gil_scoped_release release;
  const keltra::OccamResult fit =
      keltra::FitOccam(r, {.layers = layers, .targetRmsPercent = targetRmsPercent});
  FitResult result;
  result.earth = fit.earth;
  result.rmsPercent = fit.rmsPercent;
  result.thresholdPercent = fit.targetRmsPercent;
  // A NaN from the engine means there is no chi-squared to tell. It is left out here so that
  // Python sees None and not nan.
  if (!std::isnan(fit.chiSquaredPerReading))
    result.chi2 = fit.chiSquaredPerReading * static_cast<double>(r.size());
  return result;
}

// The ranges as arrays: low and high of each resistivity and each interface depth, and whether
// each end met the search's limit (the earth may go further).
py::object RangesOf(const FitResult& fit) {
  if (fit.layers.empty()) return py::none();  // the occam fit's layers are fixed: no ranges
  const std::size_t n = fit.layers.size();
  py::array_t<double> resistivity({static_cast<py::ssize_t>(n), py::ssize_t{2}});
  // One row fewer than the resistivities, because the half-space has no lower interface: three
  // layers give a 3 by 2 array of resistivities and a 2 by 2 array of depths.
  py::array_t<double> depth({static_cast<py::ssize_t>(n ? n - 1 : 0), py::ssize_t{2}});
  py::array_t<bool> resistivityAtLimit({static_cast<py::ssize_t>(n), py::ssize_t{2}});
  py::array_t<bool> depthAtLimit({static_cast<py::ssize_t>(n ? n - 1 : 0), py::ssize_t{2}});
  auto r = resistivity.mutable_unchecked<2>();
  auto d = depth.mutable_unchecked<2>();
  auto rl = resistivityAtLimit.mutable_unchecked<2>();
  auto dl = depthAtLimit.mutable_unchecked<2>();
  for (std::size_t i = 0; i < n; ++i) {
    const keltra::FittedLayer& layer = fit.layers[i];
    const auto k = static_cast<py::ssize_t>(i);
    r(k, 0) = layer.resistivityRange.low;
    r(k, 1) = layer.resistivityRange.high;
    rl(k, 0) = layer.resistivityRange.lowAtLimit;
    rl(k, 1) = layer.resistivityRange.highAtLimit;
    // Keeps the last layer out of the depth arrays. They have no row for it, and the unchecked
    // views would write past their end.
    if (i + 1 < n) {
      d(k, 0) = layer.bottomRange.low;
      d(k, 1) = layer.bottomRange.high;
      dl(k, 0) = layer.bottomRange.lowAtLimit;
      dl(k, 1) = layer.bottomRange.highAtLimit;
    }
  }
  // Built anew each time the `ranges` property is read, so code that needs it repeatedly should
  // keep the result, and changes made to the dict do not reach the fit.
  py::dict ranges;
  ranges["resistivity"] = resistivity;
  ranges["depth"] = depth;
  ranges["resistivity_at_limit"] = resistivityAtLimit;
  ranges["depth_at_limit"] = depthAtLimit;
  return ranges;
}

// The smooth interpretation of a field curve: digitized at 1/8 decade, then interpreted.
struct Interpretation {
  keltra::Earth earth;
  // These belong to the digitized curve, not to the field points given, so their length can differ
  // from the input's. Calculated values should be set against `digitized`, not against the
  // caller's rhoa.
  std::vector<double> spacings, digitized, calculated;
  double rmsPercent = 0;
};

// Copies the input under the lock, then digitizes and interprets without it. The result holds
// plain vectors; the arrays are made later, when Python reads the properties.
Interpretation Interpret(const Array& spacings, const Array& rhoa, float shiftFactor,
                         float layersPerCycle, float lastLayerRho) {
  const std::vector<double> a = Values(spacings, "spacings"), rho = Values(rhoa, "rhoa");
  Interpretation out;
  py::gil_scoped_release release;
  keltra::Curve field;
  field.spacings.assign(a.begin(), a.end());
  field.resistivities.assign(rho.begin(), rho.end());
  const keltra::Digitized digitized = keltra::Digitize(field);
  // An empty curve is stopped before it reaches the interpretation. The error is made from C++
  // text alone, so it can be thrown while the lock is free; a message using py::repr could not be
  // built here.
  if (digitized.curve.spacings.empty())
    throw keltra::EngineError(keltra::EngineFailure::kInvalidInput,
                              "spacings: the curve could not be read off at 1/8 decade");
  const keltra::Result result = keltra::Interpret(
      digitized.curve, {.shiftFactor = shiftFactor,
                        .layersPerCycle = layersPerCycle,
                        .lastLayerRho = lastLayerRho});
  out.earth = result.earth;
  out.spacings.assign(digitized.curve.spacings.begin(), digitized.curve.spacings.end());
  out.digitized.assign(digitized.curve.resistivities.begin(),
                       digitized.curve.resistivities.end());
  out.calculated.assign(result.calculated.begin(), result.calculated.end());
  out.rmsPercent = result.fieldCurveRms;
  return out;
}

// The two arrays returned run in parallel: the depth at index i is where the value at index i is
// crossed. They follow the order in which ContourCrossings lists the crossings.
py::tuple ContourDepths(const keltra::Earth& earth, const py::object& values) {
  const std::vector<double> v =
      values.is_none() ? keltra::DefaultContourValues() : Values(values.cast<Array>(), "values");
  // Declared outside the block so that it outlives the guard: the search runs without the lock,
  // and the lock is held again when the arrays are made below.
  std::vector<keltra::ContourCrossing> found;
  {
    py::gil_scoped_release release;
    found = keltra::ContourCrossings(earth, v);
  }
  std::vector<double> depths, crossed;
  for (const keltra::ContourCrossing& c : found) {
    depths.push_back(c.depth);
    crossed.push_back(c.value);
  }
  return py::make_tuple(ArrayOf(depths), ArrayOf(crossed));
}

// Numbers go through Python's own float repr, which gives the shortest digits that read back to
// the same double: 0.1 and not 0.100000. The argument names match the constructor's, so the text
// of an earth with finite values can be evaluated to an equal one.
std::string Repr(const keltra::Earth& earth) {
  std::string text = "keltra.Earth(resistivities=[";
  for (std::size_t i = 0; i < earth.resistivities.size(); ++i)
    text += (i ? ", " : "") + py::repr(py::float_(earth.resistivities[i])).cast<std::string>();
  text += "], thicknesses=[";
  for (std::size_t i = 0; i < earth.thicknesses.size(); ++i)
    text += (i ? ", " : "") + py::repr(py::float_(earth.thicknesses[i])).cast<std::string>();
  return text + "])";
}

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The KELTRA engine: layered earths, their exact response, fits and contour depths.";

  // Static so that the translator below can use it without a capture, as pybind11 takes the
  // translator as a plain function pointer. It must also last as long as errors can be raised.
  static py::exception<keltra::EngineError> engineError(m, "EngineError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // Rethrowing is how the type of a stored exception is found. One that is not an EngineError
      // leaves this function uncaught, and pybind11 then tries its other translators.
      if (p) std::rethrow_exception(p);
    } catch (const keltra::EngineError& e) {
      // An instance is made by calling the exception class, because `kind` has to be set on the
      // object itself. PyErr_SetObject then raises this very instance, with the attribute on it.
      py::object error = py::handle(engineError.ptr())(e.what());
      error.attr("kind") = KindName(e.failure());
      PyErr_SetObject(engineError.ptr(), error.ptr());
    }
  });

  // No setters are bound, and the array properties return copies, so Python code does not alter an
  // earth in place through them. exact_response and contour_depths count on that: they read the
  // earth by reference while other Python threads run.
  py::class_<keltra::Earth>(m, "Earth",
                            "Layers from the top: resistivities (ohm-m) and the thicknesses of "
                            "all but the last, the half-space.")
      .def(py::init([](const Array& resistivities, const Array& thicknesses) {
             keltra::Earth earth{Values(resistivities, "resistivities"),
                                 Values(thicknesses, "thicknesses")};
             // Runs before the object is handed to Python, so a refused earth raises from the
             // constructor and no instance comes of it.
             keltra::CheckEarth(earth);
             return earth;
           }),
           py::arg("resistivities"), py::arg("thicknesses"))
      .def_static(
          "from_depths",
          [](const Array& resistivities, const Array& depths) {
            return keltra::Earth::FromDepths(Values(resistivities, "resistivities"),
                                             Values(depths, "depths"));
          },
          py::arg("resistivities"), py::arg("depths"),
          "The earth whose interfaces lie at `depths` below the surface.")
      .def_property_readonly("resistivities",
                             [](const keltra::Earth& e) { return ArrayOf(e.resistivities); })
      .def_property_readonly("thicknesses",
                             [](const keltra::Earth& e) { return ArrayOf(e.thicknesses); })
      .def_property_readonly("depths", [](const keltra::Earth& e) { return ArrayOf(e.depths()); },
                             "The depth of each interface below the surface.")
      .def_property_readonly("layers", &keltra::Earth::layers)
      .def("__len__", &keltra::Earth::layers)
      .def("__repr__", &Repr);

  // Has no constructor for Python: a Geometry comes from wenner, schlumberger or electrodes, which
  // keeps its spacings and electrodes in step.
  py::class_<Geometry>(m, "Geometry", "Where the readings of a sounding were taken.")
      .def_readonly("kind", &Geometry::kind)
      .def_property_readonly("spacings", [](const Geometry& g) { return ArrayOf(g.spacings); })
      .def_property_readonly("electrodes", &ElectrodesOf,
                             "Each reading's electrodes: rows of xa, xb, xm, xn.")
      .def("__len__", [](const Geometry& g) { return g.spacings.size(); })
      .def("__repr__", [](const Geometry& g) {
        return "keltra." + g.kind + "(" + std::to_string(g.spacings.size()) + " spacings)";
      });
  m.def("wenner", &Wenner, py::arg("a"), "The Wenner array at electrode spacings `a`.");
  m.def("schlumberger", &Schlumberger, py::arg("ab2"), py::arg("mn2"),
        "The Schlumberger array at half current spacings `ab2` and half potential spacings `mn2` "
        "(one for all, or one each).");
  m.def("electrodes", &ElectrodesGeometry, py::arg("xa"), py::arg("xb"), py::arg("xm"),
        py::arg("xn"),
        "Any array: each reading's electrode positions along the line; None (or NaN) for B or N "
        "at infinity.");

  m.def(
      "exact_response",
      [](const keltra::Earth& earth, const Geometry& geometry) {
        return ArrayOf(ExactResponse(earth, geometry));
      },
      py::arg("earth"), py::arg("geometry"),
      "The apparent resistivities of `earth` at `geometry`, from the Hankel integral.");

  py::class_<FitResult>(m, "FitResult", "A blocky fit: the earth, its ranges and its misfit.")
      .def_readonly("earth", &FitResult::earth)
      .def_property_readonly("ranges", &RangesOf)
      .def_readonly("rms_percent", &FitResult::rmsPercent)
      .def_readonly("threshold_percent", &FitResult::thresholdPercent)
      .def_readonly("chi2", &FitResult::chi2, "Chi-squared of the fit; None without errors.");
  m.def("fit_blocky", &FitBlocky, py::arg("geometry"), py::arg("rhoa"), py::arg("errors") = py::none(),
        py::arg("layers") = "auto", py::arg("bottom_resistivity") = 0.0,
        "Few layers fitted to the readings with the exact response, and each value's range; "
        "`errors` are relative (0.03 for 3 %).");
  m.def("fit_occam", &FitOccam, py::arg("geometry"), py::arg("rhoa"), py::arg("errors") = py::none(),
        py::arg("layers") = 30, py::arg("target_rms_percent") = 1.0,
        "The smoothest earth of many fixed layers that fits the readings to the target (chi2 of 1 "
        "a reading with errors); its `ranges` are None.");

  py::class_<Interpretation>(m, "Interpretation", "The smooth method's model of a field curve.")
      .def_readonly("earth", &Interpretation::earth)
      .def_property_readonly("spacings",
                             [](const Interpretation& i) { return ArrayOf(i.spacings); })
      .def_property_readonly("digitized",
                             [](const Interpretation& i) { return ArrayOf(i.digitized); })
      .def_property_readonly("calculated",
                             [](const Interpretation& i) { return ArrayOf(i.calculated); })
      .def_readonly("rms_percent", &Interpretation::rmsPercent);
  m.def("interpret", &Interpret, py::arg("spacings"), py::arg("rhoa"), py::arg("shift_factor") = 0.0f,
        py::arg("layers_per_cycle") = 8.0f, py::arg("last_layer_rho") = 0.0f,
        "KELTRA's smooth interpretation of a Wenner field curve, digitized first.");

  m.def("contour_depths", &ContourDepths, py::arg("earth"), py::arg("values") = py::none(),
        "The depths where the earth's resistivity passes `values` (MORDAX's presets by "
        "default): two arrays, depths and the values crossed.");
  m.def(
      "default_contour_values", [] { return ArrayOf(keltra::DefaultContourValues()); },
      "The 24 values MORDAX uses without a values file.");

  // The file texts; keltra/__init__.py reads and writes the files.
  m.def("_sounding_from_text", [](const py::bytes& text) {
    // Titles and units travel as bytes in both directions. A std::string returned to Python would
    // be decoded as UTF-8 and would raise on a file in another encoding.
    const keltra::SoundingRecord s = keltra::SoundingFromText(std::string(text));
    return py::make_tuple(py::bytes(s.title), py::bytes(s.unit), ArrayOf(s.spacings),
                          ArrayOf(s.resistivities));
  });
  // A table (.csv, .tsv, .txt) or the unified data format: the title, the unit, the array's
  // name, the electrodes' positions (inf at infinity), the readings and their relative errors
  // (None where the file has none).
  m.def("_array_sounding_from_text", [](const py::bytes& text, const std::string& fileName,
                                        bool unified) {
    // The copy is made while the lock is held, since the bytes object belongs to Python; the
    // parser then works on the copy with the lock released.
    const std::string body(text);
    keltra::ArraySounding s;
    {
      py::gil_scoped_release release;
      s = unified ? keltra::ReadUnifiedDataText(body, fileName)
                  : keltra::ReadSoundingTableText(body, fileName);
    }
    std::vector<double> xa, xb, xm, xn, rhoa, errors;
    // Splits the records into columns of equal length, with the electrodes in the order that the
    // `electrodes` function takes them, so they can be passed straight back to it.
    for (const keltra::ArrayReading& r : s.readings) {
      xa.push_back(r.electrodes.a), xb.push_back(r.electrodes.b);
      xm.push_back(r.electrodes.m), xn.push_back(r.electrodes.n);
      rhoa.push_back(r.apparentResistivity);
      if (r.relativeError) errors.push_back(*r.relativeError);
    }
    // Both branches must have one type for the conditional, hence the array is wrapped as a plain
    // object.
    const py::object errorsOrNone = s.hasErrors() ? py::object(ArrayOf(errors)) : py::none();
    return py::make_tuple(py::bytes(s.title),
                          s.unit == keltra::LengthUnit::kFeet ? "FEET" : "METERS",
                          std::string(keltra::ArrayName(s.array)), ArrayOf(xa), ArrayOf(xb),
                          ArrayOf(xm), ArrayOf(xn), ArrayOf(rhoa), errorsOrNone);
  });
  m.def("_text_of_sounding", [](const py::bytes& title, const py::bytes& unit, const Array& a,
                                const Array& rhoa) {
    return py::bytes(keltra::TextOfSounding(
        {std::string(title), std::string(unit), Values(a, "spacings"), Values(rhoa, "rhoa")}));
  });
  m.def("_model_from_text", [](const py::bytes& text) {
    keltra::ModelRecord record = keltra::ModelFromText(std::string(text));
    return py::make_tuple(py::bytes(record.title), py::bytes(record.unit), record.earth);
  });
  m.def("_text_of_model", [](const py::bytes& title, const py::bytes& unit,
                             const keltra::Earth& earth) {
    return py::bytes(keltra::TextOfModel({std::string(title), std::string(unit), earth}));
  });
}
