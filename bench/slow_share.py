#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Mounts FOLDER read-only at MOUNTPOINT through FUSE, each read of a file
waiting DELAY milliseconds first: a stand-in for a network share or a
rotating disk, where every read waits on its own. Reads asked at once are
served at once (one thread each), as a share serves them. Runs in the
foreground until unmounted (fusermount -u or umount)."""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowShare(Operations):
    def __init__(self, root, delay):
        self.root = root
        self.delay = delay

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {k: getattr(st, k) for k in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime",
                                            "st_nlink", "st_size", "st_uid", "st_ino")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        time.sleep(self.delay)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: slow_share.py FOLDER MOUNTPOINT DELAY_MS")
    FUSE(SlowShare(os.path.abspath(sys.argv[1]), float(sys.argv[3]) / 1000), sys.argv[2],
         foreground=True, ro=True, nothreads=False, use_ino=True)


if __name__ == "__main__":
    main()
