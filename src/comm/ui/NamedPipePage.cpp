/*
 * Two edits and a result line are laid out here, with text moving between them, two string members
 * and a CNamedPipeSettings object. ToPage fills the members from the settings, DoDataExchange
 * moves them to or from the edits, and FromPage hands them back. The result line takes a shorter
 * path: it reads the edits directly, so it can follow text that has not reached the members yet.
 * One validity rule, IsValidPipeName, serves the result line, the exchange and FromPage alike.
 */
#include "comm/ui/NamedPipePage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "comm/NamedPipeSettings.h"
#include "comm/ui/PageControls.h"
#include "platform/ui/Text.h"

using commui::labelFor;
using commui::withId;

namespace {

constexpr int kInvalidPipeName = 6001;

}  // namespace

CNamedPipePage::CNamedPipePage(CConfigSection* section) : CSettingsPageOf(kTemplate, section) {
    setTitle(QStringLiteral("Named pipe"));
    // Qt's default tab order follows creation order, so the server edit gets the focus before the
    // pipe edit although its id is higher.
    m_serverEdit = withId(new QLineEdit(this), 6103);
    m_pipeEdit = withId(new QLineEdit(this), 6102);
    m_adjustedName = commui::resultLine(QStringLiteral("Adjusted pipe name"), 6101, this);

    auto* names = new QGridLayout;
    names->addWidget(labelFor(QStringLiteral("&Server name"), m_serverEdit), 0, 0);
    names->addWidget(m_serverEdit, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("(\".\" stands for the local server)"), this), 0, 2);
    names->addWidget(labelFor(QStringLiteral("Pipe &name"), m_pipeEdit), 1, 0);
    names->addWidget(m_pipeEdit, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateDescriptionRow(true, QStringLiteral("\"Named Pipe &Book\" Entry")));
    layout->addLayout(names);
    // This label, the result line and the label after it read as one sentence, so the three must
    // stay in this order.
    layout->addWidget(new QLabel(QStringLiteral("Look at to bottom line to see if the entered server and pipe name"), this));
    layout->addWidget(m_adjustedName);
    layout->addWidget(new QLabel(QStringLiteral("result in a valid fully qualified pipe name."), this));
    layout->addStretch();
    // textChanged also fires when code sets the text, so the result line follows both typing and
    // the exchange.
    for (QLineEdit* edit : {m_serverEdit, m_pipeEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAdjustedName(); });
}

void CNamedPipePage::UpdateAdjustedName() {
    // Characters the program's character set lacks make the name invalid.
    const std::optional<std::string> server = ui::fromQString(m_serverEdit->text());
    // Both conversions must succeed before either value is dereferenced; the && chain below
    // guarantees that.
    const std::optional<std::string> pipe = ui::fromQString(m_pipeEdit->text());
    m_adjustedName->setText(server && pipe && CNamedPipeSettings::IsValidPipeName(*server, *pipe)
                                ? ui::toQString(CNamedPipeSettings::BuildPipeName(*server, *pipe))
                                : ui::text(kInvalidPipeName));
}

bool CNamedPipePage::ToPage(const CNamedPipeSettings& pipe) {
    m_serverName = pipe.GetServerName();
    m_pipeName = pipe.GetPipeName();
    return true;
}

bool CNamedPipePage::FromPage(CNamedPipeSettings& pipe) {
    // The pair is checked before the first setter runs, so a refused name cannot leave the
    // settings with a new server and an old pipe.
    if (!CNamedPipeSettings::IsValidPipeName(m_serverName, m_pipeName))
        return false;
    pipe.SetServerName(m_serverName);
    pipe.SetPipeName(m_pipeName);
    return true;
}

void CNamedPipePage::DoDataExchange(ui::DataExchange& dx) {
    CSettingsPage::DoDataExchange(dx);
    dx.Text(m_pipeEdit, m_pipeName, kPipeNameLimit);
    dx.Text(m_serverEdit, m_serverName, kServerNameLimit);
    // The check takes both names together, so it has to come after both Text calls.
    dx.Validate(CNamedPipeSettings::IsValidPipeName(m_serverName, m_pipeName), m_pipeEdit, ui::text(kInvalidPipeName));
    // Qt sends no textChanged when the text stays the same. With two empty edits the line would
    // otherwise keep its initial wording.
    UpdateAdjustedName();
}
