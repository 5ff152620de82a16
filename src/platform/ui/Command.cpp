#include "platform/ui/Command.h"

namespace ui {

QM_IMPLEMENT_CLASS(CCmdTarget, rtti::Object, false, 0)

bool CCmdTarget::OnCmdMsg(int id, CmdPhase phase, CCmdUI* update) { return HandleOwn(id, phase, update); }

bool CCmdTarget::ExecuteCommand(int id) { return OnCmdMsg(id, CmdPhase::Execute, nullptr); }

CCmdUI CCmdTarget::UpdateCommand(int id) {
    CCmdUI state(id);
    if (!OnCmdMsg(id, CmdPhase::Update, &state))
        state.Enable(OnCmdMsg(id, CmdPhase::Probe, nullptr));
    return state;
}

const CCmdTarget::Entry* CCmdTarget::find(int id) const {
    auto it = m_entries.find(id);
    if (it != m_entries.end())
        return &it->second;
    // Later ranges come from derived classes and win.
    for (auto range = m_ranges.rbegin(); range != m_ranges.rend(); ++range)
        if (id >= range->first && id <= range->last)
            return &range->entry;
    return nullptr;
}

bool CCmdTarget::HandleOwn(int id, CmdPhase phase, CCmdUI* update) {
    const Entry* entry = find(id);
    if (!entry)
        return false;
    switch (phase) {
    case CmdPhase::Execute:
        return entry->action && entry->action(id);
    case CmdPhase::Update:
        if (!entry->rule || !update)
            return false;
        entry->rule(*update);
        return true;
    case CmdPhase::Probe:
        return bool(entry->action);
    }
    return false;
}

void CCmdTarget::MapCommand(int id, std::function<void()> action) {
    m_entries[id].action = [action = std::move(action)](int) {
        action();
        return true;
    };
}

void CCmdTarget::MapCommandEx(int id, std::function<bool()> action) {
    m_entries[id].action = [action = std::move(action)](int) { return action(); };
}

void CCmdTarget::MapCommandRange(int first, int last, std::function<void(int)> action) {
    m_ranges.push_back({first, last, {[action = std::move(action)](int id) {
                                          action(id);
                                          return true;
                                      },
                                      {}}});
}

void CCmdTarget::MapUpdate(int id, std::function<void(CCmdUI&)> rule) { m_entries[id].rule = std::move(rule); }

void CCmdTarget::MapUpdateRange(int first, int last, std::function<void(CCmdUI&)> rule) {
    for (Range& range : m_ranges)
        if (range.first == first && range.last == last) {
            range.entry.rule = std::move(rule);
            return;
        }
    m_ranges.push_back({first, last, {{}, std::move(rule)}});
}

}  // namespace ui
