#pragma once
// The font dialog: a face of the Latin script, its style and a size in whole
// points, with a sample. It offers nothing the program does not keep: no
// effects (underline, strike-out, colour) and no choice of script. A face,
// chosen from the list or typed by name, starts in its regular style. Tests
// install a handler in place of the dialog, or drive the dialog itself.

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace ui {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(const QFont& current, QWidget* parent = nullptr);

    // The font of the present choice: face, points, weight and slant only.
    QFont chosenFont() const;

    QLineEdit* faceEdit() const { return m_face; }
    QListWidget* faceList() const { return m_faces; }
    QListWidget* styleList() const { return m_styles; }
    QLineEdit* sizeEdit() const { return m_size; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    void onFaceTyped(const QString& text);
    void onFaceChosen();
    // The styles of the face shown, one selected: that weight and slant, else
    // the regular style.
    void listStyles(int weight, bool italic);
    void listSizes();
    // OK only for a known face and a whole size; the sample in the chosen font.
    void showChoice();
    // The installed family that stands for the face (a face the program names
    // may be a stand-in for another).
    QString shownFamily() const;
    bool faceIsKnown() const;

    QString m_initialFace;
    QLineEdit* m_face;
    QListWidget* m_faces;
    QListWidget* m_styles;
    QLineEdit* m_size;
    QListWidget* m_sizes;
    QLabel* m_sample;
    QDialogButtonBox* m_buttons;
};

// The chosen font, or none when the user cancelled.
std::optional<QFont> chooseFont(const QFont& current, QWidget* parent = nullptr);

using FontDialogHandler = std::function<std::optional<QFont>(const QFont& current)>;
// Replaces the dialog (tests); returns the previous handler.
FontDialogHandler setFontDialogHandler(FontDialogHandler handler);

}  // namespace ui
