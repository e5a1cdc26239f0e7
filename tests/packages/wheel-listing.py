"""wheel-listing.py WHEEL: what a wheel holds, as a check compares it.

Prints each entry as "<mode> <time> <name>" in the wheel's order, the tags of
its WHEEL file, the SHA-256 of each program in it, and whether every line of
its RECORD matches the entry it names.
"""
import base64
import hashlib
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as wheel:
    entries = wheel.infolist()
    record = [name for name in wheel.namelist() if name.endswith(".dist-info/RECORD")]
    for entry in entries:
        stamp = "%04d-%02d-%02d %02d:%02d:%02d" % entry.date_time
        print("%o %s %s" % (entry.external_attr >> 16, stamp, entry.filename))
    for name in wheel.namelist():
        if name.endswith(".dist-info/WHEEL"):
            print("".join(line for line in wheel.read(name).decode().splitlines(True) if line.startswith("Tag: ")), end="")
        if "/bin/" in name:
            print("program %s %s" % (name, hashlib.sha256(wheel.read(name)).hexdigest()))
    wrong = []
    listed = set()
    for line in wheel.read(record[0]).decode().splitlines() if record else []:
        name, digest, size = line.rsplit(",", 2)
        listed.add(name)
        if name == record[0]:
            continue
        data = wheel.read(name)
        expected = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        if digest != expected or size != str(len(data)):
            wrong.append(name)
    wrong += sorted(set(wheel.namelist()) - listed)
    print("record: " + (", ".join(wrong) + " wrong or missing" if wrong or not record else "every entry matches"))
