#!/usr/bin/env python3
"""An independent reader and writer of project files, for checking the host's container.

Uses the cryptography package's ChaCha20-Poly1305 and the zstd command-line tool, nothing of the
host's own code.

    vtfile.py decrypt FILE PASSPHRASE          prints the document text
    vtfile.py encrypt TEXTFILE OUT PASSPHRASE  writes OUT as a project file
"""
import os
import subprocess
import sys

from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305


def key_of(passphrase: str) -> bytes:
    raw = passphrase.encode("utf-8")
    assert len(raw) <= 32
    return raw + bytes(32 - len(raw))


def decrypt(path: str, passphrase: str) -> bytes:
    data = open(path, "rb").read()
    ciphertext, tag, nonce = data[:-28], data[-28:-12], data[-12:]
    frame = ChaCha20Poly1305(key_of(passphrase)).decrypt(nonce, ciphertext + tag, None)
    return subprocess.run(["zstd", "-d", "-q", "-c"], input=frame, check=True,
                          capture_output=True).stdout


def encrypt(text_path: str, out_path: str, passphrase: str) -> None:
    text = open(text_path, "rb").read()
    frame = subprocess.run(["zstd", "-3", "-q", "-c"], input=text, check=True,
                           capture_output=True).stdout
    nonce = os.urandom(12)
    sealed = ChaCha20Poly1305(key_of(passphrase)).encrypt(nonce, frame, None)
    with open(out_path, "wb") as out:
        out.write(sealed + nonce)  # sealed is ciphertext followed by the 16-byte tag


if __name__ == "__main__":
    if sys.argv[1] == "decrypt":
        sys.stdout.buffer.write(decrypt(sys.argv[2], sys.argv[3]))
    elif sys.argv[1] == "encrypt":
        encrypt(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("usage: vtfile.py decrypt FILE PASSPHRASE | encrypt TEXTFILE OUT PASSPHRASE")
