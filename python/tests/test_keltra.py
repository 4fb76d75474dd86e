"""The Python module against the engine's C++ examples (KELTRA_EXAMPLES names their folder): each
function on the same sounding gives the C++ call's numbers, and refuses what it refuses in the
same words."""

import math
import os
import re
import subprocess

import numpy as np
import pytest

import keltra

EXAMPLES = os.environ.get("KELTRA_EXAMPLES", "")


def example(name):
    """The output of the C++ example keltra-example-NAME."""
    path = os.path.join(EXAMPLES, "keltra-example-" + name)
    if not os.access(path, os.X_OK):
        pytest.skip(f"the C++ example {path} is not built")
    return subprocess.run([path], check=True, capture_output=True, text=True).stdout


def numbers(line):
    return [float(x) for x in re.findall(r"(?<![\w.])-?\d+(?:\.\d+)?(?:e[-+]?\d+)?(?![\w])", line)]


def test_exact_response_is_the_cpp_calls_to_the_bit():
    rows = [numbers(line) for line in example("exact-response").splitlines() if line.startswith("a ")]
    a = np.array([r[0] for r in rows])
    rho = keltra.exact_response(keltra.Earth([100, 10], [5]), keltra.wenner(a))
    assert isinstance(rho, np.ndarray) and rho.dtype == np.float64
    # A Wenner array's electrodes: A M N B, a apart.
    np.testing.assert_allclose(np.diff(keltra.wenner(a).electrodes[:, [0, 2, 3, 1]], axis=1),
                               np.repeat(a[:, None], 3, axis=1), rtol=1e-15)
    np.testing.assert_array_equal(rho, [r[1] for r in rows])
    # And physics: the image series the example prints beside it.
    np.testing.assert_allclose(rho, [r[2] for r in rows], rtol=1e-9)


def test_the_blocky_fit_is_the_cpp_calls_with_its_ranges():
    truth = keltra.Earth([300, 30, 3000], [3, 17])
    a = np.array([300.0 ** (i / 19.0) for i in range(20)])
    rho = keltra.exact_response(truth, keltra.wenner(a))
    rho = np.array([r * (1 + 0.02 * math.sin(2.4 * i)) for i, r in enumerate(rho)])
    fit = keltra.fit_blocky(keltra.wenner(a), rho)
    lines = example("fit-sounding").splitlines()
    head = numbers(lines[0])
    assert len(fit.earth) == head[0] == 3
    assert fit.rms_percent == pytest.approx(head[1], abs=5e-5)
    assert fit.chi2 is None
    ranges = fit.ranges
    assert ranges["resistivity"].shape == (3, 2) and ranges["depth"].shape == (2, 2)
    for i, line in enumerate(lines[1:]):
        expected = numbers(line)
        assert fit.earth.resistivities[i] == pytest.approx(expected[0], rel=1e-5)
        assert list(ranges["resistivity"][i]) == pytest.approx(expected[1:3], rel=1e-5)
        if i < 2:
            assert fit.earth.depths[i] == pytest.approx(expected[3], rel=1e-5)
            assert list(ranges["depth"][i]) == pytest.approx(expected[4:6], rel=1e-5)
    assert not ranges["resistivity_at_limit"].any()
    # A count asked for is kept; a count that is no count is refused.
    assert len(keltra.fit_blocky(keltra.wenner(a), rho, layers=2).earth) == 2
    with pytest.raises(keltra.EngineError, match=r"options.layers = 9: the count of layers"):
        keltra.fit_blocky(keltra.wenner(a), rho, layers=9)
    with pytest.raises(ValueError, match="auto"):
        keltra.fit_blocky(keltra.wenner(a), rho, layers="many")


def test_a_schlumberger_sounding_with_errors_is_the_cpp_calls():
    lines = example("fit-schlumberger").splitlines()
    rows = [numbers(line) for line in lines if line.startswith("ab2")]
    ab2, mn2 = np.array([r[0] for r in rows]), np.array([r[1] for r in rows])
    geometry = keltra.schlumberger(ab2, mn2)
    truth = keltra.Earth([300, 30, 3000], [3, 17])
    np.testing.assert_array_equal(keltra.exact_response(truth, geometry), [r[2] for r in rows])
    readings = np.array([r[3] for r in rows])
    errors = np.full(len(readings), 0.02)
    fit = keltra.fit_blocky(geometry, readings, errors=errors)
    head = numbers(next(line for line in lines if "layers, misfit" in line))
    assert len(fit.earth) == head[0] == 3
    assert fit.rms_percent == pytest.approx(head[1], abs=5e-5)
    assert fit.chi2 / len(readings) == pytest.approx(head[2], abs=5e-5)
    layers = [numbers(line) for line in lines if line.startswith("rho")]
    for i, expected in enumerate(layers):
        assert fit.earth.resistivities[i] == pytest.approx(expected[0], rel=1e-5)
        assert list(fit.ranges["resistivity"][i]) == pytest.approx(expected[1:3], rel=1e-5)
    occam = keltra.fit_occam(geometry, readings, errors=errors)
    expected = numbers(next(line for line in lines if line.startswith("occam")))
    assert len(occam.earth) == expected[0]
    assert occam.rms_percent == pytest.approx(expected[1], abs=5e-6)
    assert occam.chi2 / len(readings) == pytest.approx(expected[2], abs=5e-6)
    assert occam.ranges is None


def test_any_array_over_a_half_space_reads_its_resistivity():
    half_space = keltra.Earth([42], [])
    geometries = [
        keltra.electrodes([0, 0], None, [2, 5], [4, 10]),  # pole-dipole, B at infinity
        keltra.electrodes([0, 0], [np.nan, 1], [3, 4], [np.nan, 5]),  # pole-pole, a dipole-dipole
        keltra.schlumberger([10, 20, 40], 1),
    ]
    for geometry in geometries:
        np.testing.assert_allclose(keltra.exact_response(half_space, geometry), 42, rtol=1e-9)
    assert np.isinf(geometries[0].electrodes[:, 1]).all()
    with pytest.raises(keltra.EngineError):
        keltra.electrodes([0], [1], [1], [2])  # M on B


def test_the_smooth_interpretation_is_the_cpp_calls():
    # The example's curve, in single precision as the engine takes it.
    a = np.array([1, 1.5, 2, 3, 4.5, 6, 8, 12, 18, 25, 40, 60], dtype=np.float32)
    q = a / np.float32(6)
    rho = np.float32(20) + np.float32(80) / (np.float32(1) + q * q)
    result = keltra.interpret(a, rho)
    lines = example("digitize-interpret").splitlines()
    layers = [numbers(line) for line in lines if line.startswith("layer")]
    assert len(result.earth) == len(layers) == numbers(lines[0])[0]
    assert result.rms_percent == pytest.approx(numbers(lines[0])[1], abs=5e-4)
    for i, row in enumerate(layers):
        assert result.earth.resistivities[i] == pytest.approx(row[1], abs=5e-5)
        if i < len(layers) - 1:
            assert result.earth.depths[i] == pytest.approx(row[2], abs=5e-5)
    assert len(result.spacings) == len(result.digitized) == len(result.calculated) == len(layers)


def test_contour_depths_are_the_cpp_calls_and_refuse_in_its_words():
    earth = keltra.Earth([80, 8, 400, 30], [2, 7, 41])
    out = example("contour-depths").splitlines()
    rows = [numbers(line) for line in out if line.startswith("value")]
    depths, values = keltra.contour_depths(earth, [5, 10, 20, 50, 100])
    np.testing.assert_array_equal(values, [r[0] for r in rows])
    np.testing.assert_allclose(depths, [r[1] for r in rows], rtol=1e-8)
    refused = out[-1].removeprefix("refused: ")
    with pytest.raises(keltra.EngineError) as error:
        keltra.contour_depths(earth, [10, 5])
    assert str(error.value) == refused and error.value.kind == "invalid_input"
    # MORDAX's presets by default; a two-layer earth has its crossings too.
    assert len(keltra.default_contour_values()) == 24
    depths, values = keltra.contour_depths(keltra.Earth([10, 1000], [5]))
    assert len(depths) > 0 and np.all(np.diff(values) > 0)


@pytest.mark.parametrize(
    "call, words, kind",
    [
        (lambda: keltra.Earth([100, -5], [2]), "earth.resistivities[1] = -5: must be a positive number", "not_positive"),
        (lambda: keltra.Earth([100, 5], [2, 3]), "earth of 2 layers needs 1 thicknesses, not 2", "invalid_input"),
        (lambda: keltra.Earth.from_depths([1, 2, 3], [5, 4]), "depths[1] = 4: must lie below the interface above", "invalid_input"),
        (lambda: keltra.wenner([1, 0, 3]), "a[1] = 0.0: must be a positive number", "not_positive"),
        (lambda: keltra.fit_blocky(keltra.wenner([1, 2, 3, 4, 5]), [1, 2, 3]), "apparentResistivities has 3 values but spacings has 5", "invalid_input"),
        (lambda: keltra.interpret([1, 2, 3], [50, 40]), "resistivities has 2 values but spacings has 3", "invalid_input"),
        (lambda: keltra.interpret([1, 3, 2], [50, 40, 30]), "spacings[2] = 2: is smaller than the spacing before it", "invalid_input"),
    ],
)
def test_refusals_carry_the_engines_words_and_kind(call, words, kind):
    with pytest.raises(keltra.EngineError) as error:
        call()
    assert words in str(error.value)
    assert error.value.kind == kind
    assert isinstance(error.value, ValueError)


def test_files_are_written_as_keltra_writes_them_and_read_back(tmp_path):
    sounding = keltra.Sounding("Ölberg 7", "METERS", keltra.wenner([1, 1.5, 20]), np.array([120, 98.5, 40]))
    path = tmp_path / "OLBE7.FLD"
    keltra.write_sounding(path, sounding)
    assert path.read_bytes() == (
        b"\x99lberg 7\r\nMETERS\r\n 1             120 \r\n 1.5           98.5 \r\n 20            40 \r\n"
    )
    back = keltra.read_sounding(path)
    assert (back.title, back.unit, back.errors) == ("Ölberg 7", "METERS", None)
    np.testing.assert_array_equal(back.geometry.spacings, [1, 1.5, 20])
    np.testing.assert_array_equal(back.readings, [120, 98.5, 40])

    model = keltra.Model("Ölberg 7", "METERS", keltra.Earth([120, 35.5], [4]))
    keltra.write_model(tmp_path / "OLBE7.LYR", model)
    assert (tmp_path / "OLBE7.LYR").read_bytes().endswith(b" 2 \r\n 4             120 \r\n 99999         35.5 \r\n")
    read = keltra.read_model(tmp_path / "OLBE7.LYR")
    np.testing.assert_array_equal(read.earth.resistivities, [120, 35.5])
    np.testing.assert_array_equal(read.earth.thicknesses, [4])
    # A file cut inside a point is refused; the file written before stays whole.
    (tmp_path / "CUT.FLD").write_bytes(b"T\r\nMETERS\r\n1 100\r\n2")
    with pytest.raises(keltra.EngineError) as error:
        keltra.read_sounding(tmp_path / "CUT.FLD")
    assert error.value.kind == "text_ends_early"
    with pytest.raises(keltra.EngineError):
        keltra.write_sounding(path, keltra.Sounding("T", "METERS", keltra.wenner(np.ones(46)), np.ones(46)))
    assert keltra.read_sounding(path).title == "Ölberg 7"
    assert [p.name for p in tmp_path.iterdir() if p.name.startswith(".")] == []


def test_sounding_tables_and_the_unified_format_are_read_to_their_electrodes(tmp_path):
    # A Schlumberger table with two MN/2 segments and errors, its readings the exact response.
    earth = keltra.Earth([100, 10, 1000], [2, 8])
    ab2, mn2 = np.array([1.5, 3, 6, 6, 12, 24]), np.array([0.5, 0.5, 0.5, 2, 2, 2])
    rhoa = keltra.exact_response(earth, keltra.schlumberger(ab2, mn2))
    rows = "".join(f"{a};{m};{r:.9g};3\n".replace(".", ",") for a, m, r in zip(ab2, mn2, rhoa))
    table = tmp_path / "ridge4.csv"
    table.write_text("# title: Ridge road 4\n# unit: metres\nAB/2 (m);MN/2 (m);rhoa;err (%)\n" + rows)
    s = keltra.read_sounding(table)
    assert (s.title, s.unit, s.array) == ("Ridge road 4", "METERS", "schlumberger")
    np.testing.assert_allclose(s.geometry.electrodes, keltra.schlumberger(ab2, mn2).electrodes)
    np.testing.assert_allclose(s.readings, rhoa, rtol=1e-8)
    np.testing.assert_allclose(s.errors, 0.03)
    fit = keltra.fit_blocky(s.geometry, s.readings, errors=s.errors)
    assert len(fit.earth) == 3 and fit.rms_percent < 0.05

    # Pole-dipole in the unified format: electrode 0 is B at infinity, err a fraction.
    unified = tmp_path / "line2.ohm"
    unified.write_text("4\n# x y z\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n"
                       "2\n# a b m n rhoa err\n1 0 2 3 55.5 0.02\n1 0 3 4 60.25 0.02\n")
    u = keltra.read_sounding(unified)
    assert (u.title, u.array) == ("line2.ohm", "pole-dipole")
    np.testing.assert_array_equal(u.geometry.electrodes[:, 1], [np.inf, np.inf])
    np.testing.assert_array_equal(u.geometry.electrodes[:, 2:], [[1, 2], [2, 3]])
    np.testing.assert_array_equal(u.readings, [55.5, 60.25])

    # A fault is named with its file, line and column, in the engine's words.
    table.write_text("AB/2,MN/2,rhoa\n1.5,0.5,9O.1\n")
    with pytest.raises(keltra.EngineError, match=r'ridge4\.csv, line 2, column 3 \(rhoa\): "9O\.1" is not a number'):
        keltra.read_sounding(table)
