#pragma once
// The calls that change files, seen from inside the test program: every rename (rename, renameat,
// renameat2), link, unlink, mkdir, rmdir, open that may create (O_CREAT, a stream opened for
// writing), write (write, pwrite, writev, fwrite) and fsync (fsync, fdatasync) of the process
// goes through this file's definitions of them (a program linked with it takes them before the C
// library's), which call the C library's.
// Under a folder given (radice) they can:
// - behave as a share that lacks a call: renameat2 with RENAME_NOREPLACE answering EINVAL, as
//   FUSE mounts and some SMB and NFS servers do, and link answering EPERM as well;
// - be counted, and the process killed (SIGKILL, as a power cut) at the n-th of them, for a test
//   that stops a work at every call it makes, one after another.
// Calls outside the folder pass unchanged and uncounted. Meant for a child process of the test
// (fork) that does the work, and for the starts that follow it on the same share.
#include <QByteArray>

namespace chiamatefile {

// How the share under the folder answers.
enum class Disco {
    Locale,          // as the kernel gives it: renameat2 with RENAME_NOREPLACE
    SenzaNoReplace,  // renameat2 with RENAME_NOREPLACE answers EINVAL
    SenzaLegami,     // the same, and link answers EPERM
};
const char* NomeDisco(Disco disco);

// From now on the calls under radice (an absolute folder) answer as disco says.
void ImpostaDisco(const QByteArray& radice, Disco disco);
// From now on the calls under the folder are counted from 0, and the process is killed when
// the count reaches uccidiAl (never when negative). Unless ogniScrittura, of the writes that
// follow one another into one file with no other call between only the first two are counted: a
// kill before the first leaves the file as it was, one before the second leaves it partly
// written, and a kill further inside the run leaves it partly written too; the walk of a work that
// writes archives page by page stays short.
void Conta(long uccidiAl, bool ogniScrittura = false);
// The calls counted so far.
long Contate();
// The kind of each of them, in order: 'r' a rename, 'l' a link, 'u' an unlink, 'm' a mkdir, 'd' a
// rmdir, 'c' an open that creates, 'w' a write, 's' an fsync.
QByteArray Tipi();

}  // namespace chiamatefile
