#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the committed fixture images.

    fuzz/make_corpus.py [CORPUS_DIR]     (default: fuzz/corpus)

Each seed is a real structure cut out of a fixture (a boot sector, a directory cluster, an MFT
record, a run list, a compression unit), or for fuzz_image a few patches that damage a real
structure. Output is reproducible: the random damage comes from a seeded generator. Seeds are
named by their SHA-1, as libFuzzer names what it finds, so a rerun adds nothing twice.
"""
import gzip
import hashlib
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")

# The order is fuzz_image's: its first input byte picks the image.
IMAGES = ["sample.img", "fat16.img", "fat32.img", "fat32_lost.img", "ntfs.img",
          "ntfs_compressed.img", "fat12.img", "fat16_root1024.img"]
IMAGE_LIMITS = [192 << 10, 448 << 10, 1152 << 10, 704 << 10, 21 << 20, 11 << 20, 1440 << 10,
                1536 << 10]


def load(name, limit=-1):
    folder = os.path.join(TOP, "res/sample") if name == "sample.img" else os.path.join(
        TOP, "tests/fixtures/images")
    with gzip.open(os.path.join(folder, name + ".gz"), "rb") as f:
        return f.read(limit)


def u16(b, o):
    return struct.unpack_from("<H", b, o)[0]


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0]


def u64(b, o):
    return struct.unpack_from("<Q", b, o)[0]


def write(target, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


class Fat:
    def __init__(self, img):
        self.img = img
        self.spc = img[0x0D]
        reserved = u16(img, 0x0E)
        spf = u16(img, 0x16) or u32(img, 0x24)
        self.fat32 = u16(img, 0x16) == 0
        self.fat = reserved
        self.root = reserved + img[0x10] * spf
        self.root_sectors = (u16(img, 0x11) * 32 + 511) // 512
        self.data = self.root + self.root_sectors

    def cluster(self, n):
        at = (self.data + (n - 2) * self.spc) * 512
        return self.img[at:at + self.spc * 512]

    def folder_clusters(self):
        """Clusters that start with "." and ".." entries, in cluster order."""
        n = 2
        found = []
        while (self.data + (n - 2) * self.spc + 1) * 512 <= len(self.img):
            c = self.cluster(n)
            if c[0:11] == b".          " and c[32:43] == b"..         ":
                found.append(n)
            n += 1
        return found


class Ntfs:
    def __init__(self, img):
        self.img = img
        self.spc = img[0x0D]
        self.mft = u64(img, 0x30) * self.spc * 512
        self.record_bytes = 1024

    def records(self):
        n = 0
        while True:
            at = self.mft + n * self.record_bytes
            rec = self.img[at:at + self.record_bytes]
            if rec[0:4] != b"FILE":
                return
            yield n, rec
            n += 1

    @staticmethod
    def fixed(rec):
        """The record with its update-sequence fix-ups applied, as the scanner sees it."""
        rec = bytearray(rec)
        usa = u16(rec, 4)
        for i in range(len(rec) // 512):
            rec[i * 512 + 0x1FE:i * 512 + 0x200] = rec[usa + 2 + 2 * i:usa + 4 + 2 * i]
        return bytes(rec)

    @staticmethod
    def attributes(rec):
        at = u16(rec, 0x14)
        end = min(u32(rec, 0x18), len(rec))
        while at + 8 <= end:
            kind = u32(rec, at)
            length = u32(rec, at + 4)
            if kind == 0xFFFFFFFF or length == 0 or at + length > end:
                return
            yield at, rec[at:at + length]
            at += length


def boot_seeds(images):
    for name, img in images.items():
        write("fuzz_boot_sector", img[:512])
        if name.startswith("ntfs"):
            mft = u64(img, 0x30) * img[0x0D] * 512
            write("fuzz_boot_sector", img[:mft + 1024])  # with $MFT's own record
            write("fuzz_boot_sector", bytes(512) + img[-512:])  # only the backup at the end
        elif u16(img, 0x16) == 0:
            write("fuzz_boot_sector", bytes(512) + img[512:7 * 512])  # only the backup at 6


def small_fat_boot_seeds():
    """FAT12 and FAT16 volumes of fewer than 65,536 sectors, a FAT32 whose only boot sector left
    is its backup at 12, and a disk of one head with a FAT12 at sector 63 for the sweep."""
    for name in ("fat12_4mib.img", "fat16_16mib.img"):
        write("fuzz_boot_sector", load(name, 512))
    img = load("fat32_backup12.img", 13 * 512)
    write("fuzz_boot_sector", bytes(512) + img[512:13 * 512])
    write("fuzz_boot_sector", bytes(63 * 512) + load("fat12.img", 40 * 512))


def disk_seeds():
    """Disks whose partition table is gone: the sweep must find the volumes by their boot
    sectors, at the start of the second track (sector 63) and the FAT32 backup 6 after it."""
    for name in ("lost_chs.img", "lost_ntfs_chs.img"):
        disk = load(name, 70 * 512)
        write("fuzz_boot_sector", disk)


def directory_seeds(images):
    for name, img in images.items():
        if name.startswith("ntfs"):
            continue
        fat = Fat(img)
        fat32 = 2 if fat.fat32 else 0
        if not fat.fat32:
            root = img[fat.root * 512:(fat.root + fat.root_sectors) * 512]
            write("fuzz_directory", bytes([1 | fat32]) + bytes(7) + root[:4096])
            write("fuzz_directory", bytes([fat32]) + bytes(7) + root[:4096])
        for n in fat.folder_clusters()[:6]:
            body = fat.cluster(n)
            body = (body * (2048 // len(body) + 1))[:2048] if len(body) < 2048 else body[:2048]
            dot = fat.cluster(n)
            key = (u16(dot, 0x14) << 16) | u16(dot, 0x1A)
            for flags in (1 | 8 | fat32, 1 | 4 | 8 | fat32, fat32):
                header = bytes([flags]) + struct.pack("<IH", key + 1, u16(dot, 0x10)) + bytes(1)
                write("fuzz_directory", header + body)


def mft_seeds(images):
    seen = set()
    for name, img in images.items():
        if not name.startswith("ntfs"):
            continue
        for n, rec in Ntfs(img).records():
            # Empty free records are all alike: one of them is enough.
            shape = rec[0x16:0x20] if n >= 16 and u16(rec, 0x16) == 0 and u32(rec, 0x18) < 0x100 else rec
            if shape in seen:
                continue
            seen.add(shape)
            write("fuzz_mft_record", rec)
            for at, attr in Ntfs.attributes(Ntfs.fixed(rec)):
                if attr[8] == 1:
                    runs = attr[u16(attr, 0x20):]
                    write("fuzz_data_runs", bytes([1]) + runs)


# Base records with their attribute list stored in one cluster, and an extension record each
# list names: the extension is made to belong to record 64 and the list's run to point at
# cluster 40, where fuzz_mft_record puts them.
ATTRIBUTE_LISTS = [(94, 96), (95, 98), (97, 99), (97, 100)]


def attribute_list_seeds(images):
    img = images["ntfs.img"]
    ntfs = Ntfs(img)
    records = dict(ntfs.records())
    for base, ext in ATTRIBUTE_LISTS:
        rec = bytearray(records[base])
        extension = bytearray(records[ext])
        struct.pack_into("<Q", extension, 0x20, 64)
        cluster = bytes(4096)
        for at, attr in Ntfs.attributes(Ntfs.fixed(rec)):
            if u32(attr, 0) == 0x20 and attr[8] == 1:
                runs = at + u16(attr, 0x20)
                if rec[runs] == 0x21:
                    lcn = u16(rec, runs + 2)
                    cluster = img[lcn * 4096:(lcn + 1) * 4096]
                    struct.pack_into("<H", rec, runs + 2, 40)
        write("fuzz_mft_record", bytes(rec) + bytes(extension) + cluster)


def image_seeds(images):
    rnd = random.Random(20260318)
    for index, name in enumerate(IMAGES):
        img = images[name][:IMAGE_LIMITS[index]]
        write("fuzz_image", bytes([index]))
        places = [0]
        if name.startswith("ntfs"):
            ntfs = Ntfs(img)
            places += [ntfs.mft + n * 1024 for n in (0, 5, 11)]
            places += [ntfs.mft + n * 1024 for n, rec in ntfs.records() if n >= 64][::6]
        else:
            fat = Fat(img)
            places += [fat.fat * 512, fat.root * 512]
            places += [(fat.data + (n - 2) * fat.spc) * 512 for n in fat.folder_clusters()[:8]]
        for at in places:
            chunk = bytearray(img[at:at + 256])
            for _ in range(rnd.randint(1, 4)):
                chunk[rnd.randrange(len(chunk))] = rnd.randrange(256)
            write("fuzz_image", bytes([index]) + bytes([255]) + struct.pack("<I", at)[:3] + chunk)
        # Damaged disks: sectors 16k to 16k + 3 unreadable (k = 2: the start of an $MFT at
        # sector 32; k = 10: the FAT16 root directories at 164 and 196; k = 13: a FAT32 root).
        for k in (2, 3, 10, 12, 13):
            write("fuzz_image", bytes([index + 8 * k]))
        # The primary boot sector wiped: recognition from the backup copy.
        write("fuzz_image", bytes([index]) + bytes([255]) + bytes(3) + bytes(256))


# Real clusters of compression units in ntfs_compressed.img (first cluster, count), from the
# run maps in its manifest: compressed units, a unit with a stored last chunk, the raw tail of
# random.bin holding stored chunks, and deleted_text.txt's one-cluster tail.
LZNT1_UNITS = [(2560, 2), (2570, 1), (2606, 3), (2609, 1), (2610, 3), (2603, 3), (2617, 2),
               (2623, 1), (2640, 3)]


def lznt1_seeds(images):
    img = images["ntfs_compressed.img"]
    for first, count in LZNT1_UNITS:
        unit = img[first * 4096:(first + count) * 4096]
        write("fuzz_lznt1", bytes([0]) + unit)
        write("fuzz_lznt1", bytes([7]) + unit[:700])


# Boot sectors of the lost-partition disks (image, sector) and where the sweep seeds put them.
LOST_BOOT_SECTORS = [("lost_chs.img", 63), ("lost_chs.img", 96390), ("lost_aligned.img", 2048),
                     ("lost_aligned.img", 36864)]
LOST_PLACES = [(255, 63), (255, 69), (255, 2048), (255, 34815), (255, 16064), (16, 2054),
               (1, 6), (0, 0)]


def lost_partition_seeds():
    for name, sector in LOST_BOOT_SECTORS:
        with gzip.open(os.path.join(TOP, "tests/fixtures/images", name + ".gz"), "rb") as f:
            f.seek(sector * 512)
            boot = f.read(512)
        for heads, at in LOST_PLACES:
            write("fuzz_lost_partitions", bytes([heads]) + struct.pack("<Q", at) + boot)


# Disks with their tables kept: the sectors that hold a table, placed at their numbers.
TABLE_DISKS = [("table_mbr.img", [0, 86016, 96256]),
               ("table_gpt.img", [0, 1, 2, 3, 86015] + list(range(85983, 85986)))]


def partition_table_seeds():
    for name, places in TABLE_DISKS:
        img = load(name)
        sectors = len(img) // 512
        records = [struct.pack("<I", s) + img[s * 512:(s + 1) * 512] for s in places]
        write("fuzz_partition_table", struct.pack("<I", sectors) + b"".join(records))
        # Only the backup header and its entries: the primary is gone.
        if name == "table_gpt.img":
            write("fuzz_partition_table", struct.pack("<I", sectors) + b"".join(records[:1] + records[4:]))


def rescue_map_seeds():
    # The edited map of a real ddrescue run, and hand-written ones in the other forms ddrescue
    # reads: decimal numbers, the old current line without a pass, every status, a gap.
    with open(os.path.join(TOP, "tests", "fixtures", "images", "rescued_ntfs.map"), "rb") as f:
        write("fuzz_rescue_map", f.read())
    write("fuzz_rescue_map", b"# old\n0 +\n0 512 +\n512 512 -\n1024 1024 ?\n2048 512 *\n2560 1536 /\n")
    write("fuzz_rescue_map", b"0x00000000     ?               1\n#      pos        size  status\n"
          b"0x00000000  0x00000400  +\n0x00000400  0x00000200  +\n")
    write("fuzz_rescue_map", b"0x0 F 1\r\n0x0 0x200 +\r\n0x400 0x200 -\r\n")


# Pictures of found.img (contiguous from their first cluster): cluster, size.
FOUND_PICTURES = [(5, 10528), (11, 1155)]


def picture_seeds():
    img = load("found.img")
    data_area = 164 * 512
    for cluster, size in FOUND_PICTURES:
        at = data_area + (cluster - 2) * 2048
        picture = img[at:at + size]
        write("fuzz_picture", picture)
        write("fuzz_picture", picture[:size // 2])  # cut short, as a reused cluster leaves it
        damaged = bytearray(picture)
        for k in range(size // 3, size // 3 + 16):
            damaged[k] ^= 0x5A
        write("fuzz_picture", bytes(damaged))


EXFAT_IMAGES = ["exfat.img", "exfat_4k.img"]


def exfat_seeds():
    # fuzz_exfat: its first byte picks the image (bit 0); patches damage the boot regions, the
    # FAT, the bitmap and the entry sets of the root and of the folders.
    rnd = random.Random(20270101)
    for index, name in enumerate(EXFAT_IMAGES):
        img = load(name)
        write("fuzz_exfat", bytes([index]))
        sector = 1 << img[0x6C]
        cluster = sector << img[0x6D]
        fat = u32(img, 0x50) * sector
        heap = u32(img, 0x58) * sector
        root = heap + (u32(img, 0x60) - 2) * cluster
        # Every cluster of the first few that holds a file entry set (0x85 or 0x05 at an entry).
        dirs = [c for c in range(2, 64)
                if any(img[heap + (c - 2) * cluster + e] in (0x85, 0x05)
                       for e in range(0, cluster, 32))]
        places = [0, 11 * sector, 12 * sector, fat, heap] + [heap + (c - 2) * cluster for c in dirs]
        for at in places:
            for _ in range(3):
                chunk = bytearray(img[at:at + 256])
                for _ in range(rnd.randint(1, 6)):
                    chunk[rnd.randrange(len(chunk))] = rnd.randrange(256)
                write("fuzz_exfat", bytes([index, 255]) + struct.pack("<I", at)[:3] + chunk)
        # The main boot sector wiped: the backup region is read.
        write("fuzz_exfat", bytes([index, 255]) + struct.pack("<I", 0)[:3] + bytes(256))
        # The root directory unreadable.
        write("fuzz_exfat", bytes([index + 2 * (root // 512 // 64)]))
        # Entry sets cut: a file entry in the root's last slot claiming 18 secondaries.
        write("fuzz_exfat", bytes([index, 31]) + struct.pack("<I", root + cluster - 32)[:3] +
              bytes([0x85, 18]) + bytes(30))


def main():
    images = {name: load(name) for name in IMAGES}
    rescue_map_seeds()
    picture_seeds()
    lost_partition_seeds()
    partition_table_seeds()
    boot_seeds(images)
    small_fat_boot_seeds()
    disk_seeds()
    directory_seeds(images)
    mft_seeds(images)
    attribute_list_seeds(images)
    image_seeds(images)
    lznt1_seeds(images)
    exfat_seeds()


if __name__ == "__main__":
    main()
