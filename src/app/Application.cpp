#include "app/Application.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QWidget>
#include <clocale>

#include "config/StringUtil.h"
#include "lang/TamrelParser.h"
#include "platform/codepage/Codepage.h"
#include "platform/strings/StringTable.h"

namespace {

QString fromAnsi(const std::string& text) { return QString::fromStdString(codepage::toUtf8(text)); }

// String 8001 with the path shown as the file system names it.
QString definitionMissingText(const std::string& path) {
    QString text = fromAnsi(strings::get(8001));
    return text.replace(QStringLiteral("%s"), QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

int runQuillmar(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString title = fromAnsi(strings::get(57344));

    CTamrelParser parser;
    const std::string definition = GetModuleDirectory() + "tamrel.def";
    if (!parser.Load(definition)) {
        QMessageBox box(QMessageBox::Warning, title, definitionMissingText(definition), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    QWidget window;
    window.setWindowTitle(title);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
