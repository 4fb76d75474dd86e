"""The KELTRA engine for Python: layered earths, their exact response for any four-electrode
array (wenner, schlumberger, electrodes), the smooth interpretation, the blocky fit with each
value's range and the occam fit (weighted by the readings' errors when given), contour depths, and
the sounding files (FLD, DGT, and tables and the unified format of any array) and model (LYR)
files.

    import keltra
    s = keltra.read_sounding("NORT1.FLD")
    fit = keltra.fit_blocky(s.geometry, s.readings)
    fit.earth.resistivities, fit.earth.depths, fit.ranges["depth"], fit.rms_percent

Arrays go in as anything NumPy takes and come out as NumPy arrays. The engine's refusals are
keltra.EngineError (a ValueError) with the engine's words; its `kind` names the failure.
"""

import os
import tempfile
from dataclasses import dataclass
from typing import Optional

import numpy as np

from ._engine import (  # noqa: F401  (the module's names)
    Earth,
    EngineError,
    FitResult,
    Geometry,
    Interpretation,
    contour_depths,
    default_contour_values,
    electrodes,
    exact_response,
    fit_blocky,
    fit_occam,
    interpret,
    schlumberger,
    wenner,
)
from . import _engine

# The files' titles are in the PC's code page, as KELTRA writes them.
_ENCODING = "cp437"


@dataclass
class Sounding:
    """A sounding file: its title, unit text ("METERS", "FEET"), geometry and readings
    (apparent resistivities, ohm-m); `errors` is None for files that hold none."""

    title: str
    unit: str
    geometry: Geometry
    readings: np.ndarray
    errors: Optional[np.ndarray] = None
    array: str = "wenner"


@dataclass
class Model:
    """A model file: its title, the unit of its depths and the earth."""

    title: str
    unit: str
    earth: Earth


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _write(path, data):
    # A new file beside the old one, renamed over it: the old one stays whole until the new is.
    directory = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=directory, prefix=".keltra-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


# The sounding files of any array, as keltra-survey reads them beside FLD and DGT.
_TABLE_EXTENSIONS = (".csv", ".tsv", ".txt")
_UNIFIED_EXTENSION = ".ohm"


def read_sounding(path) -> Sounding:
    """Reads a sounding file: FLD or DGT (Wenner, any number of points), a table of any array
    (.csv, .tsv, .txt) or the unified data format (.ohm). A table's or unified file's geometry is
    its electrodes (`geometry.electrodes`, inf for one at infinity), `errors` their relative errors
    (0.03 for 3 %) or None, and `array` the array they make ("schlumberger", ...)."""
    extension = os.path.splitext(str(path))[1].lower()
    if extension in _TABLE_EXTENSIONS or extension == _UNIFIED_EXTENSION:
        title, unit, array, xa, xb, xm, xn, readings, errors = _engine._array_sounding_from_text(
            _read(path), os.path.basename(str(path)), extension == _UNIFIED_EXTENSION)
        return Sounding(title.decode("utf-8", errors="replace"), unit, electrodes(xa, xb, xm, xn),
                        readings, errors, array)
    title, unit, spacings, readings = _engine._sounding_from_text(_read(path))
    return Sounding(title.decode(_ENCODING), unit.decode(_ENCODING), wenner(spacings), readings)


def write_sounding(path, sounding: Sounding) -> None:
    """Writes a sounding file as KELTRA writes it (at most 45 points)."""
    if sounding.geometry.kind != "wenner":
        raise EngineError(f"a sounding file holds Wenner spacings, not a {sounding.geometry.kind} array")
    _write(path, _engine._text_of_sounding(sounding.title.encode(_ENCODING),
                                           sounding.unit.encode(_ENCODING),
                                           sounding.geometry.spacings, sounding.readings))


def read_model(path) -> Model:
    """Reads a model file (LYR)."""
    title, unit, earth = _engine._model_from_text(_read(path))
    return Model(title.decode(_ENCODING), unit.decode(_ENCODING), earth)


def write_model(path, model: Model) -> None:
    """Writes a model file as KELTRA writes it (at most 45 layers)."""
    _write(path, _engine._text_of_model(model.title.encode(_ENCODING),
                                        model.unit.encode(_ENCODING), model.earth))
