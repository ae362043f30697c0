"""Packs a directory into a .tar.gz or a .zip whose bytes depend on the
files' names, contents and run bits alone: the members in the order of
their names, each at the moment SOURCE_DATE_EPOCH gives (in UTC, also in
the zip's local-time fields), owned by user and group 0 without names,
its mode 0755 where any run bit is set and 0644 otherwise (directories
0755), gzip's header without a name and at that same moment.

  python3 packaging/archive.py ARCHIVE DIRECTORY

ARCHIVE ends in .tar.gz or .zip; its members are DIRECTORY's last part
and everything below it, DIRECTORY's parent being where it is read from.
"""
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def members(top):
    """The path of TOP and of everything below it, sorted by name."""
    found = [top]
    for directory, subdirectories, files in os.walk(top):
        found += [os.path.join(directory, name) for name in subdirectories + files]
    return sorted(found)


def mode_of(path):
    status = os.lstat(path)
    if stat.S_ISDIR(status.st_mode) or status.st_mode & 0o111:
        return 0o755
    return 0o644


def tar_gz(archive, parent, top, moment):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for path in members(top):
            name = os.path.relpath(path, parent)
            info = tar.gettarinfo(path, arcname=name)
            info.mtime = moment
            info.mode = mode_of(path)
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if info.isfile():
                with open(path, "rb") as contents:
                    tar.addfile(info, contents)
            else:
                tar.addfile(info)
    with open(archive, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=moment) as packed:
            packed.write(buffer.getvalue())


def zip_file(archive, parent, top, moment):
    fields = time.gmtime(moment)[:6]
    with zipfile.ZipFile(archive, "w") as out:
        for path in members(top):
            name = os.path.relpath(path, parent)
            directory = os.path.isdir(path)
            info = zipfile.ZipInfo(name + "/" if directory else name, date_time=fields)
            info.create_system = 3  # Unix, so that the run bits are the mode's
            info.external_attr = ((stat.S_IFDIR if directory else stat.S_IFREG) | mode_of(path)) << 16
            if directory:
                out.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as contents:
                    out.writestr(info, contents.read(), compresslevel=9)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: python3 packaging/archive.py ARCHIVE DIRECTORY")
    archive, directory = sys.argv[1], os.path.normpath(sys.argv[2])
    # A zip holds no moment before 1980.
    moment = max(int(os.environ.get("SOURCE_DATE_EPOCH", "0")), 315532800)
    parent = os.path.dirname(directory) or "."
    if archive.endswith(".tar.gz"):
        tar_gz(archive, parent, directory, moment)
    elif archive.endswith(".zip"):
        zip_file(archive, parent, directory, moment)
    else:
        sys.exit("archive.py: %s is neither .tar.gz nor .zip" % archive)


main()
