#pragma once
// Commands and their update rules. Every object that handles commands is a
// CCmdTarget with a map from command id to an action and an update rule. A
// command travels along a chain of targets (view, document, child frame, main
// frame, application); the first target that handles it wins. When an object
// and a class derived from it both register an id, the later registration (the
// derived class's) wins.

#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "platform/rtti/Class.h"

namespace ui {

// The state an update rule gives one command: enabled, check mark, text.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_id(id) {}

    int GetID() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    // 0 unchecked, 1 checked.
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(const QString& text) { m_text = text; }

    bool enabled() const { return m_enabled; }
    std::optional<int> check() const { return m_check; }
    const std::optional<QString>& text() const { return m_text; }

private:
    int m_id;
    bool m_enabled = false;
    std::optional<int> m_check;
    std::optional<QString> m_text;
};

// Execute runs the command; Update asks for its update rule; Probe asks
// whether anyone would execute it (a command without update rule is enabled
// exactly when a target in the chain executes it).
enum class CmdPhase { Execute, Update, Probe };

class CCmdTarget : public rtti::Object {
    QM_DECLARE_CLASS(CCmdTarget)
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // True when this target or one it routes to handled the phase. Targets
    // that route further override it and call HandleOwn at their place.
    virtual bool OnCmdMsg(int id, CmdPhase phase, CCmdUI* update);

    // Runs a command along the chain starting here; false when nobody took it.
    bool ExecuteCommand(int id);
    // The update rule along the chain starting here.
    CCmdUI UpdateCommand(int id);

protected:
    bool HandleOwn(int id, CmdPhase phase, CCmdUI* update);

    void MapCommand(int id, std::function<void()> action);
    // An action that answers false lets the command go on along the chain.
    void MapCommandEx(int id, std::function<bool()> action);
    void MapCommandRange(int first, int last, std::function<void(int id)> action);
    void MapUpdate(int id, std::function<void(CCmdUI&)> rule);
    void MapUpdateRange(int first, int last, std::function<void(CCmdUI&)> rule);

private:
    struct Entry {
        std::function<bool(int id)> action;
        std::function<void(CCmdUI&)> rule;
    };
    struct Range {
        int first;
        int last;
        Entry entry;
    };
    const Entry* find(int id) const;

    std::map<int, Entry> m_entries;
    std::vector<Range> m_ranges;
};

}  // namespace ui
