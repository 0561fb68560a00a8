/*
 * Checks which folders the os functions resolve for data, state, temporary files and program
 * files, and where the archive password comes from. Except for the path normalising test, the
 * tests build a CartellaProva before calling os, and the expected paths lie inside it. The
 * shipped-data folder set through ImpostaCartellaCondivisa, like TMPDIR, outlives a single call,
 * so a test that changes it has to put it back.
 */
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray leggi(const QString& file) {
    // A missing file and an empty one both read as empty, so a comparison with expected text fails
    // in either case.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modo(const QString& percorso) {
    struct stat st {};
    ::lstat(QFile::encodeName(percorso).constData(), &st);
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 040700 becomes
    // 0700.
    return st.st_mode & 07777;
}

// Restores the shipped-data folder when a test has pointed it elsewhere.
struct CondivisaProva {
    explicit CondivisaProva(const QString& cartella) { os::ImpostaCartellaCondivisa(cartella); }
    ~CondivisaProva() { os::ImpostaCartellaCondivisa(QString()); }
};
}  // namespace

TEST(Cartelle, NormalizzaSoloLeBarreRovesciate) {
    EXPECT_EQ(os::NormalizzaPercorso("DOC\\NI\\"), "DOC/NI/");
    EXPECT_EQ(os::NormalizzaPercorso("/srv/a/ARCHIVI.QD/Corvane/"), "/srv/a/ARCHIVI.QD/Corvane/");
    // The literal holds two backslashes and gives two slashes: runs are converted one by one, not
    // collapsed.
    EXPECT_EQ(os::NormalizzaPercorso("a\\\\b"), "a//b");
}

TEST(Cartelle, CartelleDellUtente) {
    CartellaProva c;
    EXPECT_EQ(os::CartellaDatiSuggerita(), c.file("home/ARCHIVI.QD/Corvane/"));
    EXPECT_EQ(os::CartellaWindows(), c.file("xdg_state_home/Veltrano/"));
    // The folder must exist once the call returns, while the data folder above is compared as text
    // alone.
    EXPECT_TRUE(QFileInfo(os::CartellaWindows()).isDir());
    EXPECT_EQ(os::CartellaSistema(), "");
    EXPECT_EQ(os::CartellaFileComuni(), "");
}

TEST(Cartelle, CartellaTemporaneaPrivata) {
    CartellaProva c;
    const QString t = os::CartellaTemporanea();
    // Stops here on a mismatch, because the chmod below would change the mode of whatever folder
    // came back.
    ASSERT_EQ(t, c.file("xdg_runtime_dir/corvane/"));
    EXPECT_EQ(modo(t), 0700u);
    struct stat st {};
    ::stat(QFile::encodeName(t).constData(), &st);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // An existing folder of ours with a lax mode is tightened again.
    ::chmod(QFile::encodeName(t).constData(), 0755);
    // The same path shows that a lax mode is repaired in place and doesn't lead to another folder.
    EXPECT_EQ(os::CartellaTemporanea(), t);
    EXPECT_EQ(modo(t), 0700u);
}

TEST(Cartelle, UnaCartellaTemporaneaOccupataLasciaIlPostoAUnaNuovaPrivata) {
    // A link planted in its place, and a folder of another user (its owner cannot be changed
    // without privileges: a file in its place stands for it).
    for (const char* caso : {"collegamento", "non una cartella"}) {
        SCOPED_TRACE(caso);
        CartellaProva c;
        QDir().mkpath(c.file("altrove"));
        // The QByteArray makes this a comparison of text; two const char* would compare addresses.
        if (QByteArray(caso) == "collegamento")
            ASSERT_TRUE(QFile::link(c.file("altrove"), c.file("xdg_runtime_dir/corvane")));
        else
            c.scrivi("xdg_runtime_dir/corvane", "occupato");
        QString errore;
        // The usual folder is refused with a reason, whereas CartellaTemporanea below goes on to a
        // new name beside it, such as corvane-1000-... for user 1000.
        EXPECT_EQ(os::CartellaTemporaneaAbituale(&errore), "");
        EXPECT_FALSE(errore.isEmpty());
        const QString t = os::CartellaTemporanea(&errore);
        ASSERT_FALSE(t.isEmpty()) << errore.toStdString();
        EXPECT_TRUE(t.startsWith(c.file("xdg_runtime_dir/corvane-%1-").arg(::geteuid()))) << t.toStdString();
        EXPECT_EQ(modo(t), 0700u);
        EXPECT_EQ(os::CartellaTemporanea(), t) << "kept for the run";
        EXPECT_TRUE(QDir(c.file("altrove")).isEmpty());
    }
}

TEST(Cartelle, SenzaRuntimeSiUsaTmpDellUtente) {
    CartellaProva c;
    // A runtime folder others can read is not private: not used.
    ::chmod(QFile::encodeName(c.file("xdg_runtime_dir")).constData(), 0755);
    QDir().mkpath(c.file("tmp"));
    const QByteArray vecchio = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(c.file("tmp")));
    const QString t = os::CartellaTemporanea();
    // An unset variable reads as null and must be unset again, since putting the null array back
    // would leave TMPDIR defined but empty.
    if (vecchio.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", vecchio);
    EXPECT_EQ(t, c.file("tmp/corvane-%1/").arg(::geteuid()));
    EXPECT_EQ(modo(t), 0700u);
}

TEST(Cartelle, CartellaProgrammaCopiaIDatiMancantiSenzaSovrascrivere) {
    CartellaProva c;
    c.scrivi("share/Tabelle.mdb", "spedito");
    c.scrivi("share/Pagine/menu.css", "css");
    // Declared after c, so it is destroyed first and the setting is reset before the test folder
    // goes.
    CondivisaProva condivisa(c.file("share"));
    const QString programma = c.file("xdg_data_home/Veltrano/Corvane/");
    c.scrivi("xdg_data_home/Veltrano/Corvane/Tabelle.mdb", "dell'utente");

    EXPECT_EQ(os::CartellaProgramma(), programma);
    // The user's copy was there before the first call, so "spedito" must not replace it.
    EXPECT_EQ(leggi(programma + "Tabelle.mdb"), "dell'utente");
    EXPECT_EQ(leggi(programma + "Pagine/menu.css"), "css");
    // Removed by the user: the next preparation ships it again.
    QFile::remove(programma + "Pagine/menu.css");
    EXPECT_TRUE(os::PreparaCartellaProgramma());
    EXPECT_EQ(leggi(programma + "Pagine/menu.css"), "css");
}

TEST(Impostazioni, PasswordDalRegistroAltrimentiDalPredefinito) {
    CartellaProva c;
    {
        // The shipped default of the build tree.
        QFile f(QStringLiteral(CORVANE_BUILD_SHARE) + "/default-settings.conf");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Trimming removes the final newline; without that, the last section would be empty.
        const QString riga = QString::fromUtf8(f.readAll()).trimmed().section('\n', -1);
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE));
        // Takes everything after the first equals sign, so a value containing another one stays
        // whole.
        EXPECT_EQ(os::PasswordArchivi(), riga.section('=', 1));
        os::ImpostaCartellaCondivisa(QString());
    }
    c.scrivi("share/default-settings.conf",
             "; commento\n[Impostazioni]\nAltro=x\npasswordarchivi = prova=1 \n");
    CondivisaProva condivisa(c.file("share"));
    // The key matches despite its lower case, the spaces around key and value are dropped, and the
    // split is at the first equals sign.
    EXPECT_EQ(os::PasswordArchivi(), "prova=1");
    os::Registro r;
    ASSERT_TRUE(r.ScriviValore("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane", "PasswordArchivi",
                               os::ValoreRegistro::Stringa("dal registro")));
    // The file still says prova=1, so this shows that the registry value wins.
    EXPECT_EQ(os::PasswordArchivi(), "dal registro");
}
