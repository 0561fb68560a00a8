#!/usr/bin/python3
"""A local FTP server for the tests of the FTP control and of the assistance service.

Binds 127.0.0.1 on a free port and writes "PORTA <n>" on its standard output once it listens.
Options shape the server the test needs: one user with every right on a folder, MLSD taken off
(LIST only), TLS required on the control connection (optionally through "AUTH TLS" alone,
"AUTH SSL" answered 504), slow transfers, a transfer that stops
after a number of bytes, or a server that accepts connections and never says a word; every
command received can be logged (the password as asterisks); every folder can be listed as a
listing of a given size of made-up files.
"""
import argparse
import logging
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def muto():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    print("PORTA %d" % s.getsockname()[1], flush=True)
    aperte = []
    while True:
        c, _ = s.accept()
        aperte.append(c)


class Fermo(DTPHandler):
    """Moves `limite` bytes of a transfer, then stops reading and writing for good."""
    limite = 0

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self._mossi = 0

    def use_sendfile(self):
        return False

    def send(self, data):
        if self._mossi >= self.limite:
            self.del_channel()
            return 0
        n = super().send(data[: self.limite - self._mossi])
        self._mossi += n
        return n

    def handle_read(self):
        if self._mossi >= self.limite:
            self.del_channel()
            return
        super().handle_read()

    # DTPHandler binds the read event to its own handle_read.
    handle_read_event = handle_read

    def recv(self, n):
        chunk = super().recv(n)
        self._mossi += len(chunk)
        return chunk


class ElencoEnorme(AbstractedFS):
    """Lists every folder as `byte` bytes of made-up files, whatever it holds."""
    byte = 0

    def _righe(self, forma):
        fatti = 0
        n = 0
        while fatti < self.byte:
            riga = forma % n
            fatti += len(riga)
            n += 1
            yield riga.encode("utf8")

    def format_list(self, basedir, listing, ignore_err=True):
        return self._righe("-rw-r--r--   1 owner    group        1234 Jan 01 12:00 File-%09d.QDB\r\n")

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        return self._righe("type=file;size=1234;modify=20240101120000; File-%09d.QDB\r\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--radice")
    p.add_argument("--utente", default="corvane")
    p.add_argument("--password", default="")
    p.add_argument("--senza-mlsd", action="store_true")
    p.add_argument("--certificato")
    p.add_argument("--lento", type=int, default=0, help="bytes per second of a transfer")
    p.add_argument("--ferma-dopo", type=int, default=-1, help="bytes after which a transfer stops")
    p.add_argument("--muto", action="store_true")
    p.add_argument("--comandi", action="store_true", help="log every command received")
    p.add_argument("--elenco-enorme", type=int, default=0, help="bytes of every folder's listing")
    p.add_argument("--pieno", action="store_true", help="every upload refused as over the user's quota")
    p.add_argument("--solo-auth-tls", action="store_true", help="AUTH SSL answered 504, AUTH TLS taken")
    a = p.parse_args()
    logging.basicConfig(stream=sys.stderr, level=logging.DEBUG if a.comandi else logging.INFO)
    if a.muto:
        muto()
        return
    autorizzazioni = DummyAuthorizer()
    autorizzazioni.add_user(a.utente, a.password, a.radice, perm="elradfmwMT")
    if a.certificato:
        from pyftpdlib.handlers import TLS_FTPHandler
        class Gestore(TLS_FTPHandler):
            pass
        Gestore.certfile = a.certificato
        Gestore.tls_control_required = True
        # TLS on the control connection only: pyftpdlib drops a data connection whose TLS
        # handshake comes before the transfer command, as libcurl makes it, so the server
        # does not offer PROT and the data connections stay in clear.
        Gestore.proto_cmds = {k: v for k, v in TLS_FTPHandler.proto_cmds.items() if k != "PROT"}
        if a.solo_auth_tls:
            def auth_solo_tls(self, line):
                if line.strip().upper() == "SSL":
                    self.respond("504 AUTH SSL non supportato, usare AUTH TLS.")
                else:
                    TLS_FTPHandler.ftp_AUTH(self, line)
            Gestore.ftp_AUTH = auth_solo_tls
    else:
        class Gestore(FTPHandler):
            pass
    Gestore.authorizer = autorizzazioni
    if a.pieno:
        def stor_pieno(self, file, mode="w"):
            self.respond("552 Quota dell'utente esaurita.")
        Gestore.ftp_STOR = stor_pieno
    if a.elenco_enorme > 0:
        class Elenco(ElencoEnorme):
            pass
        Elenco.byte = a.elenco_enorme
        Gestore.abstracted_fs = Elenco
    Gestore.banner = "Server di prova"
    Gestore.auth_failed_timeout = 0.1
    if a.senza_mlsd:
        Gestore.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
    if a.ferma_dopo >= 0:
        class Dati(Fermo):
            pass
        Dati.limite = a.ferma_dopo
        Gestore.dtp_handler = Dati
    elif a.lento > 0:
        class Dati(ThrottledDTPHandler):
            pass
        Dati.read_limit = a.lento
        Dati.write_limit = a.lento
        Gestore.dtp_handler = Dati
    server = FTPServer(("127.0.0.1", 0), Gestore)
    print("PORTA %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
