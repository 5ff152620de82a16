#pragma once
// A Trend/Watch profile: up to ten curves of station values, each with a
// description, a unit, a Y axis and a polling interval. While acquisition
// runs, the document's acquisition client polls their names and every answer
// is appended to its curve. The profile file (".twp") keeps the curves, never
// their values; it is held open while the document is open.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/HeldFileDocument.h"
#include "trend/CommandIds.h"
#include "trend/acquisition/AcquisitionClient.h"
#include "trend/model/TrendWatchProfile.h"

class CTrendWatchDoc;
class CTrendWatchDocServices;
class CValue;
struct CurveProperties;

// Hands the values of the document's names to the document.
class CTrendWatchAcquisition : public CAcquisitionClient {
    QM_DECLARE_CLASS(CTrendWatchAcquisition)
public:
    CTrendWatchAcquisition() = default;
    CTrendWatchAcquisition(CAcquisitionServer* server, CTrendWatchDoc* document)
        : CAcquisitionClient(server), m_document(document) {}

    // True with a document, whatever the document made of the value.
    bool OnValue(const std::string& name, int64_t time, double value, int32_t status) override;

private:
    CTrendWatchDoc* m_document = nullptr;  // not owned
};

class CTrendWatchDoc : public ui::CHeldFileDocument {
    QM_DECLARE_CLASS(CTrendWatchDoc)
public:
    static constexpr int kMaxCurves = 10;
    // A new curve's colour by the number of curves before it (0x00BBGGRR).
    static constexpr uint32_t kCurveColours[kMaxCurves] = {0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                           0xFF00FF, 0xFFFFFF, 0x000080, 0x008080, 0x800080};

    // On the running application's servers.
    CTrendWatchDoc();
    explicit CTrendWatchDoc(const CTrendWatchDocServices* services);
    // The client goes first, which unsubscribes every name.
    ~CTrendWatchDoc() override;

    // False at ten curves, for a name that is taken (exactly) or that no curve
    // may have. The name is trimmed; an empty description becomes the name.
    bool AddCurve(const std::string& description, const std::string& name, const std::string& unit, int32_t axis,
                  int32_t intervalSeconds);
    // The curve properties dialog for the curve.
    void EditCurve(CCurve* curve);
    // What OK in that dialog does. False when the new name is another
    // curve's or no curve may have it; the curve then stays as it was.
    bool ChangeCurve(CCurve* curve, const CurveProperties& properties);
    void RemoveCurve(CCurve* curve);
    void DiscardCurveData(CCurve* curve);
    void DiscardAllData();

    int GetCurveCount() const { return static_cast<int>(m_curves.size()); }
    CTrendWatchCurve* GetCurve(int index) const;
    CTrendWatchCurve* FindCurve(const std::string& name) const;
    bool CanAddCurve() const { return GetCurveCount() < kMaxCurves; }
    // The interval offered for a new curve: the one last confirmed.
    int32_t GetDefaultInterval() const { return m_defaultInterval; }
    CTrendWatchAcquisition* GetAcquisitionClient() const { return m_client.get(); }

    // Curves, a client on a server, and a current partner of category 3.
    virtual bool CanStartAcquisition() const;
    virtual bool IsAcquiring() const { return m_acquiring; }
    // Some curve holds a value.
    virtual bool HasData() const;
    void StartAcquisition();
    void StopAcquisition();
    // False when no curve has the name or the curve refuses the value.
    bool OnNewValue(const std::string& name, const CValue& value);

    void DeleteContents() override;
    // Asks before acquired data is lost (1241 while acquiring, else 1242),
    // then the framework's question.
    bool SaveModified() override;
    bool CanCloseFrame(ui::CMDIChildWnd* frame) override;

protected:
    bool ReadContents(std::string_view bytes) override;
    std::string WriteContents() override;

private:
    void RegisterCommands();
    void OnAddCurveCommand();
    void Update(TrendWatchHint hint, CCurve* curve = nullptr);
    int32_t IntervalOf(const CCurve* curve) const;
    // Unsubscribed only when no other curve carries the name.
    void UnsubscribeUnlessShared(const std::string& name, const CCurve* leaving);

    const CTrendWatchDocServices* m_services;  // not owned
    std::unique_ptr<CTrendWatchAcquisition> m_client;
    twp::Curves m_curves;
    int32_t m_defaultInterval = CTrendWatchCurve::kDefaultInterval;
    bool m_acquiring = false;
};
