#!/usr/bin/env python3
"""Builds a synthetic tree of about N entries (files and folders) for timing walks.

Folders of varied fan-out and depth, a few hundred large sparse files (they take no disk
space), small files and names in several scripts. The same N gives the same tree.

With --flat, exactly N empty files instead, 1000 to a folder: a search at size 0 lists N rows.
With --one-folder, exactly N empty files in FOLDER itself: the walk of one huge folder."""
import os
import random
import sys

def flat(total, root):
    for i in range(0, total, 1000):
        folder = os.path.join(root, f"{i // 1000:04d}")
        os.makedirs(folder, exist_ok=True)
        for j in range(i, min(total, i + 1000)):
            os.close(os.open(os.path.join(folder, f"f{j}"), os.O_CREAT | os.O_WRONLY, 0o644))
    print(f"{total} empty files in {root}")

def one_folder(total, root):
    os.makedirs(root, exist_ok=True)
    for j in range(total):
        os.close(os.open(os.path.join(root, f"f{j}"), os.O_CREAT | os.O_WRONLY, 0o644))
    print(f"{total} empty files in {root}")

def main():
    args = sys.argv[1:]
    if args[:1] == ["--flat"] and len(args) == 3:
        flat(int(args[1]), args[2])
        return
    if args[:1] == ["--one-folder"] and len(args) == 3:
        one_folder(int(args[1]), args[2])
        return
    if len(args) != 2:
        sys.exit("usage: make_tree.py [--flat | --one-folder] ENTRIES FOLDER")
    total = int(args[0])
    root = args[1]
    rnd = random.Random(total)
    names = ["report", "фото", "Übersicht", "データ", "zdjęcie", "file", "a b c", "x"]
    exts = [".txt", ".mkv", ".iso", ".dll", ".jpg", ".c", "", ".tar.gz", ".db"]
    big = min(300, max(10, total // 3000))
    made = 0
    os.makedirs(root, exist_ok=True)
    stack = [(root, 0)]
    while made < total:
        if not stack:
            stack.append((root, 0))
        folder, depth = stack.pop(0) if rnd.random() < 0.3 else stack.pop()
        fanout = rnd.choice([2, 5, 10, 30, 100, 400])
        for i in range(fanout):
            if made >= total:
                break
            if depth < 12 and rnd.random() < 0.12:
                sub = os.path.join(folder, f"{rnd.choice(names)}-{made}")
                os.mkdir(sub)
                stack.append((sub, depth + 1))
            else:
                path = os.path.join(folder, f"{rnd.choice(names)}-{made}{rnd.choice(exts)}")
                with open(path, "wb") as f:
                    if big > 0 and rnd.random() < big / max(1, total - made):
                        f.truncate(rnd.randint(100, 4000) << 20)
                        big -= 1
                    elif rnd.random() < 0.05:
                        f.write(b"x" * rnd.randint(1, 2000))
            made += 1
    print(f"{made} entries in {root}")

if __name__ == "__main__":
    main()
