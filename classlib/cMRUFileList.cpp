/*
 * Keeps a list of recent items as a fixed number of slots, where the length of voci_ is the
 * maximum and conta_ says how many slots from the front are in use. A new object has no slots, so
 * setMaxFileCount or Load must give it some before AddFile can store anything. Save and Load go
 * through a cRegistry whose root and section the caller has already set, and they overwrite its
 * value name and type.
 */
#include "classlib/cMRUFileList.h"

#include "classlib/Classi.h"
#include "classlib/cRegistry.h"
#include "platform/vb/Errore.h"

#include <algorithm>

CORVANE_REGISTRA_CLASSE(classlib::cMRUFileList)

namespace classlib {

namespace {
const QString kOrigine = QStringLiteral("QDClass.cMRUFileList");
const QString kFuoriIntervallo = QStringLiteral("Indice non compreso nell'intervallo");
constexpr int kLunghezzaDidascalia = 32;
}  // namespace

bool cMRUFileList::indiceValido(long i) {
    if (i < 1 || i > voci_.size()) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigine);
        return false;
    }
    return true;
}

void cMRUFileList::setMaxFileCount(long lMax) {
    // Lets 0 through on a list that has no slots yet, which the next test would refuse.
    if (lMax == voci_.size()) return;
    if (lMax < 1) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigine);
        return;
    }
    ClearError();
    if (lMax < voci_.size()) voci_.resize(lMax);
    while (voci_.size() < lMax) voci_.append(QString());
    // Shrinking cuts the oldest items off the end: with 5 items and a new maximum of 3, items 1 to
    // 3 stay and the count drops to 3.
    if (conta_ > lMax) conta_ = lMax;
}

QString cMRUFileList::file(long i) {
    return indiceValido(i) ? voci_[i - 1] : QString();
}

bool cMRUFileList::FileExists(long i) {
    return indiceValido(i) && !voci_[i - 1].isEmpty();
}

QString cMRUFileList::MenuCaption(long i) {
    if (!indiceValido(i)) return {};
    const QString& voce = voci_[i - 1];
    QString testo = voce;
    if (voce.size() > kLunghezzaDidascalia && voce.contains(u'\\')) {
        int da = voce.indexOf(u'\\');
        // Stops at the first backslash with at most 32 characters after it, which gives the
        // longest tail that fits. In a 40-character path with backslashes at 2 and 10, 37 and 29
        // characters follow, so the cut is at 10. If none fits, the cut stays at the first
        // backslash.
        for (int p = da; p >= 0; p = voce.indexOf(u'\\', p + 1)) {
            if (voce.size() - p - 1 <= kLunghezzaDidascalia) {
                da = p;
                break;
            }
        }
        testo = QStringLiteral("...") + voce.mid(da);
    }
    return u'&' + QString::number(i) + QStringLiteral(")  ") + testo;
}

void cMRUFileList::AddFile(const QString& sfileName) {
    if (!indiceValido(1)) return;
    ClearError();
    long p = 0;
    for (long i = 0; i < conta_; ++i) {
        if (voci_[i].compare(sfileName, Qt::CaseInsensitive) == 0) {
            p = i + 1;
            break;
        }
    }
    // p is the slot the shift below overwrites. A match at item 3 moves only items 1 and 2 down; a
    // new item takes a free slot or, in a full list, replaces the oldest.
    if (p == 0) {
        if (conta_ < voci_.size()) ++conta_;
        p = conta_;
    }
    for (long i = p - 1; i > 0; --i) voci_[i] = voci_[i - 1];
    voci_[0] = sfileName;
}

void cMRUFileList::RemoveFile(long i) {
    if (!indiceValido(i)) return;
    ClearError();
    if (i > conta_) return;
    voci_.removeAt(i - 1);
    // The appended slot keeps the length, and so the maximum, unchanged.
    voci_.append(QString());
    --conta_;
}

bool cMRUFileList::Save(cRegistry* cR) {
    if (!cR) return false;
    // Name and type come first because setValue writes under whatever they hold; it returns
    // nothing, so the result is read from LastError.
    auto scrivi = [cR](const QString& nome, quint32 tipo, const vb::Variante& valore) {
        cR->setValueKey(nome);
        cR->setValueType(tipo);
        cR->setValue(valore);
        return !cR->LastError();
    };
    if (!scrivi(QStringLiteral("MaxCount"), REG_DWORD, int(voci_.size())) ||
        !scrivi(QStringLiteral("Count"), REG_DWORD, int(conta_)))
        return false;
    for (long i = 1; i <= conta_; ++i)
        if (!scrivi(QStringLiteral("File") + QString::number(i), REG_SZ, voci_[i - 1])) return false;
    return true;
}

bool cMRUFileList::Load(cRegistry* cR) {
    if (!cR) return false;
    try {
        cR->setValueKey(QStringLiteral("MaxCount"));
        if (!cR->KeyExists()) return true;
        const vb::Variante massimo = cR->Value();
        const long nuovo = massimo.IsEmpty() ? 0 : long(massimo.CLng());
        setMaxFileCount(nuovo);
        if (LastError()) return false;
        if (voci_.isEmpty()) return true;
        cR->setValueKey(QStringLiteral("Count"));
        const vb::Variante conta = cR->Value();
        // The clamp keeps the loop inside voci_: a stored count of 12 with a maximum of 10 reads
        // ten items.
        conta_ = std::clamp<long>(conta.IsEmpty() ? 0 : long(conta.CLng()), 0, long(voci_.size()));
        for (long i = 1; i <= conta_; ++i) {
            cR->setValueKey(QStringLiteral("File") + QString::number(i));
            voci_[i - 1] = cR->Value().testo();
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace classlib
