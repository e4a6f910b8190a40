"""The README's Python example runs as written, from the repository's root."""

import os
import re

from conftest import ROOT


def test_readme_example(tmp_path, monkeypatch, capsys):
    text = (ROOT / "README.md").read_text()
    section = text[text.index("## Using it from Python"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    # From a copy of the root's examples, so that the state file lands in tmp_path.
    (tmp_path / "examples").symlink_to(ROOT / "examples")
    monkeypatch.chdir(tmp_path)
    exec(compile(code, "README.md", "exec"), {})
    out = capsys.readouterr().out.splitlines()
    assert out[0] == "Presolved(reduced: 12 rows, 15 columns, 38 nonzeros to 7, 9, 24)"
    assert out[1].startswith("-2412.947") and "Check(ok: " in out[1]
    assert out[2] == "[1. 3. 0.] [-1.  0.  1.] [ 0. -2.  0.] -7.0"
    assert os.path.exists(tmp_path / "refinery.qzstate")
