/*
 * Reads files whole, deflates them in memory and feeds the results to the zip library through a
 * source callback. sorgenteDeflata queues a path with the DeflatoreAvanti and keeps the index it
 * gets back; at stat or open the callback takes the Deflato of that index, reads hand out its
 * bytes, and close releases it. The deflater must outlive the sources, which point to it. A
 * failure travels as an errno value in the Deflato and becomes the library's read error.
 */
#include "platform/zip/DeflatoreAvanti.h"

#include "platform/zip/ChiamataSicura.h"

#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zipx::interno {

bool leggiFile(const QString& percorso, QByteArray* dati, int* numero) {
    QFile f(percorso);
    // Cleared so that a value left by an earlier call is not taken for this failure's cause; when
    // Qt fails without setting errno, EIO stands in, so *numero is nonzero whenever the result is
    // false.
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        *numero = errno != 0 ? errno : EIO;
        return false;
    }
    errno = 0;
    *dati = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *numero = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

Deflato deflata(const QString& percorso, int livello) {
    Deflato r;
    QByteArray grezzi;
    if (int numero = 0; !leggiFile(percorso, &grezzi, &numero)) {
        r.fallito = true;
        r.erroreSistema = numero;
        return r;
    }
    z_stream z{};
    // Negative window bits give raw deflate data, without zlib's header and trailer, as zip
    // entries hold it.
    if (deflateInit2(&z, livello, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        r.fallito = true;
        r.erroreSistema = ENOMEM;
        return r;
    }
    // Room for the worst case, so one deflate call with Z_FINISH can take the whole input; the
    // buffer is cut to the real length afterwards.
    r.dati.resize(qsizetype(deflateBound(&z, uLong(grezzi.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(grezzi.constData()));
    z.avail_in = uInt(grezzi.size());
    z.next_out = reinterpret_cast<Bytef*>(r.dati.data());
    z.avail_out = uInt(r.dati.size());
    const int esito = deflate(&z, Z_FINISH);
    r.compressa = qint64(z.total_out);
    deflateEnd(&z);
    if (esito != Z_STREAM_END) {
        r.fallito = true;
        r.erroreSistema = ENOMEM;
        return r;
    }
    r.dati.resize(qsizetype(r.compressa));
    r.dimensione = grezzi.size();
    // The zip format wants the CRC of the uncompressed bytes, hence grezzi and not r.dati.
    r.crc = quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(grezzi.constData()), uInt(grezzi.size())));
    return r;
}

namespace {

// The library's source of an entry deflated ahead.
struct SorgenteDeflata {
    DeflatoreAvanti* deflatore = nullptr;
    int indice = -1;
    // Set by prendi at stat or open; reads rely on it.
    const Deflato* esito = nullptr;
    qint64 letti = 0;
    zip_error_t errore;
};

zip_int64_t eseguiDeflata(SorgenteDeflata* s, void* dati, zip_uint64_t lunghezza, zip_source_cmd_t comando) {
    const auto prendi = [s] {
        s->esito = &s->deflatore->Prendi(s->indice);
        if (!s->esito->fallito) return true;
        zip_error_set(&s->errore, ZIP_ER_READ, s->esito->erroreSistema);
        return false;
    };
    switch (comando) {
        case ZIP_SOURCE_OPEN:
            s->letti = 0;
            return prendi() ? 0 : -1;
        case ZIP_SOURCE_READ: {
            // With 10 deflated bytes and 8 already read, a request for 4096 copies 2; the next one
            // gets 0, which tells the library the data has ended.
            const qint64 n = std::min<qint64>(qint64(lunghezza), s->esito->dati.size() - s->letti);
            std::memcpy(dati, s->esito->dati.constData() + s->letti, size_t(n));
            s->letti += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            s->deflatore->Rilascia(s->indice);
            return 0;
        case ZIP_SOURCE_STAT: {
            // The library may ask for the stat before opening, so the result is taken here too.
            if (!prendi()) return -1;
            auto* st = static_cast<zip_stat_t*>(dati);
            zip_stat_init(st);
            // Declaring the method, CRC and both sizes lets the library store the bytes as already
            // deflated instead of compressing them again.
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            st->size = zip_uint64_t(s->esito->dimensione);
            st->comp_size = zip_uint64_t(s->esito->compressa);
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = s->esito->crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->errore, dati, lunghezza);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->errore);
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->errore, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

zip_int64_t leggiDeflata(void* stato, void* dati, zip_uint64_t lunghezza, zip_source_cmd_t comando) {
    auto* s = static_cast<SorgenteDeflata*>(stato);
    // Empty only when the call threw; an ordinary -1 is returned as it is, its error already set.
    if (const auto r = ChiamataSicura(nullptr, [&] { return eseguiDeflata(s, dati, lunghezza, comando); }))
        return *r;
    zip_error_set(&s->errore, ZIP_ER_MEMORY, 0);
    return -1;
}

}  // namespace

zip_source_t* sorgenteDeflata(zip_t* z, DeflatoreAvanti& deflatore, const QString& percorso,
                              qint64 dimensione) {
    auto* s = new SorgenteDeflata;
    s->deflatore = &deflatore;
    s->indice = deflatore.Aggiungi(percorso, dimensione);
    zip_error_init(&s->errore);
    zip_source_t* src = zip_source_function(z, leggiDeflata, s);
    // Without a source no ZIP_SOURCE_FREE will come, so the state is freed here; otherwise that
    // command deletes it.
    if (!src) {
        zip_error_fini(&s->errore);
        delete s;
    }
    return src;
}

}  // namespace zipx::interno
