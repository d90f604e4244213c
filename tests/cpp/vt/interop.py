#!/usr/bin/env python3
"""An independent reader and writer of project files, for the interoperability tests:
ChaCha20-Poly1305 from the cryptography package and the zstd command-line tool.

    interop.py decode <project-file> <text-file> <pass-phrase>
    interop.py encode <text-file> <project-file> <pass-phrase>
"""
import os
import subprocess
import sys

from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305

NONCE_SIZE = 12


def key_of(phrase):
    raw = phrase.encode("utf-8")
    if len(raw) > 32:
        sys.exit("pass phrase longer than 32 bytes")
    return raw + bytes(32 - len(raw))


def decode(project_file, text_file, phrase):
    with open(project_file, "rb") as f:
        data = f.read()
    nonce, sealed = data[-NONCE_SIZE:], data[:-NONCE_SIZE]
    frame = ChaCha20Poly1305(key_of(phrase)).decrypt(nonce, sealed, None)
    text = subprocess.run(["zstd", "-d", "-q", "-c"], input=frame, check=True,
                          stdout=subprocess.PIPE).stdout
    with open(text_file, "wb") as f:
        f.write(text)


def encode(text_file, project_file, phrase):
    # Compressing a named file makes the tool write the content size and a checksum, fields the
    # host's own writer leaves out.
    frame = subprocess.run(["zstd", "-q", "-c", "-3", text_file], check=True,
                           stdout=subprocess.PIPE).stdout
    nonce = os.urandom(NONCE_SIZE)
    sealed = ChaCha20Poly1305(key_of(phrase)).encrypt(nonce, frame, None)
    with open(project_file, "wb") as f:
        f.write(sealed + nonce)


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] not in ("decode", "encode"):
        sys.exit(__doc__)
    {"decode": decode, "encode": encode}[sys.argv[1]](*sys.argv[2:])
