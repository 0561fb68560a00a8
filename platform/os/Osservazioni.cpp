// What this reader has seen of the files it judges: for each file (with the reader's machine, for
// a home shared by several machines), the bytes last seen, since when and when last looked at,
// kept in the user's state folder so that they span the program's runs.
#include "platform/os/Cartelle.h"
#include "platform/os/Proprietario.h"
#include "platform/os/ProprietarioInterno.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <mutex>

namespace os {

namespace {

class Osservatorio {
  public:
    Osservazione Osserva(const QString& percorso, const QByteArray& firma, int durata) {
        std::lock_guard l(mutex_);
        carica();
        const QString k = chiave(percorso);
        const qint64 ora = proprietario::Adesso();
        const bool vista = note_.contains(k);
        Nota& n = note_[k];
        Osservazione o;
        bool cambiata = true;
        if (n.firma != firma || n.primo > ora) {
            o.cambiata = vista && n.firma != firma;
            if (o.cambiata) o.primaDal = QDateTime::fromSecsSinceEpoch(n.primo).toLocalTime();
            n.firma = firma;
            n.primo = ora;
            n.ultimo = ora;
        } else if (ora - n.ultimo > kRinfrescoNota) {
            n.ultimo = ora;
        } else {
            cambiata = false;
        }
        // Read before writing: the writing replaces the notes, the one n refers to with them.
        const qint64 primo = n.primo;
        if (cambiata) {
            cambiate_.insert(k);
            salva();
        }
        o.ferma = ora - primo >= durata;
        o.dal = QDateTime::fromSecsSinceEpoch(primo).toLocalTime();
        return o;
    }
    void Dimentica(const QString& percorso) {
        std::lock_guard l(mutex_);
        carica();
        const QString k = chiave(percorso);
        if (note_.remove(k)) {
            cambiate_.insert(k);
            salva();
        }
    }

  private:
    // How often the time a note was last looked at is written again (it only serves to drop the
    // notes of files no longer seen, after 30 days).
    static constexpr qint64 kRinfrescoNota = 24 * 3600;
    struct Nota {
        QByteArray firma;
        qint64 primo = 0;
        qint64 ultimo = 0;
    };
    static QString file() { return CartellaWindows() + QStringLiteral("Corvane.osservazioni"); }
    static QString chiave(const QString& percorso) {
        return QString::fromLatin1(proprietario::QuestaMacchina().digest) + u'\t' +
               QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    }
    static QHash<QString, Nota> leggiFile() {
        QHash<QString, Nota> r;
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) return r;
        while (!f.atEnd()) {
            const QList<QByteArray> c = f.readLine().trimmed().split('\t');
            if (c.size() != 4) continue;
            r.insert(QString::fromUtf8(QByteArray::fromBase64(c[0])),
                     {QByteArray::fromHex(c[1]), c[2].toLongLong(), c[3].toLongLong()});
        }
        return r;
    }
    void carica() {
        if (caricato_) return;
        caricato_ = true;
        note_ = leggiFile();
    }
    // What other processes of the user wrote meanwhile is kept, but for the notes changed here.
    void salva() {
        QHash<QString, Nota> tutte = leggiFile();
        for (const QString& k : std::as_const(cambiate_)) {
            if (note_.contains(k))
                tutte.insert(k, note_.value(k));
            else
                tutte.remove(k);
        }
        const qint64 limite = proprietario::Adesso() - 30LL * 24 * 3600;
        QByteArray testo;
        for (auto it = tutte.cbegin(); it != tutte.cend(); ++it)
            if (it->ultimo >= limite)
                testo += it.key().toUtf8().toBase64() + '\t' + it->firma.toHex() + '\t' +
                         QByteArray::number(it->primo) + '\t' + QByteArray::number(it->ultimo) + '\n';
        QSaveFile f(file());
        if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit())
            qWarning().noquote() << "Note dei segni osservati non scritte:" << file();
        note_ = tutte;
    }
    std::mutex mutex_;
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

}  // namespace os
