#!/usr/bin/python3
"""The lyric space's FTP server for the kit: pyftpdlib on 127.0.0.1.

One account, chrooted at the space's folder, may list, read, create and
replace files (no delete, rename or new folders). File names are bytes: a GBK
name is stored and listed exactly as the client sent it, including second
bytes such as 0x5C ("\\"), which other servers refuse. An upload goes to a
hidden file beside its target and replaces the target only once it has
arrived whole. Run as root, the server drops to --uid/--gid after binding.

usage: space_ftp_server.py --root DIR --port N --user NAME [--uid U --gid G]
       (the password comes from the environment: SPACE_FTP_PASSWORD)
"""

import argparse
import logging
import os
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

UPLOAD_PREFIX = ".upload-"
PERMISSIONS = "elrw"  # change folder, list, read, write (create and replace)


class Upload:
    """A file being uploaded: written to a hidden file beside its target,
    which takes the target's place when the upload is complete and is
    removed otherwise."""

    def __init__(self, target, mode):
        handle, self.name = tempfile.mkstemp(prefix=UPLOAD_PREFIX, dir=os.path.dirname(target))
        os.close(handle)
        os.chmod(self.name, 0o644)
        self.file = open(self.name, mode)
        self.target = target
        self.complete = False
        self.on_failure = None

    def __getattr__(self, attr):
        return getattr(self.file, attr)

    def close(self):
        if self.file.closed:
            return
        self.file.close()
        try:
            if self.complete:
                os.replace(self.name, self.target)
                return
        except OSError as error:
            if self.on_failure:
                self.on_failure(error)
        os.remove(self.name)


class SpaceFilesystem(AbstractedFS):
    def open(self, filename, mode):
        return Upload(filename, mode) if "w" in mode else super().open(filename, mode)

    def listdir(self, path):
        return [name for name in super().listdir(path) if not name.startswith(UPLOAD_PREFIX)]

    def listdirinfo(self, path):
        return self.listdir(path)


class SpaceDTPHandler(DTPHandler):
    """Puts a whole upload in its target's place before the client hears
    "226", so that the next request of any client finds the new file."""

    def close(self):
        upload = self.file_obj
        if isinstance(upload, Upload) and not self._closed:
            upload.complete = self.receive and self.transfer_finished
            upload.on_failure = self._ReplaceFailed
        super().close()

    def _ReplaceFailed(self, error):
        self._resp = ("451 Cannot replace the file: %s." % error.strerror, logging.error)


class SpaceHandler(FTPHandler):
    abstracted_fs = SpaceFilesystem
    dtp_handler = SpaceDTPHandler
    unicode_errors = "surrogateescape"  # names travel as their bytes
    banner = "hTonal lyric space"
    auth_failed_timeout = 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--uid", type=int)
    parser.add_argument("--gid", type=int)
    args = parser.parse_args()
    password = os.environ.get("SPACE_FTP_PASSWORD")
    if password is None:
        sys.exit("space_ftp_server: SPACE_FTP_PASSWORD is not set")

    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, os.path.abspath(args.root), perm=PERMISSIONS)
    SpaceHandler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", args.port), SpaceHandler)
    if os.geteuid() == 0 and args.uid is not None:
        os.setgroups([])
        os.setgid(args.gid if args.gid is not None else args.uid)
        os.setuid(args.uid)
    server.serve_forever()


if __name__ == "__main__":
    main()
