"""Builds the extension qzpresolve._core with the repository's CMake build.

The module links the library, the C++ API and the tool's CLP bridge (MPS
reading, the check, the state file), so the build needs what the tool needs
(g++, cmake, pkg-config, CLP and CoinUtils, nlohmann-json) and pybind11. It
configures a build of its own in python/build/cmake, or uses the configured
tree named by QZ_CMAKE_BUILD_DIR (scripts/setup hands it build/), builds the
target qzpresolve_python and copies the module and the two shared libraries it
loads beside it into the package. Parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL
(default 4).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text() if (ROOT / "CMakeLists.txt").exists() else ""
    found = re.search(r"project\(qzpresolve\s+VERSION\s+([0-9.]+)", text)
    if not found:
        sys.exit(f"setup.py: {ROOT} is not the qzpresolve repository; build the package from a "
                 "clone (pip install --no-build-isolation ./python)")
    return ".".join(found.group(1).split(".")[:3])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.environ.get("QZ_CMAKE_BUILD_DIR")
        build_dir = Path(build_dir).resolve() if build_dir else HERE / "build" / "cmake"
        cache = build_dir / "CMakeCache.txt"
        configured = cache.exists() and "QZ_BUILD_PYTHON:BOOL=ON" in cache.read_text()
        if not configured:
            # A tree of its own builds only what the module needs; a tree
            # configured before keeps its options and its Python.
            configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DQZ_BUILD_PYTHON=ON",
                         f"-DPython_EXECUTABLE={sys.executable}"]
            if not cache.exists():
                configure += ["-DQZ_BUILD_TESTS=OFF", "-DQZ_BUILD_EXAMPLES=OFF",
                              "-DCMAKE_BUILD_TYPE=Release"]
            subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "qzpresolve_python",
                        "-j", jobs], check=True)
        target = Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory() as stage:
            subprocess.run(["cmake", "--install", str(build_dir), "--component", "python",
                            "--prefix", stage], check=True)
            # The module, and each library under its soname (the name the
            # module's RUNPATH $ORIGIN finds), as one file each.
            for item in Path(stage).iterdir():
                if item.name.startswith("_core") or re.fullmatch(r"lib.*\.so\.[0-9]+", item.name):
                    shutil.copyfile(item.resolve(), target / item.name)


setup(
    version=project_version(),
    ext_modules=[Extension("qzpresolve._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
