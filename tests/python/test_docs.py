"""The Python examples of docs/python.md run as they are written: every
```python block, in the order of the page, in one namespace, in a folder of
their own."""
import os
import re

from conftest import program


def test_the_pages_examples_run(tmp_path, monkeypatch):
    page = os.path.join(program("ZELCA_SOURCE_DIR"), "docs", "python.md")
    with open(page) as f:
        text = f.read()
    blocks = re.findall(r"^```python\n(.*?)^```$", text, flags=re.S | re.M)
    assert len(blocks) >= 5
    monkeypatch.chdir(tmp_path)
    namespace = {"__name__": "docs_python"}
    for i, block in enumerate(blocks):
        exec(compile(block, f"{page} (example {i + 1})", "exec"), namespace)
