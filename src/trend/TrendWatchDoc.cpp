/*
 * Owns the curves of a Trend/Watch document, subscribes their names through m_client and tells the
 * views of changes by TrendWatchHint. Values come back by name: OnValue builds a CValue, and
 * OnNewValue finds the curve, stores the value and notifies the views. While m_acquiring is set,
 * adding, renaming or removing a curve also adjusts the subscriptions, so that they keep matching
 * the curve names. Closing passes through SaveModified, which asks before values are dropped.
 */
#include "trend/TrendWatchDoc.h"

#include <algorithm>

#include "comm/CommunicationServer.h"
#include "comm/PartnerDevice.h"
#include "platform/codepage/AsciiCase.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"
#include "transfer/TamrelTransaction.h"
#include "trend/CurvePropertiesDlg.h"
#include "trend/TrendWatchDocServices.h"
#include "trend/acquisition/AcquisitionServer.h"
#include "trend/model/Value.h"

QM_IMPLEMENT_CLASS(CTrendWatchAcquisition, CAcquisitionClient, true, 0)
QM_IMPLEMENT_CLASS(CTrendWatchDoc, ui::CHeldFileDocument, true, 0)

namespace {

namespace textid {
constexpr int AcquisitionRunning = 1241;
constexpr int DataWillBeLost = 1242;
constexpr int NamesNotLoaded = 65180;
constexpr int NameTaken = 65181;
}  // namespace textid

const CTrendWatchDocServices* applicationServices() {
    // The application object is asked whether it also implements the services. The result is null
    // without an application or when it does not, and the document has to work with that.
    return dynamic_cast<const CTrendWatchDocServices*>(ui::CWinApp::instance());
}

QWidget* mainWindow() { return ui::CWinApp::instance() ? ui::CWinApp::instance()->GetMainWnd() : nullptr; }

// Taken by value because TrimLine changes its argument; the caller's string stays as it was.
std::string trimmed(std::string name) {
    CTamrelTransaction::TrimLine(name);
    return name;
}

// Yes, No or Cancel; only Yes goes on.
bool confirmed(int question) {
    return ui::messageBox(ui::text(question), ui::Buttons::YesNoCancel, ui::Icon::Exclamation) == ui::Answer::Yes;
}

}  // namespace

bool CTrendWatchAcquisition::OnValue(const std::string& name, int64_t time, double value, int32_t status) {
    // The result tells whether there was a document to hand the value to, not whether a curve took
    // it.
    if (!m_document)
        return false;
    m_document->OnNewValue(name, CValue(time, value, status));
    return true;
}

CTrendWatchDoc::CTrendWatchDoc() : CTrendWatchDoc(applicationServices()) {}

CTrendWatchDoc::CTrendWatchDoc(const CTrendWatchDocServices* services) : m_services(services) {
    // Without services the client gets no server, and CanStartAcquisition then answers false.
    m_client = std::make_unique<CTrendWatchAcquisition>(services ? services->GetAcquisitionServer() : nullptr, this);
    RegisterCommands();
}

CTrendWatchDoc::~CTrendWatchDoc() {
    // The client goes first: it points back to this document and would otherwise outlive the
    // curves its values are meant for.
    m_client.reset();
    m_curves.clear();
}

void CTrendWatchDoc::RegisterCommands() {
    namespace c = trend::cmd;
    MapCommand(c::AddCurve, [this] { OnAddCurveCommand(); });
    MapUpdate(c::AddCurve, [this](ui::CCmdUI& state) { state.Enable(CanAddCurve()); });
    MapCommand(c::StartAcquisition, [this] { StartAcquisition(); });
    MapUpdate(c::StartAcquisition, [this](ui::CCmdUI& state) {
        // While acquisition runs, the command is disabled but shown checked.
        state.Enable(CanStartAcquisition() && !IsAcquiring());
        state.SetCheck(IsAcquiring() ? 1 : 0);
    });
    MapCommand(c::StopAcquisition, [this] { StopAcquisition(); });
    MapUpdate(c::StopAcquisition, [this](ui::CCmdUI& state) { state.Enable(IsAcquiring()); });
    MapCommand(c::DiscardAllData, [this] { DiscardAllData(); });
    MapUpdate(c::DiscardAllData, [this](ui::CCmdUI& state) { state.Enable(HasData()); });
}

void CTrendWatchDoc::OnAddCurveCommand() {
    CCurvePropertiesDlg dialog(mainWindow());
    CurveProperties properties;
    properties.interval = m_defaultInterval;
    dialog.SetProperties(properties);
    if (dialog.exec() != QDialog::Accepted)
        return;
    properties = dialog.GetProperties();
    // The accepted interval is offered for the next curve: after 30 is entered here, the next
    // dialog opens with 30.
    m_defaultInterval = properties.interval;
    AddCurve(properties.description, properties.name, properties.unit, properties.axis, properties.interval);
    SetModifiedFlag(true);
}

void CTrendWatchDoc::Update(TrendWatchHint hint, CCurve* curve) {
    UpdateAllViews(nullptr, static_cast<int>(hint), curve);
}

// A curve that is not a CTrendWatchCurve has no interval of its own and gets the default.
int32_t CTrendWatchDoc::IntervalOf(const CCurve* curve) const {
    const auto* watched = dynamic_cast<const CTrendWatchCurve*>(curve);
    return watched ? watched->GetInterval() : m_defaultInterval;
}

CTrendWatchCurve* CTrendWatchDoc::GetCurve(int index) const {
    // The lower bound is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < GetCurveCount() ? m_curves[static_cast<size_t>(index)].get() : nullptr;
}

// The comparison is exact, so names that differ only in letter case are different curves here.
// Null when nothing matches.
CTrendWatchCurve* CTrendWatchDoc::FindCurve(const std::string& name) const {
    for (const auto& curve : m_curves)
        if (curve->GetName() == name)
            return curve.get();
    return nullptr;
}

bool CTrendWatchDoc::AddCurve(const std::string& description, const std::string& name, const std::string& unit,
                              int32_t axis, int32_t intervalSeconds) {
    if (!CanAddCurve())
        return false;
    // Trimmed first, so that the duplicate test, the validity test, the stored name and the
    // subscription use the same spelling.
    const std::string systemName = trimmed(name);
    if (FindCurve(systemName) || !twp::IsValidSystemName(systemName))
        return false;
    // An empty description is replaced by the system name.
    auto curve = std::make_unique<CTrendWatchCurve>(systemName, description.empty() ? systemName : description, unit,
                                                    axis, intervalSeconds);
    // The index is the count before the curve is added: with two curves held, the new one gets
    // colour 2.
    curve->SetColor(kCurveColours[m_curves.size()]);
    // The plain pointer is taken now because the unique_ptr is empty after the move.
    CTrendWatchCurve* added = curve.get();
    m_curves.push_back(std::move(curve));
    Update(TrendWatchHint::CurveAdded, added);
    // When acquisition is not running, StartAcquisition makes the subscription later.
    if (m_acquiring)
        m_client->Subscribe(systemName, intervalSeconds);
    return true;
}

void CTrendWatchDoc::EditCurve(CCurve* curve) {
    if (!curve)
        return;
    CurveProperties properties;
    properties.name = curve->GetName();
    properties.description = curve->GetDescription();
    properties.unit = curve->GetUnit();
    properties.axis = curve->GetAxis();
    properties.interval = IntervalOf(curve);
    CCurvePropertiesDlg dialog(mainWindow());
    dialog.SetProperties(properties);
    // A cancelled dialog skips ChangeCurve and the message.
    if (dialog.exec() == QDialog::Accepted && !ChangeCurve(curve, dialog.GetProperties()))
        ui::messageBox(ui::format(textid::NameTaken, dialog.GetProperties().name));
}

bool CTrendWatchDoc::ChangeCurve(CCurve* curve, const CurveProperties& properties) {
    const std::string oldName = curve->GetName();
    const std::string newName = trimmed(properties.name);
    const bool renamed = newName != oldName;
    // The tests come before the first change, so a refusal leaves the curve untouched. They apply
    // only to a new name, since an unchanged one would find the curve itself.
    if (renamed && (FindCurve(newName) || !twp::IsValidSystemName(newName)))
        return false;
    // Values of another station value are not this curve's; a change of
    // letter case names the same one.
    if (!codepage::equalsNoCase(oldName, newName))
        DiscardCurveData(curve);
    if (renamed && m_acquiring)
        UnsubscribeUnlessShared(oldName, curve);
    curve->SetName(newName);
    curve->SetDescription(properties.description);
    curve->SetUnit(properties.unit);
    curve->SetAxis(properties.axis);
    if (auto* watched = dynamic_cast<CTrendWatchCurve*>(curve)) {
        m_defaultInterval = properties.interval;
        watched->SetInterval(properties.interval);
    }
    // This has to follow SetName and SetInterval, because IntervalOf reads the interval just
    // stored. A renamed curve needs a new subscription, an unchanged name only the new interval.
    if (m_acquiring) {
        if (renamed)
            m_client->Subscribe(newName, IntervalOf(curve));
        else
            m_client->ChangeInterval(newName, IntervalOf(curve));
    }
    SetModifiedFlag(true);
    Update(TrendWatchHint::CurveChanged, curve);
    return true;
}

void CTrendWatchDoc::RemoveCurve(CCurve* curve) {
    if (m_curves.empty())
        return;
    // The views are told while the curve still exists, so they can let go of their pointers to it.
    Update(TrendWatchHint::CurveRemoving, curve);
    auto it = std::find_if(m_curves.begin(), m_curves.end(), [curve](const auto& held) { return held.get() == curve; });
    if (it != m_curves.end()) {
        // Has to come before erase, which destroys the curve and with it the name read here. After
        // the erase, the curve pointer must not be used.
        if (m_acquiring)
            UnsubscribeUnlessShared((*it)->GetName(), curve);
        m_curves.erase(it);
    }
    SetModifiedFlag(true);
    // Removing the last curve ends a running acquisition.
    if (m_curves.empty() && m_acquiring)
        StopAcquisition();
}

// Subscriptions go by name, so one stays while another curve bears that name. The leaving curve is
// still in m_curves at this point and must be passed over, or it would hold its own subscription.
void CTrendWatchDoc::UnsubscribeUnlessShared(const std::string& name, const CCurve* leaving) {
    for (const auto& curve : m_curves)
        if (curve.get() != leaving && curve->GetName() == name)
            return;
    m_client->Unsubscribe(name);
}

void CTrendWatchDoc::DiscardCurveData(CCurve* curve) {
    if (!HasData() || !curve || curve->GetValueCount() == 0)
        return;
    curve->RemoveValues(0, curve->GetValueCount());
    // The views recognise discarded data by this hint with a value count of 0.
    Update(TrendWatchHint::NewValue, curve);
    if (!HasData())
        Update(TrendWatchHint::Everything);
}

// With curves holding 4, 0 and 2 values, the first sends NewValue, the second returns early, and
// the third sends NewValue and then Everything, as no data is left.
void CTrendWatchDoc::DiscardAllData() {
    for (const auto& curve : m_curves)
        DiscardCurveData(curve.get());
}

// Needs at least one curve, an acquisition server and a current partner that is a controller.
bool CTrendWatchDoc::CanStartAcquisition() const {
    if (m_curves.empty() || !m_client || !m_client->GetServer() || !m_services)
        return false;
    const CCommunicationServer* server = m_services->GetCommunicationServer();
    const CPartnerDevice* partner = server ? server->GetCurrentPartner() : nullptr;
    return partner && partner->GetCategory() == PartnerCategory::Controller;
}

bool CTrendWatchDoc::HasData() const {
    return std::any_of(m_curves.begin(), m_curves.end(), [](const auto& curve) { return curve->GetValueCount() > 0; });
}

// CanStartAcquisition is tested by the command's enabled state and not here.
void CTrendWatchDoc::StartAcquisition() {
    for (const auto& curve : m_curves)
        m_client->Subscribe(curve->GetName(), curve->GetInterval());
    m_acquiring = true;
    Update(TrendWatchHint::AcquisitionStarted);
}

void CTrendWatchDoc::StopAcquisition() {
    m_client->UnsubscribeAll();
    m_acquiring = false;
    Update(TrendWatchHint::AcquisitionStopped);
}

bool CTrendWatchDoc::OnNewValue(const std::string& name, const CValue& value) {
    CTrendWatchCurve* curve = FindCurve(name);
    // An unknown name or a value the curve does not accept sends no hint.
    if (!curve || !curve->AddValue(value))
        return false;
    Update(TrendWatchHint::NewValue, curve);
    return true;
}

void CTrendWatchDoc::DeleteContents() {
    // Going through RemoveCurve keeps views and subscriptions in step. The front curve is erased
    // each time, so the loop ends, and a running acquisition stops with the last one.
    while (!m_curves.empty())
        RemoveCurve(m_curves.front().get());
    SetModifiedFlag(true);
}

bool CTrendWatchDoc::SaveModified() {
    // Anything but Yes returns false with acquisition and data unchanged. After Yes, acquisition
    // stops before the data is discarded, so that no further values are requested. With neither
    // acquisition nor data, no question is asked here.
    if (m_acquiring) {
        if (!confirmed(textid::AcquisitionRunning))
            return false;
        StopAcquisition();
        DiscardAllData();
    } else if (HasData()) {
        if (!confirmed(textid::DataWillBeLost))
            return false;
        DiscardAllData();
    }
    return ui::CHeldFileDocument::SaveModified();
}

bool CTrendWatchDoc::CanCloseFrame(ui::CMDIChildWnd* frame) {
    if (!ui::CHeldFileDocument::CanCloseFrame(frame))
        return false;
    // Cleared only after the base class agreed to close, so a refused close keeps the modified
    // state.
    SetModifiedFlag(false);
    return true;
}

bool CTrendWatchDoc::ReadContents(std::string_view bytes) {
    twp::Profile profile;
    // A failed read returns before the curves are touched.
    if (twp::Read(bytes, profile) != twp::ReadResult::Loaded)
        return false;
    // Rejected names do not fail the load; they are listed in one message, quoted and one to a
    // line, and the other curves are still taken over.
    if (!profile.rejectedNames.empty()) {
        std::string names;
        for (const std::string& name : profile.rejectedNames)
            names += "\"" + name + "\"\n";
        ui::messageBox(ui::format(textid::NamesNotLoaded, names));
    }
    for (auto& curve : profile.curves) {
        CTrendWatchCurve* loaded = curve.get();
        // The curves go straight into the list and not through AddCurve, so no name test, colour
        // choice or subscription takes place here.
        m_curves.push_back(std::move(curve));
        Update(TrendWatchHint::CurveAdded, loaded);
    }
    return true;
}

// Only the curves are handed over; the default interval and the acquisition state are not.
std::string CTrendWatchDoc::WriteContents() { return twp::Write(m_curves); }
