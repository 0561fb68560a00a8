#pragma once
// The calls that change files, seen from inside the test program: every rename (rename, renameat,
// renameat2), link, unlink, mkdir, rmdir, open that may create (O_CREAT), write (write, pwrite,
// writev) and fsync (fsync, fdatasync) of the process goes through this file's definitions of
// them (a program linked with it takes them before the C library's), which call the C library's.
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
// the count reaches uccidiAl (never when negative).
void Conta(long uccidiAl);
// The calls counted so far.
long Contate();

}  // namespace chiamatefile
