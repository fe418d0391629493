#!/usr/bin/env python3
"""The translation check: every Korean text the user can see is translatable, and every
translation file is complete and current.

1. The sources of the program and the plug-in are scanned for string literals holding Hangul
   outside comments. Each must be the text argument of tr(), QT_TR_NOOP(),
   QCoreApplication::translate("Context", ...) or QT_TRANSLATE_NOOP("Context", ...), or be
   listed in ALLOWED below with the reason it is data and not a text shown to the user.
2. lupdate is run over the same sources into a copy of each translations/*.ts: no entry may be
   unfinished (a text without its translation, or new in the code), vanished or obsolete (a
   translation whose text the code no longer has), or empty.

Usage: check_translations.py SOURCE_ROOT [LUPDATE]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HANGUL = re.compile("[\uac00-\ud7a3]")

# Korean literals that are data, not user texts: (file, literal) -> why.
ALLOWED = {
    # The photo information reader finds entries by their (Korean) row names; the rows are
    # translated where they are shown.
    ("info/exif/ExifReader.cpp", "카메라 모델명"): "a key of the reader's table",
    ("info/exif/ExifReader.cpp", "셔터 속도"): "a key of the reader's table",
    ("info/exif/ExifReader.cpp", "조리개 값"): "a key of the reader's table",
    ("info/exif/ExifReader.cpp", "ISO 값"): "a key of the reader's table",
    # Drawn into the shipped Korean banner picture; the English one has its own line.
    ("content/make-banner.cpp", "사진 보정 · 액자 · 꾸미기 · 나누기를 한 번에"): "part of a picture",
}

# Files scanned: the program's and the plug-in's own sources. Tests, benchmarks, fuzz targets,
# the English-only command line tool and the imaging library (no user texts) are not.
EXCLUDED = re.compile(r"(^|/)(tests|fuzz)/|^bench/|^tools/|^imaging/|^build")

TRANSLATE_CALLS = {"tr": 0, "QT_TR_NOOP": 0, "translate": 1, "QT_TRANSLATE_NOOP": 1}


def mask(text):
    """The text with comments blanked and string/char literal contents replaced by 'x' (the
    quotes kept), same length, so positions match; and the list of string literals as
    (start, end, value) with end after the closing quote."""
    out = list(text)
    literals = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_") or text[i - 2:i] == "u8"):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            j = text.find(close, i + m.end())
            j = n if j < 0 else j + len(close)
            literals.append((i + 1, j, text[i + m.end():j - len(close)]))
            for k in range(i + 2, j - 1):
                if out[k] != "\n":
                    out[k] = "x"
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j += 1
            if c == '"':
                literals.append((i, j, text[i + 1:j - 1]))
            for k in range(i + 1, j - 1):
                out[k] = "x"
            i = j
        else:
            i += 1
    return "".join(out), literals


def groups(text):
    """Adjacent string literals (C++ concatenation) as (start, end, value) groups."""
    masked, literals = mask(text)
    result = []
    for start, end, value in literals:
        if result and masked[result[-1][1]:start].strip() == "":
            s, _, v = result[-1]
            result[-1] = (s, end, v + value)
        else:
            result.append((start, end, value))
    return masked, result


def translated(masked, start, end):
    """True when the literal group at start..end is the text argument of a translate call."""
    depth = 0
    i = start - 1
    while i >= 0:
        c = masked[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                break
            depth -= 1
        elif c in ";{}" and depth == 0:
            return False
        i -= 1
    if i < 0:
        return False
    m = re.search(r"([A-Za-z_][A-Za-z_0-9]*)\s*$", masked[:i])
    if not m or m.group(1) not in TRANSLATE_CALLS:
        return False
    before = masked[i + 1:start]
    wanted = r"\s*" if TRANSLATE_CALLS[m.group(1)] == 0 else r'\s*"[^"]*"\s*,\s*'
    if not re.fullmatch(wanted, before):
        return False
    return re.match(r"\s*[,)]", masked[end:]) is not None


def untranslatable(root, files):
    faults = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        masked, found = groups(text)
        for start, end, value in found:
            if not HANGUL.search(value) or (path, value) in ALLOWED:
                continue
            if not translated(masked, start, end):
                line = text.count("\n", 0, start) + 1
                faults.append(f"{path}:{line}: not translatable: \"{value}\"")
    return faults


def source_files(root):
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, capture_output=True,
                            text=True)
    if listed.returncode == 0 and listed.stdout.strip():
        names = listed.stdout.split()
    else:  # not a git checkout: walk the tree
        names = [os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root)
                 for f in fs if f.endswith((".cpp", ".h"))]
    return sorted(n for n in names if not EXCLUDED.search(n))


def incomplete(root, files, lupdate):
    faults = []
    folder = os.path.join(root, "translations")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".ts"):
            continue
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, name)
            shutil.copy(os.path.join(folder, name), copy)
            listing = os.path.join(tmp, "sources")
            with open(listing, "w") as f:
                f.write("\n".join(os.path.join(root, n) for n in files))
            run = subprocess.run([lupdate, "-silent", "-locations", "none", "-source-language",
                                  "ko_KR", "@" + listing, "-ts", copy],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                return [f"lupdate failed: {run.stderr}"]
            tree = ET.parse(copy)
        for context in tree.getroot().iter("context"):
            ctx = context.findtext("name")
            for message in context.iter("message"):
                source = full_text(message.find("source"))
                tr = message.find("translation")
                kind = tr.get("type") if tr is not None else "missing"
                forms = tr.findall("numerusform") if tr is not None else []
                if forms:
                    empty = not all(full_text(x).strip() for x in forms)
                else:
                    empty = tr is None or not full_text(tr).strip()
                if kind in ("unfinished", "vanished", "obsolete", "missing") or empty:
                    why = {"vanished": "no longer in the code", "obsolete": "no longer in the code",
                           "unfinished": "not translated"}.get(kind, "empty translation")
                    faults.append(f"{name}: {ctx}: {why}: \"{source}\"")
    return faults


def full_text(element):
    """An element's text with the control characters lupdate writes as <byte value="xd"/>."""
    if element is None:
        return ""
    text = element.text or ""
    for child in element:
        if child.tag == "byte":
            text += chr(int(child.get("value").lstrip("x"), 16))
        text += child.tail or ""
    return text


def main():
    root = os.path.abspath(sys.argv[1])
    lupdate = sys.argv[2] if len(sys.argv) > 2 else (shutil.which("lupdate") or
                                                     "/usr/lib/qt6/bin/lupdate")
    files = source_files(root)
    faults = untranslatable(root, files) + incomplete(root, files, lupdate)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s); wrap the texts in tr()/translate(), then run "
              "scripts/update-translations and translate the unfinished entries")
        return 1
    print(f"{len(files)} files: every Korean text translatable and translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
