#pragma once
// The About box: the program's title, that it is a beta test version, its
// version and release date, its maker and the year, and OK.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
