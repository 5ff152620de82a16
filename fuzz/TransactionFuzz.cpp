// Station bytes into the transaction server on the fake port. A client sends
// statements while the station side answers with any bytes, silence,
// transmit completions and status changes, and the client may abort or send
// again inside its callbacks. Each request the server accepted ends exactly
// once; a failure is reported before its end; nothing reaches the client
// between requests (an abort with none running counts as one).

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include "FuzzSupport.h"
#include "comm/CommClient.h"
#include "comm/FlowControlSettings.h"
#include "comm/PartnerDevice.h"
#include "comm/TransactionServer.h"
#include "fixtures/fakecomm/FakeCommServer.h"

namespace {

class Client : public CTransactionClient {
public:
    using CTransactionClient::CTransactionClient;
    ~Client() override { Unregister(); }

    int accepted = 0;  // requests the server took
    int done = 0;
    int callbacks = 0;
    bool pendingError = false;
    int reaction = 0;  // 0 none, 1 Abort(false), 2 Abort(true), 3 send again when done
    FuzzedDataProvider* in = nullptr;

    // Counted before the call: its first callbacks may come inside it.
    bool Send(const std::string& line) {
        const int before = callbacks;
        ++accepted;
        if (SendLine(line))
            return true;
        --accepted;
        QM_FUZZ_CHECK(callbacks == before, "nothing follows a refused send");
        return false;
    }
    // An abort with no request running is answered at once, as a request
    // that ends aborted; so is a disconnection while the client holds the port.
    void AbortRequest(bool immediately) {
        MayEndAnIdleRequest([&] { Abort(immediately); });
    }
    template <class Call>
    void MayEndAnIdleRequest(Call call) {
        const bool idle = done == accepted && HasPort();
        const int doneBefore = done;
        if (idle)
            ++accepted;
        call();
        if (idle && done == doneBefore)
            --accepted;
    }

    void OnLineSent() override {
        CTransactionClient::OnLineSent();
        inRequest("a line sent");
    }
    void OnCharReceived(char) override {}
    void OnLineReceived(const std::string& line) override {
        CTransactionClient::OnLineReceived(line);
        inRequest("a line received");
        if (reaction == 1 || reaction == 2)
            AbortRequest(reaction == 2);
    }
    void OnTransferError(TransactionResult code) override {
        CTransactionClient::OnTransferError(code);
        inRequest("an error");
        QM_FUZZ_CHECK(code != TransactionResult::NoError, "an error has a code");
        pendingError = true;
    }
    void OnStatementDone(bool success) override {
        inRequest("a statement done");
        QM_FUZZ_CHECK(!pendingError || !success, "a reported failure ends unsuccessful");
        pendingError = false;
        ++done;
        if (reaction == 3 && in && in->remaining_bytes() > 0)
            Send(in->ConsumeRandomLengthString(8));
    }

private:
    void inRequest(const char* what) {
        ++callbacks;
        QM_FUZZ_CHECK(done < accepted, std::string(what) + " only while a request runs");
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fixtures::FakeCommServer comm;
    CFlowControlSettings& flow = *comm.server().GetFlowControlSettings();
    flow.SetTransmitControl(in.ConsumeIntegralInRange(0, 2));
    flow.SetEndLineDetection(in.ConsumeIntegralInRange(0, 1));
    flow.SetEndBlockDetection(in.ConsumeIntegralInRange(0, 2));
    if (const int category = in.PickValueInArray({0, 3, 4, 5})) {
        const std::string name = "station.dev";
        fuzz::putFile(name, "[Device]\r\nCategory=" + std::to_string(category) + "\r\nName=Station\r\n");
        auto device = std::make_unique<CPartnerDevice>(fuzz::scratchDir(), name);
        device->LoadAll();
        CPartnerDevice* raw = device.get();
        comm.server().AddPartnerDevice(std::move(device));
        comm.server().SetIdentifiedPartner(raw);
    }

    Client client(comm.server().GetTransferTransactionServer());
    client.reaction = in.ConsumeIntegralInRange(0, 3);
    client.in = &in;
    QM_FUZZ_CHECK(client.Register(), "the client registers");
    comm.connect();
    comm.rxTimeout();

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: client.Send(in.ConsumeRandomLengthString(12)); break;
        case 1:
        case 2: comm.receive(in.ConsumeRandomLengthString(16)); break;
        case 3: comm.receive(std::string("\x02") + in.ConsumeRandomLengthString(6) + "\x17\x03"); break;
        case 4: comm.rxTimeout(in.ConsumeIntegralInRange(1, 60)); break;
        case 5: comm.txDone(); break;
        case 6: comm.txTimeout(); break;
        case 7: {
            const int code = in.ConsumeIntegralInRange(1, 5);
            if (code == 1)
                client.MayEndAnIdleRequest([&] { comm.status(code); });
            else
                comm.status(code);
            break;
        }
        case 8: client.AbortRequest(in.ConsumeBool()); break;
        case 9: comm.tick(); break;
        }
        QM_FUZZ_CHECK(client.done <= client.accepted, "each request ends once");
    }
    return 0;
}
