"""pack.py VERSION PROGRAM LICENSE OUT_DIR: makes the wheel of std-streams.

The wheel holds PROGRAM itself as std_streams/bin/<its name>, mode 0755, and
is tagged for the platforms that program runs on, read from its own header.
Its entries are sorted, their times are SOURCE_DATE_EPOCH and their modes
fixed, so that one program always gives the same bytes. Prints the wheel's path.
"""
import base64
import hashlib
import os
import struct
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def processor_rows(path):
    """The rows of the table of Linux processors, each a dict by the names
    of its heading, the comment line right above the first row: only the
    heading says where a column is."""
    heading, rows = [], []
    with open(path) as table:
        for line in table:
            if line.startswith("#"):
                if not rows:
                    heading = line[1:].split()
            elif line.split():
                values = line.split()
                if len(values) != len(heading):
                    sys.exit("pack.py: %s: a row of %d values under a heading of %d columns: %s"
                             % (path, len(values), len(heading), line.strip()))
                rows.append(dict(zip(heading, values)))
    return rows


def elf_machines():
    """Processors by ELF machine number, each with its ELF class (1 for 32
    bits, 2 for 64), from the table of Linux processors."""
    table = os.path.join(HERE, "..", "..", "cmake", "linux-processors.txt")
    return {int(row["elf"]): (row["processor"], 2 if row["bits"] == "64" else 1) for row in processor_rows(table)}


ELF_MACHINES = elf_machines()
PE_MACHINES = {0x8664: "win_amd64"}


def elf_tag(image):
    if image[5:6] != b"\x01":
        sys.exit("pack.py: not a little-endian ELF program")
    (machine,) = struct.unpack_from("<H", image, 18)
    arch, bits = ELF_MACHINES.get(machine, (None, None))
    if not arch:
        sys.exit("pack.py: no wheel tag for ELF machine %d" % machine)
    if image[4] != bits:
        sys.exit("pack.py: an ELF program for %s of the wrong class" % arch)
    # The header, a program header and a dynamic entry, in their 64- or 32-bit form.
    if bits == 2:
        (phoff,) = struct.unpack_from("<Q", image, 32)
        phentsize, phnum = struct.unpack_from("<HH", image, 54)
        segment, entry = "<IIQQQQ", "<q"
    else:
        (phoff,) = struct.unpack_from("<I", image, 28)
        phentsize, phnum = struct.unpack_from("<HH", image, 42)
        segment, entry = "<IIIIII", "<i"
    step = struct.calcsize(entry) * 2
    shared = False  # an interpreter, or a shared library it needs
    for i in range(phnum):
        fields = struct.unpack_from(segment, image, phoff + i * phentsize)
        kind = fields[0]
        # A 64-bit header puts its flags second; a 32-bit one, after the sizes.
        offset, size = (fields[2], fields[5]) if bits == 2 else (fields[1], fields[4])
        shared |= kind == 3  # PT_INTERP
        if kind == 2:  # PT_DYNAMIC: look for DT_NEEDED
            for at in range(offset, offset + size, step):
                (tag,) = struct.unpack_from(entry, image, at)
                shared |= tag == 1
    if shared:
        return "linux_" + arch  # only where its libraries are
    # No interpreter and no library: any glibc or musl system of that processor.
    return "manylinux_2_17_{0}.manylinux2014_{0}.musllinux_1_1_{0}".format(arch)


def pe_tag(image):
    (header,) = struct.unpack_from("<I", image, 0x3C)
    if image[header : header + 4] != b"PE\0\0":
        sys.exit("pack.py: not a PE program")
    (machine,) = struct.unpack_from("<H", image, header + 4)
    if machine not in PE_MACHINES:
        sys.exit("pack.py: no wheel tag for PE machine 0x%x" % machine)
    return PE_MACHINES[machine]


def platform_tag(image):
    if image[:4] == b"\x7fELF":
        return elf_tag(image)
    if image[:2] == b"MZ":
        return pe_tag(image)
    sys.exit("pack.py: neither an ELF nor a PE program")


def read(name):
    with open(name, "rb") as file:
        return file.read()


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def main(version, program, licence, out_dir):
    image = read(program)
    platform = platform_tag(image)
    tags = "".join("Tag: py3-none-%s\n" % tag for tag in platform.split("."))
    info = "std_streams-%s.dist-info/" % version
    source = os.path.join(HERE, "std_streams")
    files = [("std_streams/" + name, read(os.path.join(source, name)), 0o644) for name in os.listdir(source)
             if name.endswith(".py")]
    files.append(("std_streams/bin/" + os.path.basename(program), image, 0o755))
    files.sort()
    files += [
        (info + "LICENSE", read(licence), 0o644),
        (info + "METADATA", ("Metadata-Version: 2.1\nName: std-streams\nVersion: %s\n"
                             "Summary: A child process whose every byte and every second is known\n"
                             "License: MIT\nRequires-Python: >=3.7\nDescription-Content-Type: text/markdown\n\n"
                             % version).encode() + read(os.path.join(HERE, "README.md")), 0o644),
        (info + "WHEEL", ("Wheel-Version: 1.0\nGenerator: std-streams pack.py\nRoot-Is-Purelib: false\n"
                          + tags).encode(), 0o644),
        (info + "entry_points.txt", b"[pytest11]\nstd_streams = std_streams.pytest_plugin\n", 0o644),
    ]
    record = "".join(record_line(name, data) for name, data, _ in files) + info + "RECORD,,\n"
    files.append((info + "RECORD", record.encode(), 0o644))

    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot date before 1980
    wheel = os.path.join(out_dir, "std_streams-%s-py3-none-%s.whl" % (version, platform))
    with zipfile.ZipFile(wheel, "w") as archive:
        for name, data, mode in files:
            entry = zipfile.ZipInfo(name, stamp)
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = (0o100000 | mode) << 16
            archive.writestr(entry, data, zipfile.ZIP_DEFLATED, 9)
    print(wheel)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n")[0])
    main(*sys.argv[1:])
