#pragma once
// Shared pieces of the editor tests: the services a Tamrel document finds on
// the application (here a scripted station and the shipped definition), a
// document whose progress display and block choice the test answers, and
// the demo station's answers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/TamrelDoc.h"
#include "editor/TamrelDocServices.h"
#include "fixtures/scripted/RecordingProgress.h"
#include "fixtures/scripted/ScriptedStation.h"
#include "transfer/ContentUploader.h"
#include "transfer/TamrelUploader.h"

namespace editortest {

using Lines = std::vector<std::string>;

class Services : public CTamrelDocServices {
public:
    explicit Services(CCommunicationServer* server) : m_server(server) {}
    CCommunicationServer* GetCommunicationServer() const override { return m_server; }
    const CTamrelParser* GetTamrelParser() const override { return &fixtures::shippedParser(); }
    CTerminalDisplay* GetTerminalDisplay() const override { return nullptr; }

private:
    CCommunicationServer* m_server;
};

class TestDoc : public CTamrelDoc {
public:
    using CTamrelDoc::CTamrelDoc;
    CDownloadProgress* CreateDownloadProgress(CTamrelDownloader&) override { return &progress; }
    CUploadProgress* CreateUploadProgress(CTamrelUploader&) override { return &uploadProgress; }
    // The user types this statement (the dialog's preset is noted).
    bool AskUploadCommand(std::string& statement, bool& asComment) override {
        preset = statement;
        statement = typed;
        asComment = typedAsComment;
        return confirm;
    }
    // The user picks the variant of this name.
    bool ChooseUploadVariant(CUploadStatements& statements) override {
        const CUploadVariants variants(GetCurrentPartner());
        CUploadVariants::Position position = 0;
        while (const CUploadVariant* variant = variants.FindNext(position, UploadVariantKind::Macro))
            if (variant->GetName() == variantName)
                statements = variant->GetStatements();
        return confirm && statements.GetCount() > 0;
    }
    std::unique_ptr<CContentListingDisplay> CreateContentListingDisplay(CContentUploader&,
                                                                        const std::string&) override {
        return listingDisplay();
    }
    // The user picks the blocks beginning at these lines, in this order.
    bool ChooseBlocks(const CTamrelFileContent& from, std::vector<CTamrelBlock*>& chosen) override {
        lockedWhileChoosing = IsEditorLocked();
        for (int line : choice)
            chosen.push_back(from.FindBlockAt(line));
        return confirm;
    }
    fixtures::RecordingProgress progress;
    fixtures::RecordingUploadProgress uploadProgress;
    std::string preset, typed, variantName;
    bool typedAsComment = false;
    std::function<std::unique_ptr<CContentListingDisplay>()> listingDisplay;
    std::vector<int> choice;
    bool confirm = true;
    bool lockedWhileChoosing = false;
};

// A program (lines 0 to 3), an empty line and a sequence (5 to 7).
inline const std::string kTwoBlocks =
    "PROGRAM 1\r\n"       // 0
    "10 LOAD X\r\n"       // 1
    "20 STORE Y\r\n"      // 2
    "END\r\n"             // 3
    "\r\n"                // 4
    "SEQUENCE 2\r\n"      // 5
    "STEP 1 WAIT 10\r\n"  // 6
    "END\r\n";            // 7

// The demo controller: a prompt for empty lines and END, its free memory,
// and OK for everything else.
inline fixtures::ScriptedStation::Answer demoStation(const std::string& statement, int) {
    if (statement.empty() || statement == "END")
        return {{"12> "}};
    if (statement == "SHOW FREE")
        return {{"4096 BYTES FREE"}};
    return {{"OK"}};
}

// The statements of a download with the demo device's pre- and post-statements.
inline Lines withPrePost(const Lines& lines) {
    Lines all = {"", "END", "SHOW FREE", "PROG ON"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.insert(all.end(), {"PROG OFF", "SHOW FREE"});
    return all;
}

}  // namespace editortest
