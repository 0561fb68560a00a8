#pragma once
// The menu path of each dispatcher key of the main window's menus: its group, the submenu it
// lies in, the key (entries for the design mode left out).
#include "shell/AlberoMenu.h"

#include <QMap>
#include <QString>
#include <QStringList>

inline QMap<QString, QStringList> PercorsiMenu() {
    QMap<QString, QStringList> r;
    QString gruppo, voce;
    for (const AlberoMenu::VoceMenu& v : AlberoMenu::Voci()) {
        if (v.chiave.isEmpty() || v.soloProgettazione) continue;
        if (v.livello == 0) gruppo = v.chiave;
        if (v.livello == 1) voce = v.chiave;
        if (v.livello == 1) r.insert(v.chiave, {gruppo, v.chiave});
        if (v.livello == 2) r.insert(v.chiave, {gruppo, voce, v.chiave});
    }
    return r;
}
