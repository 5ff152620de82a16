#pragma once
// The "Communication Partner" dialog (9001): the partner devices the server
// knows, by name, sorted; the preselected one is shown and the chosen one is
// kept for the caller.

#include <QDialog>

class QComboBox;
class CCommunicationServer;
class CPartnerDevice;

class CCommunicationPartnerDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kComboId = 9001;

    explicit CCommunicationPartnerDlg(CCommunicationServer* server, QWidget* parent = nullptr);

    // Before the dialog runs: the device shown selected. After OK: the choice.
    void SetPartner(CPartnerDevice* device);
    CPartnerDevice* GetPartner() const { return m_partner; }
    QComboBox* combo() const { return m_combo; }

private:
    void Fill();
    void OnSelectionChanged(int index);

    CCommunicationServer* m_server;  // not owned
    QComboBox* m_combo;
    CPartnerDevice* m_partner = nullptr;
};
