"""The example notebook executes, as Jupyter runs it: Debian's nbconvert with
a kernel of the interpreter the module is built for; everything it writes
goes into a temporary folder."""
import json
import os
import subprocess
import sys

from conftest import program


def test_the_rule_space_notebook_executes(tmp_path):
    notebook = os.path.join(program("ZELCA_SOURCE_DIR"), "examples", "rule-space.ipynb")
    # A kernel named python3 that runs this interpreter, found before any
    # other (the user's folders are not read), and Jupyter's, IPython's and
    # matplotlib's files kept in the temporary folder.
    kernel = tmp_path / "data" / "kernels" / "python3"
    kernel.mkdir(parents=True)
    (kernel / "kernel.json").write_text(json.dumps({
        "argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
        "display_name": "Python 3", "language": "python"}))
    env = dict(os.environ, JUPYTER_DATA_DIR=str(tmp_path / "data"), JUPYTER_PATH=str(tmp_path / "data"),
               JUPYTER_CONFIG_DIR=str(tmp_path / "config"), JUPYTER_RUNTIME_DIR=str(tmp_path / "runtime"),
               IPYTHONDIR=str(tmp_path / "ipython"), MPLCONFIGDIR=str(tmp_path / "matplotlib"),
               JUPYTER_PLATFORM_DIRS="1")
    done = subprocess.run(
        [sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute", "--ExecutePreprocessor.kernel_name=python3",
         "--ExecutePreprocessor.timeout=1800", "--output-dir", str(tmp_path / "out"), "--output", "executed",
         notebook], env=env, cwd=tmp_path, capture_output=True, text=True, timeout=3600)
    assert done.returncode == 0, done.stderr
    executed = json.loads((tmp_path / "out" / "executed.ipynb").read_text())
    outputs = [o for cell in executed["cells"] if cell["cell_type"] == "code" for o in cell["outputs"]]
    assert not [o for o in outputs if o["output_type"] == "error"]
    # The class counts, the plot of the shares, the trace and the universe.
    assert sum("image/png" in o.get("data", {}) for o in outputs) == 2
    counts = next(o["data"]["text/plain"] for o in outputs if "text/plain" in o.get("data", {}))
    assert "'dies'" in "".join(counts)
