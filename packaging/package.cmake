# Installing and the Debian package (`cpack -G DEB` in the build folder), included last by
# CMakeLists.txt so that every program target exists here. The package is what Debian's policy
# asks of one: the licence as a machine-readable copyright file, a changelog, gzipped manual pages
# and a description, checked by lintian in tests/install/package_test.sh.
include(GNUInstallDirs)
install(TARGETS keltra mordax keltra-survey RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT programs)

# gzip_file(IN OUT): compressed as Debian ships it, at the highest level and without a time stamp,
# so that the same input makes the same bytes.
function(gzip_file in out)
  execute_process(COMMAND gzip -9nc INPUT_FILE ${in} OUTPUT_FILE ${out} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot gzip ${in} to ${out}")
  endif()
endfunction()

# The manual pages carry the project's version: configured from docs/man/*.1.in into man/man1/ of
# the build folder, where `man keltra` finds them with build/bin on PATH (man looks beside each
# bin folder), and installed gzipped.
file(GLOB man_templates CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1.in)
foreach(template ${man_templates})
  get_filename_component(page ${template} NAME_WLE)
  configure_file(${template} ${PROJECT_BINARY_DIR}/man/man1/${page} @ONLY)
  gzip_file(${PROJECT_BINARY_DIR}/man/man1/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT programs)
endforeach()

# The licence in the form Debian reads (copyright format 1.0), made from LICENSE so that the two
# cannot disagree: its notice line becomes the Copyright field and its text the Expat licence.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(licence_text "")
set(holder "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(holder AND line STREQUAL "")
    string(APPEND licence_text "\n .")
  elseif(holder)
    string(APPEND licence_text "\n ${line}")
  endif()
endforeach()
if(NOT holder)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\"")
endif()
string(REGEX REPLACE "^\n \\." "" licence_text "${licence_text}")
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n\n"
     "Files: *\nCopyright: ${holder}\nLicense: Expat\n\n"
     "License: Expat${licence_text}\n")
set(KELTRA_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${KELTRA_DOCDIR} COMPONENT programs)
gzip_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz DESTINATION ${KELTRA_DOCDIR}
        COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/GUIDE.md DESTINATION ${KELTRA_DOCDIR}
        COMPONENT programs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures DESTINATION ${KELTRA_DOCDIR} OPTIONAL
        COMPONENT programs)

# The Debian package. The revision (the part after the version's dash) counts packagings of one
# version; packaging/changelog's first entry must name the same version and revision.
set(CPACK_GENERATOR DEB)
# Two packages: keltra, of every component but the engine's library and headers (`engine`, which
# are for building other programs, not for running these) and the Python module (`python`), which
# is python3-keltra, Debian's name for a Python 3 module.
get_cmake_property(package_components COMPONENTS)
list(REMOVE_ITEM package_components engine)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_KELTRA_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-keltra)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
if(TARGET keltra_python)
  # The interpreter's minor version the module is built for, and NumPy, which it hands arrays.
  set(python_version ${KELTRA_PYTHON_VERSION_MAJOR}.${KELTRA_PYTHON_VERSION_MINOR})
  math(EXPR next_minor "${KELTRA_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${python_version}), python3 (<< ${KELTRA_PYTHON_VERSION_MAJOR}.${next_minor}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "Python 3 module of the KELTRA resistivity sounding engine
The module keltra gives Python the engine of KELTRA and keltra-survey, with
NumPy arrays in and out: layered earths and their exact Wenner response, the
smooth automatic interpretation, the blocky fit of few layers with the range
of each value, the depths at which a model passes contour resistivities, and
the sounding (FLD, DGT) and model (LYR) files.")
  # Its own copyright file and changelog, as every Debian package carries them.
  install(FILES ${PROJECT_BINARY_DIR}/package/copyright
                ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-keltra COMPONENT python)
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(KELTRA_PACKAGE_MAINTAINER "The KELTRA developers <developers@keltra.example.org>"
    CACHE STRING "The Maintainer field of the Debian package: NAME <ADDRESS>")
set(CPACK_PACKAGE_CONTACT "${KELTRA_PACKAGE_MAINTAINER}")
# Each package's description: its summary line, then the extended description, which cpack indents
# under it (an empty line is a paragraph).
set(CPACK_DEBIAN_KELTRA_DESCRIPTION
    "interpretation of Wenner resistivity soundings as layered earths
Programs for direct-current resistivity soundings measured in the field with
the Wenner array.

KELTRA takes a sounding typed in or loaded from disk, plots it on log-log
axes, digitizes it at eight points per decade, interprets it automatically as
a horizontally layered earth, and saves, plots and prints the result.
MORDAX reports the depths at which the layered models pass a list of contour
resistivities, to draw resistivity contours through a survey area.
keltra-survey interprets a whole survey area from the command line, checks
each model against the exact layered-earth response, draws the area's
soundings as one resistivity section and writes the survey's report as an
HTML page.

KELTRA and MORDAX are full-screen programs for a terminal of at least 80 x 25;
plots appear as sixel or kitty graphics, or as braille characters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps (dpkg-dev) finds them in the binaries, so that
# the Depends field cannot fall behind the build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What they read at run time beyond those, which cpack adds to the list: the section's face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
foreach(component ${package_components})
  if(component STREQUAL "python")
    cpack_add_component(python GROUP python)
  else()
    cpack_add_component(${component} GROUP keltra)
  endif()
endforeach()
