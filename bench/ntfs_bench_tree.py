"""The files of the NTFS benchmark image: one big folder with a tenth of them, the rest 50 to a
folder, 100 folders to a top folder; contents of 100 to 1,999 bytes, so most stay resident and
the image fills fast. Every other file is deleted; with --delete-folders the big folder and
every tenth folder of 50 are then deleted whole too.

  ntfs_bench_tree.py write MOUNT FILES [--delete-folders]   makes them under MOUNT
  ntfs_bench_tree.py manifest FILES [--delete-folders]      prints "path<TAB>deleted" (1 or 0)
"""
import os
import shutil
import sys

BLOCK = b"benchmark line of text, nothing to see here\n" * 50
PER_FOLDER = 50


def files(total):
    """(folder, folder index or -1 for the big folder, file number) in the order written."""
    big = total // 10
    for n in range(big):
        yield "Big folder", -1, n
    n, i = big, 0
    while n < total:
        folder = f"Project folder {i // 100:03d}/Sub folder {i % 100:02d}"
        for _ in range(min(PER_FOLDER, total - n)):
            yield folder, i, n
            n += 1
        i += 1


def folder_deleted(index, delete_folders):
    return delete_folders and (index == -1 or index % 10 == 0)


def name(n):
    return f"Document {n:07d} of the benchmark.txt"


def write(mount, total, delete_folders):
    made = set()
    for folder, _, n in files(total):
        path = os.path.join(mount, folder)
        if folder not in made:
            os.makedirs(path, exist_ok=True)
            made.add(folder)
        with open(os.path.join(path, name(n)), "wb") as f:
            f.write(BLOCK[: 100 + (n * 37) % 1900])
    for folder, _, n in files(total):
        if n % 2 == 0:
            os.unlink(os.path.join(mount, folder, name(n)))
    gone = sorted({folder for folder, i, _ in files(total) if folder_deleted(i, delete_folders)})
    for folder in gone:
        shutil.rmtree(os.path.join(mount, folder))


def manifest(total, delete_folders):
    for folder, i, n in files(total):
        deleted = n % 2 == 0 or folder_deleted(i, delete_folders)
        print(f"{folder}/{name(n)}\t{int(deleted)}")


if __name__ == "__main__":
    delete_folders = "--delete-folders" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--delete-folders"]
    if args[0] == "write":
        write(args[1], int(args[2]), delete_folders)
    else:
        manifest(int(args[1]), delete_folders)
