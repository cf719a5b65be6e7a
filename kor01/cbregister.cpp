// One editor reactor, made on first use, relays the host's command events
// to the functions registered for each of them.
#include "kor01/cbregister.h"

#include "host/ed/edcmd.h"

#include <algorithm>
#include <vector>

namespace {

enum Event { kWillStart, kEnded, kCancelled, kFailed, kEventCount };

class CommandRelay : public AcEditorReactor {
public:
    void add(Event e, CbCommandFunction fn) {
        if (!fn) return;
        auto& list = m_functions[e];
        if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
        attach();
    }
    void removeEverywhere(CbCommandFunction fn) {
        for (auto& list : m_functions) list.erase(std::remove(list.begin(), list.end(), fn), list.end());
        if (std::all_of(std::begin(m_functions), std::end(m_functions), [](const auto& l) { return l.empty(); }))
            detach();
    }

    void commandWillStart(const wchar_t* name) override { relay(kWillStart, name); }
    void commandEnded(const wchar_t* name) override { relay(kEnded, name); }
    void commandCancelled(const wchar_t* name) override { relay(kCancelled, name); }
    void commandFailed(const wchar_t* name) override { relay(kFailed, name); }

private:
    void attach() {
        if (m_attached) return;
        acedEditor->addReactor(this);
        m_attached = true;
    }
    void detach() {
        if (!m_attached) return;
        acedEditor->removeReactor(this);
        m_attached = false;
    }
    // A copy, since a function may remove itself (or others) while it runs.
    void relay(Event e, const wchar_t* name) {
        const std::vector<CbCommandFunction> functions = m_functions[e];
        for (CbCommandFunction fn : functions) {
            const auto& now = m_functions[e];
            if (std::find(now.begin(), now.end(), fn) != now.end()) fn(name);
        }
    }

    std::vector<CbCommandFunction> m_functions[kEventCount];
    bool m_attached = false;
};

// Never destroyed: modules may unregister during process exit.
CommandRelay& relay() {
    static CommandRelay* instance = new CommandRelay;
    return *instance;
}

}  // namespace

void cbRegister::RgCommandWillStartReactor(CbCommandFunction fn) { relay().add(kWillStart, fn); }
void cbRegister::RgCommandEndedReactor(CbCommandFunction fn) { relay().add(kEnded, fn); }
void cbRegister::RgCommandCancelledReactor(CbCommandFunction fn) { relay().add(kCancelled, fn); }
void cbRegister::RgCommandFailedReactor(CbCommandFunction fn) { relay().add(kFailed, fn); }
void cbRegister::unRgCommandWillStartReactor(CbCommandFunction fn) { relay().removeEverywhere(fn); }
