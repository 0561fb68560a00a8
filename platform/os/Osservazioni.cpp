// What this reader has seen of the files it judges: for each file (with the reader's machine, for
// a home shared by several machines), the bytes last seen and since when on this boot's monotonic
// clock, with the boot they were seen in, kept in the user's state folder so that they span the
// program's runs. The notes are written once a look (Sguardo), not at every file.
#include "platform/os/Cartelle.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <optional>

namespace os {

namespace {

// The first line of the notes of this version; notes of another (the earlier ones measured on the
// wall clock) are not read: the looks start again.
const QByteArray kIntestazione = "Corvane osservazioni 2";

thread_local int g_sguardi = 0;

class Osservatorio {
  public:
    Osservazione Osserva(const QString& percorso, const QByteArray& firma, int durata) {
        QMutexLocker l(&mutex_);
        carica();
        const QString k = chiave(percorso);
        const qint64 ora = proprietario::AdessoAvvioMs();
        const QByteArray avvio = proprietario::QuestaMacchina().avvio;
        const auto it = note_.constFind(k);
        // A note of another boot, or of a time this boot's clock has not reached, says nothing.
        const bool vista = it != note_.cend() && it->avvio == avvio && it->primo <= ora;
        Nota& n = note_[k];
        Osservazione o;
        if (!vista) {
            n = {firma, avvio, ora, false, proprietario::Adesso()};
            cambiata(k);
        } else if (n.firma != firma) {
            o.cambiata = true;
            n.firma = firma;
            n.primo = ora;
            n.rinnovata = true;
            n.ultimo = proprietario::Adesso();
            cambiata(k);
        } else if (const qint64 parete = proprietario::Adesso(); qAbs(parete - n.ultimo) > kRinfrescoNota) {
            n.ultimo = parete;
            cambiata(k);
        }
        o.fermaMs = ora - n.primo;
        o.ferma = o.fermaMs >= qint64(durata) * 1000;
        o.rinnovata = n.rinnovata;
        if (g_sguardi == 0) salva();
        return o;
    }
    void Dimentica(const QString& percorso) {
        QMutexLocker l(&mutex_);
        carica();
        const QString k = chiave(percorso);
        if (!note_.remove(k)) return;
        cambiata(k);
        if (g_sguardi == 0) salva();
    }
    void FineSguardo() {
        QMutexLocker l(&mutex_);
        salva();
    }

  private:
    // How often the wall-clock time a note was last looked at is written again: it only serves to
    // drop the notes of files no longer seen, after 30 days.
    static constexpr qint64 kRinfrescoNota = 24 * 3600;
    struct Nota {
        QByteArray firma;
        QByteArray avvio;  // the boot the note was taken in
        qint64 primo = 0;  // since when the bytes are as they are (this boot's clock, ms)
        bool rinnovata = false;
        qint64 ultimo = 0;  // last looked at (wall clock, seconds)
    };
    static QString file() { return CartellaWindows() + QStringLiteral("Corvane.osservazioni"); }
    static QString chiave(const QString& percorso) {
        return QString::fromLatin1(proprietario::QuestaMacchina().digest) + u'\t' +
               QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    }
    void cambiata(const QString& k) { cambiate_.insert(k); }
    // A line of the notes: key, bytes, boot, since when, seen changing (0 or 1), last looked at.
    static std::optional<Nota> nota(const QList<QByteArray>& c) {
        if (c.size() != 6 || (c[4] != "0" && c[4] != "1")) return std::nullopt;
        bool primo = false, ultimo = false;
        const Nota n{QByteArray::fromHex(c[1]), c[2], c[3].toLongLong(&primo), c[4] == "1",
                     c[5].toLongLong(&ultimo)};
        if (!primo || !ultimo || n.firma.isEmpty() || c[0].isEmpty()) return std::nullopt;
        return n;
    }
    // The notes on the disk; lines of any other shape are left out, and said once, naming the file.
    static QHash<QString, Nota> leggiFile() {
        QHash<QString, Nota> r;
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) {
            if (f.exists()) qWarning().noquote() << "Note dei segni osservati non leggibili:" << file();
            return r;
        }
        if (f.readLine().trimmed() != kIntestazione) {
            if (f.size() > 0)
                qWarning().noquote() << "Note dei segni osservati di un'altra versione, non lette:" << file();
            return r;
        }
        bool guaste = false;
        while (!f.atEnd()) {
            const QList<QByteArray> c = f.readLine().trimmed().split('\t');
            if (const std::optional<Nota> n = nota(c))
                r.insert(QString::fromUtf8(QByteArray::fromBase64(c[0])), *n);
            else
                guaste = true;
        }
        if (guaste)
            qWarning().noquote() << "Note dei segni osservati in parte illeggibili, lasciate:" << file();
        return r;
    }
    void carica() {
        if (caricato_) return;
        caricato_ = true;
        note_ = leggiFile();
    }
    // What other processes of the user wrote meanwhile is kept, but for the notes changed here.
    void salva() {
        if (cambiate_.isEmpty()) return;
        QHash<QString, Nota> tutte = leggiFile();
        for (const QString& k : std::as_const(cambiate_)) {
            if (note_.contains(k))
                tutte.insert(k, note_.value(k));
            else
                tutte.remove(k);
        }
        cambiate_.clear();
        const qint64 limite = proprietario::Adesso() - 30LL * 24 * 3600;
        QByteArray testo = kIntestazione + '\n';
        for (auto it = tutte.cbegin(); it != tutte.cend(); ++it)
            if (it->ultimo >= limite)
                testo += it.key().toUtf8().toBase64() + '\t' + it->firma.toHex() + '\t' + it->avvio + '\t' +
                         QByteArray::number(it->primo) + '\t' + (it->rinnovata ? "1" : "0") + '\t' +
                         QByteArray::number(it->ultimo) + '\n';
        QSaveFile f(file());
        if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit())
            qWarning().noquote() << "Note dei segni osservati non scritte:" << file();
        note_ = tutte;
    }
    QMutex mutex_;
    bool caricato_ = false;
    QHash<QString, Nota> note_;
    QSet<QString> cambiate_;
};

Osservatorio& osservatorio() {
    static Osservatorio o;
    return o;
}

}  // namespace

Osservazione Osserva(const QString& percorso, const QByteArray& firma, int durataSecondi) {
    return osservatorio().Osserva(percorso, firma, durataSecondi);
}

void Dimentica(const QString& percorso) {
    osservatorio().Dimentica(percorso);
}

Sguardo::Sguardo() {
    ++g_sguardi;
}

Sguardo::~Sguardo() {
    if (--g_sguardi == 0) osservatorio().FineSguardo();
}

}  // namespace os
