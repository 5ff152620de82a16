#pragma once
// Local files carried by a drag and drop.

#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace ui {

inline QStringList droppedLocalFiles(const QMimeData* mime) {
    QStringList files;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

}  // namespace ui
