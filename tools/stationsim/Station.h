#pragma once
// The station's side of the line protocol for one connection: echo, the
// statements of the demo device, value requests, the program store, reply
// rules and the identification exchange. It knows nothing of the transport:
// everything it does to the line goes through a Link. Rules come first, also
// during a download: a program line answered by a rule is not stored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramStore.h"
#include "StationConfig.h"
#include "StationLog.h"

namespace stationsim {

// What the station does to its line; the transport carries it out.
class Link {
public:
    virtual void send(std::string_view bytes) = 0;
    virtual void pause(int ms) = 0;
    // Drops the connection; false when the line cannot be dropped (a
    // pseudo-terminal), so the station goes on serving it.
    virtual bool hangUp() = 0;

protected:
    ~Link() = default;
};

class Station {
public:
    Station(const StationConfig& config, ProgramStore& store, StationLog& log);

    // A partner has connected.
    void begin(Link& link);
    // Bytes from the partner, in arrival order. False once the station has
    // hung up.
    bool receive(std::string_view bytes, Link& link);

private:
    struct Reply {
        Reply() = default;
        explicit Reply(std::vector<std::string> text) : lines(std::move(text)) {}

        std::vector<std::string> lines;
        bool prompt = true;  // the station shows its prompt afterwards
        bool silent = false;
        int delayMs = 0;
        int lineDelayMs = 0;
        std::optional<size_t> closeAfter;
    };

    bool takeControl(unsigned char c, Link& link);
    void finishSequence(unsigned char final, Link& link);
    void echo(unsigned char c, size_t& halfBudget, Link& link);
    void echoLineEnd(Link& link);
    Reply answer(std::string_view statement);
    Reply builtIn(std::string_view statement);
    Reply error(int number, const char* text) const;
    void sendReply(const Reply& reply, Link& link);
    std::vector<std::string> render(const Reply& reply) const;
    void sendEcho(std::string_view bytes, Link& link);

    const StationConfig& m_config;
    ProgramStore& m_store;
    StationLog& m_log;

    enum class Control { None, Escape, Sequence };
    Control m_control = Control::None;
    bool m_eightBit = false;  // the sequence began with CSI
    std::string m_parameters;

    std::string m_line;
    bool m_programming = false;
    int m_emptyLines = 0;
    bool m_hungUp = false;
};

}  // namespace stationsim
