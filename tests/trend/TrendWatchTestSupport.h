#pragma once
// What the Trend/Watch document tests share: a document on a scripted
// station's servers with an acquisition server on the test's clock, a view
// that records the document's hints, and answers for the modal dialogs.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/scripted/ScriptedStation.h"
#include "fixtures/ui/UiTesting.h"
#include "platform/ui/View.h"
#include "trend/TrendWatchDoc.h"
#include "trend/TrendWatchDocServices.h"
#include "trend/acquisition/AcquisitionServer.h"

namespace trendtest {

class Services : public CTrendWatchDocServices {
public:
    Services(CCommunicationServer* comm, CAcquisitionServer* acquisition) : m_comm(comm), m_acquisition(acquisition) {}
    CCommunicationServer* GetCommunicationServer() const override { return m_comm; }
    CAcquisitionServer* GetAcquisitionServer() const override { return m_acquisition; }

private:
    CCommunicationServer* m_comm;
    CAcquisitionServer* m_acquisition;
};

// Records every hint with the name of its curve ("" for none); the curve is
// still in the document when its removal is announced.
class HintView : public QWidget, public ui::CView {
public:
    QWidget* widget() override { return this; }
    void OnUpdate(ui::CView*, int hint, rtti::Object* object) override {
        auto* curve = dynamic_cast<CCurve*>(object);
        auto* doc = dynamic_cast<CTrendWatchDoc*>(GetDocument());
        hints.emplace_back(static_cast<TrendWatchHint>(hint), curve ? curve->GetName() : std::string());
        if (hint == static_cast<int>(TrendWatchHint::CurveRemoving))
            removedWhileHeld.push_back(doc && curve && doc->FindCurve(curve->GetName()) == curve);
    }
    std::vector<std::pair<TrendWatchHint, std::string>> hints;
    std::vector<bool> removedWhileHeld;
};

// Runs the action on the next modal dialog of that class once it is shown.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> action) {
    QTimer::singleShot(0, [action] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            action(*dialog);
    });
}

// A document on the station's servers; its partner is the shipped demo
// device (category 3), connected.
class DocumentOnStation : public uitest::WithApplication {
public:
    DocumentOnStation()
        : acquisition(station.server().GetAcquisitionTransactionServer(), &fixtures::shippedParser(),
                      [this] { return now; }),
          services(&station.server(), &acquisition),
          doc(&services) {
        doc.setAutoDelete(false);
        doc.AddView(&view);
        station.usePartner(fixtures::demoDevice());
        station.connect();
        station.setScript([this](const std::string& statement, int) {
            auto it = replies.find(statement);
            return fixtures::ScriptedStation::Answer{{it == replies.end() ? "?" : it->second}};
        });
    }
    ~DocumentOnStation() { doc.RemoveView(&view); }

    // Every due name once, at the given second.
    void pollAt(int64_t second) {
        now = second;
        for (int i = 0; i < 12; ++i) {
            station.grant();
            station.run();
        }
    }

    fixtures::ScriptedStation station;
    int64_t now = 1000;
    CAcquisitionServer acquisition;
    Services services;
    CTrendWatchDoc doc;
    HintView view;
    std::map<std::string, std::string> replies;
};

}  // namespace trendtest
