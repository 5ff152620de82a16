/*
 * Picks one fixed-pitch face and registers it with Qt as the substitute for a list of Windows face
 * names.
 */
#include "platform/ui/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace ui {

QString FixedPitchFace() {
    const QString preferred = QStringLiteral("DejaVu Sans Mono");
    return QFontDatabase::hasFamily(preferred) ? preferred : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void MapFixedPitchFaces() {
    const QString face = FixedPitchFace();
    // A name that already has the face as a substitute is skipped, so a repeated call changes
    // nothing.
    for (const char* windowsFace : {"Courier New", "Courier", "Lucida Console", "Consolas", "Fixedsys", "Terminal"})
        if (!QFont::substitutes(QString::fromLatin1(windowsFace)).contains(face))
            QFont::insertSubstitution(QString::fromLatin1(windowsFace), face);
}

}  // namespace ui
