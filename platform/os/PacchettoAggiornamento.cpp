/*
 * Decides whether an update package may be used, in independent steps that callers combine.
 * FileFirmato reads a package and its signature file whole into memory, normalises the signature
 * with FirmaDaFile and passes both to FirmaValida, where OpenSSL does the Ed25519 check. The key
 * comes in as a parameter; ChiaveAggiornamenti reads it from the registry. No state is kept
 * between calls.
 */
#include "platform/os/PacchettoAggiornamento.h"

#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"

#include <openssl/evp.h>
#include <QFile>
#include <QRegularExpression>

namespace os {

bool VersioneAggiornamentoValida(const QString& versione) {
    static const QRegularExpression kVersione(QStringLiteral("^[0-9]{1,4}\\.[0-9]{1,4}\\.[0-9]{1,4}$"));
    // Trimming affects the match alone, so the caller's string keeps its blanks. "4.8.10" passes;
    // "4.8" and "4.8.10000" do not.
    return kVersione.match(versione.trimmed()).hasMatch();
}

QString RegolaVersioneAggiornamento() {
    return QStringLiteral("tre numeri di al massimo quattro cifre separati da punti, come 4.8.10");
}

QString ChiaveAggiornamenti() {
    const Registro registro;
    ValoreRegistro valore;
    if (!registro.LeggiValore(Registro::PercorsoChiave(HKEY_CURRENT_USER, ChiaveProgramma()),
                              QStringLiteral("ChiaveAggiornamenti"), &valore))
        return QString();
    // A value of another type counts as no key, so MotivoFirmaNonVerificata then reports it as not
    // configured.
    return valore.tipo == REG_SZ || valore.tipo == REG_EXPAND_SZ ? valore.testo.trimmed() : QString();
}

QString MotivoFirmaNonVerificata() {
    if (ChiaveAggiornamenti().isEmpty())
        return QStringLiteral(
            "nessun aggiornamento può essere verificato perché non è configurata la chiave "
            "degli aggiornamenti (impostazione ChiaveAggiornamenti del programma)");
    return QStringLiteral("la firma del pacchetto di aggiornamento non è verificata");
}

bool FirmaValida(const QByteArray& dati, const QByteArray& firma, const QString& chiavePubblicaBase64) {
    const QByteArray chiave = QByteArray::fromBase64(chiavePubblicaBase64.trimmed().toLatin1());
    // fromBase64 skips invalid characters instead of failing, so the decoded length is what
    // rejects a malformed key.
    if (chiave.size() != 32 || firma.size() != 64) return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(chiave.constData()), 32);
    if (!pkey) return false;
    bool valida = false;
    if (EVP_MD_CTX* ctx = EVP_MD_CTX_new()) {
        // Ed25519 takes no separate digest, hence the null type, and needs the one-shot verify
        // call. Only 1 means a match: 0 and negative results are failures.
        if (EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1)
            valida = EVP_DigestVerify(
                         ctx, reinterpret_cast<const unsigned char*>(firma.constData()), size_t(firma.size()),
                         reinterpret_cast<const unsigned char*>(dati.constData()), size_t(dati.size())) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(pkey);
    return valida;
}

QByteArray FirmaDaFile(const QByteArray& contenuto) {
    // Tested before trimming, since raw signature bytes may equal blanks. Base64 of 64 bytes takes
    // 88 characters, so the two forms cannot be confused.
    if (contenuto.size() == 64) return contenuto;
    return QByteArray::fromBase64(contenuto.trimmed());
}

bool FileFirmato(const QString& file, const QString& fileFirma, const QString& chiavePubblicaBase64,
                 qint64 limite) {
    const QString reale = PercorsoReale(file);
    const QString realeFirma = PercorsoReale(fileFirma);
    if (reale.isEmpty() || realeFirma.isEmpty()) return false;
    QFile f(reale);
    QFile s(realeFirma);
    // The size is checked before readAll, which bounds the memory used.
    if (!f.open(QIODevice::ReadOnly) || f.size() > limite) return false;
    if (!s.open(QIODevice::ReadOnly) || s.size() > 4096) return false;
    return FirmaValida(f.readAll(), FirmaDaFile(s.readAll()), chiavePubblicaBase64);
}

// Opens the path exactly as given and checks no signature.
std::optional<QByteArray> DescrizionePacchetto(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file of 50000 bytes is read from offset 29999, one shorter than 20001 from 0.
    const qint64 da = qMax<qint64>(0, f.size() - 20001);
    if (!f.seek(da)) return std::nullopt;
    const QByteArray coda = f.readAll();
    const int pos = coda.lastIndexOf("[Informazioni]");
    if (pos < 0) return std::nullopt;
    return coda.mid(pos);
}

}  // namespace os
