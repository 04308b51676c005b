"""The driver's update mode on a copy of a case whose attrs a hand changed: a check fails with
the row that differs, an update without SELFDOC_UPDATE_GOLDEN=yes shows the same diff and
leaves the file as it is, and with it writes back what the run shows. A case still in the
earlier hex form fails, saying how to convert it. A case that keeps no attrs is not held to
the golden form's limit on colour pairs.
Usage: update_mode_test.py SCREEN_TESTS CASE_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile


def run(driver, case, update=None):
    environment = dict(os.environ)
    environment.pop("SELFDOC_UPDATE_GOLDEN", None)
    if update is not None:
        environment["SELFDOC_UPDATE_GOLDEN"] = update
    done = subprocess.run([driver, case], capture_output=True, text=True, env=environment)
    return done.returncode, done.stdout


def main():
    driver, source = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        case = os.path.join(scratch, "case")
        shutil.copytree(source, case)
        attrs = os.path.join(case, "attrs")
        blessed = open(attrs, encoding="utf-8").read()
        rows = blessed.split("\n")
        rows[3] = "y" + rows[3][1:] if rows[3][0] != "y" else "." + rows[3][1:]
        changed = "\n".join(rows)
        open(attrs, "w", encoding="utf-8").write(changed)

        code, out = run(driver, case)
        if code != 1 or "attrs differs" not in out or "row 3, from column 0" not in out:
            failures.append(f"a check of a changed attrs: exit {code}, printed\n{out}")
        code, preview = run(driver, case, "1")
        if code != 1 or "row 3, from column 0" not in preview or "nothing written" not in preview:
            failures.append(f"a preview: exit {code}, printed\n{preview}")
        if open(attrs, encoding="utf-8").read() != changed:
            failures.append("a preview wrote the attrs file")
        code, written = run(driver, case, "yes")
        if code != 0 or "row 3, from column 0" not in written or "wrote attrs" not in written:
            failures.append(f"a confirmed update: exit {code}, printed\n{written}")
        if open(attrs, encoding="utf-8").read() != blessed:
            failures.append("a confirmed update did not write back what the run shows")

        hex_rows = "".join("1F" * 80 + "\n" for _ in range(25))
        open(attrs, "w", encoding="utf-8").write(hex_rows)
        code, out = run(driver, case)
        if code != 1 or "--convert-attrs" not in out:
            failures.append(f"a case in the hex form: exit {code}, printed\n{out}")

        # 120 colour pairs, more than the golden form has characters for, in a case without attrs.
        many = os.path.join(scratch, "many")
        shutil.copytree(source, many)
        os.remove(os.path.join(many, "attrs"))
        codes = [f"~{attribute:02X}x" for attribute in range(0x20, 0x98)]
        doc = "".join("".join(codes[row:row + 20]) + "\r\n" for row in range(0, len(codes), 20))
        open(os.path.join(many, "doc"), "w", encoding="ascii", newline="").write(doc)
        code, written = run(driver, many, "yes")
        if code != 0:
            failures.append(f"an update of a case of many colours without attrs: exit {code}, printed\n{written}")
        code, out = run(driver, many)
        if code != 0:
            failures.append(f"a case of many colours without attrs: exit {code}, printed\n{out}")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
