#pragma once
// An Ed25519 key pair made for one test: the public half in base64, as the setting
// `ChiaveAggiornamenti` holds it, and a signer of bytes and files.
#include <openssl/evp.h>
#include <QByteArray>
#include <QFile>
#include <QString>

struct ChiaveFirma {
    EVP_PKEY* pkey = nullptr;
    ChiaveFirma() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &pkey);
        EVP_PKEY_CTX_free(ctx);
    }
    ~ChiaveFirma() { EVP_PKEY_free(pkey); }
    ChiaveFirma(const ChiaveFirma&) = delete;
    ChiaveFirma& operator=(const ChiaveFirma&) = delete;

    QString pubblica() const {
        unsigned char b[32];
        size_t n = sizeof b;
        EVP_PKEY_get_raw_public_key(pkey, b, &n);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(b), int(n)).toBase64());
    }
    QByteArray firma(const QByteArray& dati) const {
        unsigned char s[64];
        size_t n = sizeof s;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, pkey);
        EVP_DigestSign(ctx, s, &n, reinterpret_cast<const unsigned char*>(dati.constData()),
                       size_t(dati.size()));
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<char*>(s), int(n));
    }
    // Writes the signature of the file beside it (its name and ".sig"), as base64 text when
    // asked; false when the file cannot be read.
    bool firmaFile(const QString& percorso, bool base64 = false) const {
        QFile f(percorso);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray s = firma(f.readAll());
        QFile out(percorso + QStringLiteral(".sig"));
        return out.open(QIODevice::WriteOnly) && out.write(base64 ? s.toBase64() : s) > 0;
    }
};
