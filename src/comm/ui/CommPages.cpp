/*
 * Ties each communication settings class to the page that edits it. RegisterCommSettingsPages
 * gives the registry a runtime class and a factory for each pair, and a page is built only when
 * its factory is called with a section.
 */
#include "comm/ui/CommPages.h"

#include "comm/FlowControlSettings.h"
#include "comm/IdentificationSettings.h"
#include "comm/NamedPipeSettings.h"
#include "comm/SerialPortSettings.h"
#include "comm/TCPIPSettings.h"
#include "comm/TelephonySettings.h"
#include "comm/ui/CommPortPage.h"
#include "comm/ui/FlowControlPage.h"
#include "comm/ui/IdentificationPage.h"
#include "comm/ui/NamedPipePage.h"
#include "comm/ui/TCPIPPage.h"
#include "comm/ui/TelephonyPage.h"

namespace {

template <class Page>
void registerPage(const rtti::Class* settingsClass) {
    // The lambda captures nothing, because Page comes from the template argument. The new page is
    // returned as a plain pointer; nothing here keeps or deletes it.
    SettingsPageRegistry::Register(settingsClass,
                                   [](CConfigSection* section) -> CSettingsPage* { return new Page(section); });
}

}  // namespace

void RegisterCommSettingsPages() {
    registerPage<CCommPortPage>(QM_RUNTIME_CLASS(CCommPortSettings));
    registerPage<CNamedPipePage>(QM_RUNTIME_CLASS(CNamedPipeSettings));
    registerPage<CTCPIPPage>(QM_RUNTIME_CLASS(CTCPIPSettings));
    registerPage<CTelephonyPage>(QM_RUNTIME_CLASS(CTelephonySettings));
    registerPage<CFlowControlPage>(QM_RUNTIME_CLASS(CFlowControlSettings));
    registerPage<CIdentificationPage>(QM_RUNTIME_CLASS(CIdentificationSettings));
}
