#pragma once
// Bringing the station into transfer mode before a download or an upload:
// empty lines until the first reply line of one is a station prompt, then the
// partner's exit statement until its first reply line is a prompt too; three
// statements at most.

#include <string>

class CPartnerDevice;

class CTransferModeEntry {
public:
    static constexpr int kMaxStatements = 3;

    // The first statement, an empty line, is due.
    void Begin();
    // The statement due after the last one; false when none is.
    bool Next(const CPartnerDevice* partner, std::string& statement);
    // The position of the current statement, from 0.
    int GetIndex() const { return m_index; }
    // Told of the first reply line of each statement.
    void OnFirstReplyLine(bool isPrompt);
    bool IsReached() const { return m_phase >= 2; }

private:
    int m_phase = 0;  // 0 empty lines, 1 the exit statement, 2 reached
    int m_index = 0;
};
